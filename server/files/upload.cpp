// Uploads of pictures: "upload_begin" announces name, size and kind and gets a fresh file
// id; the one "upload_chunk" that follows must carry exactly the announced bytes, which must
// pass the picture gate for the kind. Only then is anything stored: the bytes under a
// temporary name, renamed to the file id, then the row.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/image_header.h"
#include "server/accounts/common.h"
#include "server/community/request.h"
#include "server/files/files.h"
#include "server/files/handlers.h"
#include "server/log.h"

namespace {

constexpr size_t kMaxNameChars = 255;
constexpr size_t kMaxKeyBytes = 64;
// Uploads one account may have waiting for data, and all accounts together.
constexpr size_t kMaxPendingPerAccount = 8;
constexpr size_t kMaxPending = 10000;

constexpr const char* kNotRunning = "That upload isn't running.";
constexpr const char* kNotPicture = "That file isn't a picture this server accepts.";

size_t pendingOf(const Files& f, int64_t uid) {
    size_t n = 0;
    for (const auto& [fid, up] : f.pending) n += up.owner == uid;
    return n;
}

// Why the bytes cannot be a picture of this kind; null when they can.
const char* pictureRefusal(int kind, std::string_view bytes) {
    auto h = gateImage(bytes);
    if (!h) return kNotPicture;
    if (kind == kFileBanner) return nullptr;
    const bool pngOrJpeg = h->format == ImageFormat::Png || h->format == ImageFormat::Jpeg;
    if (kind == kFileAvatar && h->format == ImageFormat::Gif) return nullptr;
    if (!pngOrJpeg) return kind == kFileAvatar ? "Profile pictures must be PNG, JPEG or GIF images."
                                               : "Server icons must be PNG or JPEG images.";
    if (h->width > kMaxSquareSide || h->height > kMaxSquareSide)
        return "That picture is larger than 256 × 256 pixels.";
    return nullptr;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

// The bytes under a temporary name, flushed, then renamed to the file id; then the row.
// False, with nothing left behind, on any failure.
bool store(Server& s, const std::string& fid, const PendingUpload& up, std::string_view bytes) {
    const std::string part = s.files.dir + "/.part-" + fid, path = s.files.dir + "/" + fid;
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        logLine("files: cannot create %s: %s", part.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!written || ::rename(part.c_str(), path.c_str()) != 0) {
        logLine("files: cannot write %s: %s", path.c_str(), std::strerror(written ? errno : err));
        ::unlink(part.c_str());
        return false;
    }
    Stmt q(s.accounts.db, "INSERT INTO files (fid, owner, kind, name, size, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    q.bind(1, fid).bind(2, up.owner).bind(3, int64_t(up.kind)).bind(4, up.name).bind(5, up.size).bind(6, nowSeconds());
    if (!q.run()) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

void onUploadBegin(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    Files& f = s.files;
    auto kind = intField(p, "kind", kFileAttachment, kFileBanner);
    if (!kind) return sendError(s, c, p.type, "That kind of upload isn't supported.");
    if (*kind == kFileAttachment) return sendError(s, c, p.type, "This server doesn't take attachments yet.");
    auto size = intField(p, "size", 0, INT64_MAX);
    if (!size) return sendError(s, c, p.type, "That file size isn't valid.");
    if (*size == 0) return sendError(s, c, p.type, "That file is empty.");
    if (*size > kMaxUploadBytes) return sendError(s, c, p.type, "Pictures can be up to 10 MB.");
    auto name = textField(p, "name", kMaxNameChars, false, true);
    if (!name || name->empty()) return sendError(s, c, p.type, "Give the file a name of 1 to 255 characters.");
    const std::string& key = p.get("key");
    if (key.size() > kMaxKeyBytes) return sendError(s, c, p.type, "That upload key is too long.");
    if (pendingOf(f, me->id) >= kMaxPendingPerAccount || f.pending.size() >= kMaxPending)
        return sendError(s, c, p.type, "Too many uploads are running. Wait for one to finish.");
    if (!rateOk(f.uploadsByAccount, std::to_string(me->id)))
        return sendError(s, c, p.type, "You've uploaded a lot in the last hour. Try again later.");

    std::string fid = newFileId();
    while (f.pending.count(fid) || fileById(s.accounts.db, fid)) fid = newFileId();
    f.pending[fid] = PendingUpload{me->id, int(*kind), *name, *size, monotonicSeconds()};
    Pkt ready("upload_ready");
    ready.set("key", key).set("fid", fid);
    sendPkt(s, c, ready);
}

void onUploadChunk(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    Files& f = s.files;
    const std::string& fid = p.get("fid");
    auto it = isFileId(fid) ? f.pending.find(fid) : f.pending.end();
    // Another account's upload reads as unknown and stays as it is.
    if (it == f.pending.end() || it->second.owner != me->id) return sendError(s, c, p.type, kNotRunning);
    // One chunk ends the upload either way.
    const PendingUpload up = std::move(it->second);
    f.pending.erase(it);
    const std::string& d = p.get("d");
    if (int64_t(d.size()) != up.size)
        return sendError(s, c, p.type, "The upload didn't have the size it announced.");
    if (const char* why = pictureRefusal(up.kind, d)) return sendError(s, c, p.type, why);
    if (!store(s, fid, up, d)) return sendError(s, c, p.type, kServerFailed);
    logLine("files: %s uploaded by %lld (kind %d, %lld bytes)", fid.c_str(), (long long)me->id, up.kind,
            (long long)up.size);
    Pkt done("upload_done");
    done.set("fid", fid);
    sendPkt(s, c, done);
}

void onUploadAbort(Server& s, Conn& c, const Pkt& p) {
    if (c.auth.uid == 0) return;
    auto it = s.files.pending.find(p.get("fid"));
    if (it != s.files.pending.end() && it->second.owner == c.auth.uid) s.files.pending.erase(it);
}
