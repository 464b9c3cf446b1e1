/*
 * Tracks chunked downloads and single-chunk blob uploads. A download is stop-and-wait:
 * startDownload asks for offset 0, and each onFileData answering the expected offset stores its
 * chunk in memory or through the SaveTarget, then asks for the next one. This continues until the
 * announced size is reached or an empty chunk arrives, and fail or complete then end it with a
 * repaint. downloadsOnNetState returns in-memory downloads to not requested, so requestImage
 * restarts them. A blob upload sends upload_begin under a fresh key, sends its bytes once
 * onBlobReady gives a file id, and runs its completion on onBlobDone.
 */
#include "requests/file_transfer.h"

#include <algorithm>
#include <chrono>

#include "net/net.h"
#include "state/state_hooks.h"

FileStore fileStore;
BlobUploads blobUploads;

namespace {

int64_t unixMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void send(const FileStore& store, const Pkt& p) {
    if (store.send) store.send(p);
    else Net::send(p);
}

void repaint(const FileStore& store) {
    if (store.repaint) {
        store.repaint();
    } else {
        askRepaint();
        askRepaintPopups();  // the server card shows an icon too
    }
}

void fail(FileStore& store, FileEntry& e) {
    if (e.saving() && e.save.finish) e.save.finish(false);
    e.save = {};
    e.state = FileFailed;
    e.bytes = std::string();  // gives the memory back
    repaint(store);
}

// A save download returns to FileNotRequested, not FileReady, because its bytes live in the file;
// an in-memory one becomes ready unless the decoder rejects its bytes.
void complete(FileStore& store, const std::string& fid, FileEntry& e) {
    if (e.saving()) {
        // The data went to the file; nothing is kept in memory.
        if (e.save.finish) e.save.finish(true);
        e.save = {};
        e.state = FileNotRequested;
    } else {
        e.state = FileReady;
        if (store.decode && !store.decode(fid, e.bytes)) e.state = FileFailed;
    }
    repaint(store);
}

}  // namespace

Pkt fileGetPkt(std::string_view fid, int64_t off) {
    return Pkt("file_get").set("fid", std::string(fid)).set("off", off);
}

// Only entries that are downloading without a save target count; requestImage caps this number at
// kMaxImageDownloads.
int imageDownloadsRunning(const FileStore& store) {
    return int(std::count_if(store.entries.begin(), store.entries.end(), [](const auto& kv) {
        return kv.second.state == FileDownloading && !kv.second.saving();
    }));
}

void startDownload(FileStore& store, std::string_view fid, SaveTarget save) {
    auto it = store.entries.find(fid);
    // The map's std::less<> comparator lets the string_view be looked up without building a
    // string; a new entry is inserted only when missing.
    if (it == store.entries.end()) it = store.entries.emplace(std::string(fid), FileEntry{}).first;
    FileEntry& e = it->second;
    // A save target still open from an earlier transfer of this fid is closed as incomplete before
    // being replaced.
    if (e.saving() && e.save.finish) e.save.finish(false);
    // A stale count would make every answer of the new transfer look late.
    e.bytes = std::string();
    e.size = 0;
    e.received = 0;
    e.save = std::move(save);
    e.state = FileDownloading;
    send(store, fileGetPkt(fid, 0));
}

const FileEntry* requestImage(FileStore& store, std::string_view fid) {
    if (fid.empty()) return nullptr;
    auto it = store.entries.find(fid);
    if (it != store.entries.end() && it->second.state != FileNotRequested) return &it->second;
    // At the cap, an unknown fid gets nullptr and a not-requested entry is returned unchanged, so
    // nothing is sent.
    if (imageDownloadsRunning(store) >= kMaxImageDownloads) {
        return it == store.entries.end() ? nullptr : &it->second;  // asked again on a later frame
    }
    startDownload(store, fid);
    // startDownload has just created or reset this entry, so the lookup finds it.
    return &store.entries.find(fid)->second;
}

void onFileData(FileStore& store, const Pkt& p) {
    auto it = store.entries.find(p.get("fid"));
    if (it == store.entries.end()) return;
    FileEntry& e = it->second;
    if (e.state != FileDownloading) return;
    // After 4096 bytes have arrived, only an answer with off 4096 is taken; a repeated off 0 is
    // ignored.
    if (toInt(p.get("off")) != e.received) return;  // a late or duplicate answer
    const std::string& d = p.get("d");
    // The size comes from every chunk, so the latest announced total is the one checked.
    e.size = toInt(p.get("size"));
    const int64_t received = e.received + int64_t(d.size());
    if (e.saving()) {
        // An empty chunk writes nothing here and, because it carries no data, ends the transfer
        // below.
        if (!d.empty() && !e.save.write(d)) return fail(store, e);
    } else {
        // Grown only by what arrived, never reserved from the announced size.
        if (received > kMaxMemoryDownload || e.size > kMaxMemoryDownload) return fail(store, e);
        // An empty chunk before the announced end would leave a cut picture.
        if (d.empty() && received < e.size) return fail(store, e);
        e.bytes += d;
    }
    e.received = received;
    // With size 10000, after 8192 bytes the next request is for off 8192; once 10000 have arrived,
    // or a chunk is empty, the entry goes to complete.
    if (e.received < e.size && !d.empty()) {
        send(store, fileGetPkt(it->first, e.received));
        repaint(store);
        return;
    }
    complete(store, it->first, e);
}

