#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <gdiplus.h>

#include "base/image_header.h"
#include "ui/picture_win.h"

struct Picture {
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
};

std::shared_ptr<Picture> decodePicture(std::string_view bytes) {
    if (bytes.empty() || bytes.size() > (64u << 20)) return nullptr;
    if (!gateImage(bytes)) return nullptr;  // nothing unchecked reaches the codecs
    IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), UINT(bytes.size()));
    if (!stream) return nullptr;
    auto p = std::make_shared<Picture>();
    p->bitmap.reset(Gdiplus::Bitmap::FromStream(stream));
    stream->Release();
    if (!p->bitmap || p->bitmap->GetLastStatus() != Gdiplus::Ok || p->bitmap->GetWidth() == 0) return nullptr;
    return p;
}

int pictureWidth(const Picture& p) { return int(p.bitmap->GetWidth()); }
int pictureHeight(const Picture& p) { return int(p.bitmap->GetHeight()); }
Gdiplus::Bitmap* pictureBitmap(const Picture& p) { return p.bitmap.get(); }
