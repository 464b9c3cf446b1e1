/*
 * Reads whole files up to a size cap, writes files by replacing them through a temporary file, and
 * writes new files without ever overwriting, each with a Windows and a POSIX branch.
 */
#include "base/files.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

FILE* openFile(const std::filesystem::path& path, bool write) {
#ifdef _WIN32
    return _wfopen(path.c_str(), write ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

bool replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return ::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

bool readFile(const std::filesystem::path& path, std::string& out, size_t maxBytes) {
    out.clear();
    FILE* f = openFile(path, false);
    if (!f) return false;
    char buf[8192];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // With the default cap of 1048576 bytes, a file of exactly that size reads; one byte more
        // clears out and fails.
        if (out.size() + n > maxBytes) {
            ok = false;
            break;
        }
        out.append(buf, n);
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (!ok) out.clear();
    return ok;
}

bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path tmp = path;
    // The temporary file sits beside the target, so the final move stays within one folder.
    tmp += L".tmp";
    FILE* f = openFile(tmp, true);
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The call comes first in each && so it runs even after an earlier failure, which means the
    // file is always closed.
    ok = std::fflush(f) == 0 && ok;
#ifndef _WIN32
    ok = ::fsync(::fileno(f)) == 0 && ok;
#endif
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = replaceFile(tmp, path);
    // On any failure only the temporary file is removed; the old file stays as it was.
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
    }
    return ok;
}

NewFileResult writeNewFile(const std::filesystem::path& path, std::string_view bytes) {
    bool ok = true;
#ifdef _WIN32
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS ? NewFileResult::Exists
                                                                                               : NewFileResult::Failed;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        // WriteFile takes a DWORD count, so large buffers go in 1 GiB pieces: 3 GiB takes three
        // writes.
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        // A write that reports 0 bytes ends the loop instead of repeating forever.
        ok = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    ok = CloseHandle(h) && ok;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? NewFileResult::Exists : NewFileResult::Failed;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write cut short by a signal is tried again.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    ok = ::close(fd) == 0 && ok;
#endif
    if (!ok) {
        std::error_code ec;
        // CREATE_NEW and O_EXCL mean this call made the file, so removing it touches nothing
        // older.
        std::filesystem::remove(path, ec);
        return NewFileResult::Failed;
    }
    return NewFileResult::Written;
}