// A file_err for a known fid fails the entry whatever its state.
void onFileErr(FileStore& store, const Pkt& p) {
    auto it = store.entries.find(p.get("fid"));
    if (it == store.entries.end()) return;
    fail(store, it->second);
}

// Save-to-disk downloads are left untouched; in-memory ones drop their partial bytes so the next
// request starts again at offset 0.
void resetRunningDownloads(FileStore& store) {
    for (auto& [fid, e] : store.entries) {
        if (e.state != FileDownloading || e.saving()) continue;
        e.state = FileNotRequested;
        e.bytes = std::string();
        e.size = e.received = 0;
    }
}

// Connected on count 3 while downloads were asked on 2 resets them and records 3; a disconnect
// resets but keeps the count.
void downloadsOnNetState(FileStore& store, bool connected, int count) {
    if (!connected || count != store.connection) resetRunningDownloads(store);
    if (connected) store.connection = count;
}

Pkt uploadBeginBlobPkt(std::string_view name, int64_t size, int32_t kind, std::string_view key) {
    Pkt p("upload_begin");
    p.set("name", std::string(name)).set("size", size).set("kind", kind).set("key", std::string(key));
    return p;
}

Pkt uploadChunkPkt(std::string_view fid, std::string_view bytes) {
    return Pkt("upload_chunk").set("fid", std::string(fid)).set("d", std::string(bytes));
}

Pkt uploadAbortPkt(std::string_view fid) { return Pkt("upload_abort").set("fid", std::string(fid)); }

// Two keys asked for at 1000 ms get s1000 and s1001; a third at 1000 gets s1002.
std::string nextBlobKey(BlobUploads& uploads, int64_t nowMs) {
    uploads.lastKeyMs = std::max(nowMs, uploads.lastKeyMs + 1);
    return "s" + std::to_string(uploads.lastKeyMs);
}

void uploadBlob(BlobUploads& uploads, std::string bytes, std::string_view name, int32_t kind,
                std::function<void(const std::string& fid)> completion, int64_t nowMs) {
    BlobUpload b{nextBlobKey(uploads, nowMs), {}, std::move(bytes), std::move(completion)};
    const Pkt begin = uploadBeginBlobPkt(name, int64_t(b.bytes.size()), kind, b.key);
    uploads.running.push_back(std::move(b));
    if (uploads.send) uploads.send(begin);
    else Net::send(begin);
}

void uploadBlob(std::string bytes, std::string_view name, int32_t kind,
                std::function<void(const std::string& fid)> completion) {
    uploadBlob(blobUploads, std::move(bytes), name, kind, std::move(completion), unixMs());
}

bool onBlobReady(BlobUploads& uploads, const Pkt& p) {
    const std::string& key = p.get("key");
    for (BlobUpload& b : uploads.running) {
        // A blob with its fid already set has sent its bytes, so a repeated upload_ready for its
        // key is skipped.
        if (b.key != key || !b.fid.empty()) continue;
        b.fid = p.get("fid");
        const Pkt chunk = uploadChunkPkt(b.fid, b.bytes);
        b.bytes = std::string();  // the packet holds them now
        if (uploads.sendBulk) uploads.sendBulk(chunk);
        else Net::sendBulk(chunk);
        return true;
    }
    return false;
}

bool onBlobDone(BlobUploads& uploads, const Pkt& p) {
    const std::string& fid = p.get("fid");
    if (fid.empty()) return false;
    // The match is by fid, so a blob still waiting for upload_ready, with an empty fid, cannot
    // match.
    auto it = std::find_if(uploads.running.begin(), uploads.running.end(),
                           [&](const BlobUpload& b) { return b.fid == fid; });
    if (it == uploads.running.end()) return false;
    // The completion is taken and the entry erased before the call, so the callback can start
    // another upload without changing the vector under this iterator.
    auto completion = std::move(it->completion);
    uploads.running.erase(it);
    if (completion) completion(fid);
    return true;
}

// Completions of the dropped blobs never run.
void dropBlobUploads(BlobUploads& uploads) { uploads.running.clear(); }
