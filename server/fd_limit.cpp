/*
 * Raises the soft descriptor limit to the hard limit and works out how many connections fit. The
 * result is that limit less the descriptors already open, counted from /proc/self/fd, and a spare
 * 16. Example: a limit of 1024 with 10 descriptors open leaves 1024 − 10 − 16 = 998.
 */
#include "server/fd_limit.h"

#include <dirent.h>
#include <sys/resource.h>

namespace {

constexpr long kSpareDescriptors = 16;  // database, its journal, files being read or written

long openDescriptors() {
    DIR* d = ::opendir("/proc/self/fd");
    // Without /proc the count is taken as 0.
    if (!d) return 0;
    long n = 0;
    while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    // The listing includes opendir's own descriptor, so one is taken off; "." and ".." were
    // already skipped by the leading-dot test.
    return n - 1;  // the directory's own descriptor
}

}  // namespace

long raiseOpenFileLimit() {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) != 0) return 0;
    if (r.rlim_cur < r.rlim_max) {
        rlimit raised = r;
        raised.rlim_cur = r.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
    }
    // An unlimited limit is treated as 1 << 20, which is 1048576.
    const long limit = r.rlim_cur == RLIM_INFINITY ? 1L << 20 : long(r.rlim_cur);
    const long room = limit - openDescriptors() - kSpareDescriptors;
    return room > 0 ? room : 0;
}
