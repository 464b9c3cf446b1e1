/*
 * Keeps one epoll instance and a handler for each registered descriptor. run waits with a timeout
 * that ends at the next tick, calls the handler of each ready descriptor with its event bits, then
 * runs the tick when it is due and the afterRound hook. Handlers may add, modify or remove
 * descriptors during a round. stop() skips the round's remaining events, but the tick check and
 * afterRound still run once before the loop exits.
 */
#include "server/transport/loop.h"

#include <cerrno>
#include <chrono>
#include <sys/epoll.h>
#include <unistd.h>

// epoll_create1 leaves epfd at -1 on failure, which the destructor checks for.
Loop::Loop() { epfd = ::epoll_create1(EPOLL_CLOEXEC); }

Loop::~Loop() {
    if (epfd >= 0) ::close(epfd);
}

bool Loop::add(int fd, uint32_t events, Handler h) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    if (::epoll_ctl(epfd, EPOLL_CTL_ADD, fd, &ev) != 0) return false;
    // The handler is stored only after the kernel accepted the descriptor, so a failed add leaves
    // no entry.
    handlers[fd] = std::move(h);
    return true;
}

bool Loop::modify(int fd, uint32_t events) {
    epoll_event ev{};
    ev.events = events;
    ev.data.fd = fd;
    return ::epoll_ctl(epfd, EPOLL_CTL_MOD, fd, &ev) == 0;
}

void Loop::remove(int fd) {
    ::epoll_ctl(epfd, EPOLL_CTL_DEL, fd, nullptr);
    // The handler goes even if EPOLL_CTL_DEL fails, so the lookup in run skips events still
    // pending for this descriptor in the current round.
    handlers.erase(fd);
}

void Loop::run(int tickMs, const std::function<void()>& tick, const std::function<void()>& afterRound) {
    using Clock = std::chrono::steady_clock;
    running = true;
    auto nextTick = Clock::now() + std::chrono::milliseconds(tickMs);
    epoll_event events[128];
    while (running) {
        auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        // The timeout is clamped to 0 once the tick is overdue. For example, with tickMs 100 and
        // 30 ms gone, the wait is 70 ms.
        int n = ::epoll_wait(epfd, events, 128, int(std::max<int64_t>(0, wait.count())));
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n && running; ++i) {
            // A handler may remove other descriptors; look each one up afresh.
            auto it = handlers.find(events[i].data.fd);
            if (it == handlers.end()) continue;
            Handler h = it->second;  // survives its own removal while it runs
            h(events[i].events);
        }
        if (Clock::now() >= nextTick) {
            tick();
            // The next tick counts from the end of this one, so a slow round delays ticks instead
            // of firing a burst of them.
            nextTick = Clock::now() + std::chrono::milliseconds(tickMs);
        }
        if (afterRound) afterRound();
    }
}
