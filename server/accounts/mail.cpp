/*
 * Writes each outgoing mail as one new file in the mail folder: fixed headers and a CRLF-converted
 * body, named by UTC time plus random hex. The file is created exclusively and owner-only, written
 * in full with retries after interrupts, and removed again when a write fails.
 */
#include "server/accounts/mail.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "server/secrets.h"

namespace {

// Bare LF in the text becomes CRLF, as the message format wants.
std::string crlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An LF already preceded by CR is left alone: "a\r\nb\nc" becomes "a\r\nb\r\nc".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

std::string writeMail(const std::string& dir, const std::string& to, const std::string& subject,
                      const std::string& body, std::string& error) {
    // An existing folder is accepted as it is; its permissions are not changed.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir + ": " + std::strerror(errno);
        return {};
    }
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // UTC serves both the file-name stamp and the Date header, matching the fixed +0000 zone.
    gmtime_r(&now, &tm);
    char stamp[32], date[64];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &tm);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);

    // Six random bytes become twelve hex characters after the stamp, so mails in the same second
    // get distinct names; O_EXCL below turns any clash into an error instead of an overwrite.
    const std::string path = dir + "/" + stamp + "-" + toHex(randomBytes(6)) + ".eml";
    const std::string text = "From: Parlenza <no-reply@parlenza.invalid>\r\n"
                             "To: " + to + "\r\n"
                             "Subject: " + subject + "\r\n"
                             "Date: " + date + "\r\n"
                             "MIME-Version: 1.0\r\n"
                             "Content-Type: text/plain; charset=utf-8\r\n"
                             "\r\n" + crlf(body);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return {};
    }
    size_t off = 0;
    while (off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        // An interrupted write is retried; a failed or zero-byte write aborts, and the partial
        // file is removed.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(path.c_str());
            return {};
        }
        off += size_t(n);
    }
    ::close(fd);
    return path;
}
