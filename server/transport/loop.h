// A small epoll event loop: file descriptors with callbacks, a periodic tick, and signals.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

struct Loop {
    using Handler = std::function<void(uint32_t events)>;

    Loop();
    ~Loop();
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

    bool add(int fd, uint32_t events, Handler h);
    bool modify(int fd, uint32_t events);
    void remove(int fd);

    // Runs until stop(); calls `tick` about every `tickMs` milliseconds, and `afterRound` (when
    // given) after each round of events and ticks, before waiting again.
    void run(int tickMs, const std::function<void()>& tick, const std::function<void()>& afterRound = {});
    void stop() { running = false; }

    int epfd = -1;
    bool running = false;

private:
    std::unordered_map<int, Handler> handlers;
};
