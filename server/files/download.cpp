// Downloads: each "file_get" {fid, off} gets one "file_data" with the next piece of the
// file (empty at its end), or "file_err" for a file that is not there or an offset outside
// it. Pictures may be read by every signed-in account.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "server/community/request.h"
#include "server/files/files.h"
#include "server/files/handlers.h"
#include "server/log.h"

namespace {

void sendFileErr(Server& s, Conn& c, const std::string& fid) {
    Pkt e("file_err");
    e.set("fid", fid);
    sendPkt(s, c, e);
}

// `n` bytes at `off`; false when the file cannot be read whole.
bool readPiece(const std::string& path, int64_t off, size_t n, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.resize(n);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, out.data() + got, n - got, off + off_t(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += size_t(r);
    }
    ::close(fd);
    return got == n;
}

}  // namespace

void onFileGet(Server& s, Conn& c, const Pkt& p) {
    auto me = signedInUser(s, c, p);
    if (!me) return;
    const std::string& fid = p.get("fid");
    auto row = fileById(s.accounts.db, fid);
    auto off = intField(p, "off", 0, INT64_MAX);
    const bool readable = row && row->kind >= kFileAvatar && row->kind <= kFileBanner;
    if (!readable || !off || *off > row->size) return sendFileErr(s, c, fid);
    const size_t n = size_t(std::min(kFileChunkBytes, row->size - *off));
    std::string d;
    if (n > 0 && !readPiece(s.files.dir + "/" + row->fid, *off, n, d)) {
        logLine("files: cannot read %s: %s", row->fid.c_str(), std::strerror(errno));
        return sendFileErr(s, c, fid);
    }
    Pkt out("file_data");
    out.set("fid", row->fid).set("off", *off).set("size", row->size).set("d", std::move(d));
    sendPkt(s, c, out);
}
