/*
 * Keeps the GDI+ bitmaps decoded from the shared file store, keyed by file id. imageFor puts a
 * decode callback on fileStore on first use, asks the store for the file, and once its entry is
 * FileReady returns the bitmap that callback stored under that id.
 */
#include "chat/image_store_win.h"

#include <map>
#include <memory>
#include <string>

#include "requests/file_transfer.h"
#include "ui/images.h"

namespace {

// The decoded pictures by file id, kept for the process like the store's entries.
std::map<std::string, std::shared_ptr<Gdiplus::Bitmap>, std::less<>>& bitmaps() {
    static std::map<std::string, std::shared_ptr<Gdiplus::Bitmap>, std::less<>> table;
    return table;
}

void installDecoder() {
    // A decoder already set on fileStore is left in place.
    if (fileStore.decode) return;
    fileStore.decode = [](const std::string& fid, const std::string& bytes) {
        std::shared_ptr<Gdiplus::Bitmap> bitmap = decodeImage(bytes);
        if (!bitmap) return false;
        std::shared_ptr<Gdiplus::Bitmap>& slot = bitmaps()[fid];
        // When an id is decoded again, forgetGif gets the old bitmap before the assignment
        // releases it.
        if (slot) forgetGif(slot.get());
        slot = std::move(bitmap);
        return true;
    };
}

}  // namespace

Gdiplus::Bitmap* imageFor(std::string_view fid) {
    if (fid.empty()) return nullptr;
    installDecoder();
    const FileEntry* entry = requestImage(fileStore, fid);
    if (!entry || entry->state != FileReady) return nullptr;
    auto it = bitmaps().find(fid);
    return it == bitmaps().end() ? nullptr : it->second.get();
}
