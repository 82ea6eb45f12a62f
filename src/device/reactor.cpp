/*
 * A single-threaded event loop over epoll. Watch and Watch_Events register a descriptor with the
 * kernel and keep its handler in watched_, and At keeps one-shot timers by key in timers_. Run
 * alternates between waiting on epoll, with a timeout set by the nearest timer, and dispatching:
 * first the ready descriptors, then every due timer. Handlers run on the loop's thread and may
 * change both maps while Run iterates. That is why Run copies each handler before calling it and
 * finds its place among the timers again after each one fires.
 */
#include "reactor.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace vantorel::emu {

// At most 64 ready descriptors are taken per wait; any more are reported on the next turn.
Reactor::Reactor() : epoll_(::epoll_create1(EPOLL_CLOEXEC)), ready_(64) {
    if (epoll_ < 0)
        throw std::runtime_error(std::string("epoll: ") + std::strerror(errno));
}

Reactor::~Reactor() {
    ::close(epoll_);
}

void Reactor::Watch(int fd, std::function<void()> on_readable) {
    Watch_Events(fd, POLLIN, [handler = std::move(on_readable)](short) { handler(); });
}

// The poll flags and the epoll flags have the same values on Linux.
static_assert(POLLIN == EPOLLIN && POLLOUT == EPOLLOUT && POLLHUP == EPOLLHUP &&
              POLLERR == EPOLLERR);

namespace {

void Control(int epoll, int op, int fd, short events) {
    epoll_event e{};
    e.events = static_cast<std::uint16_t>(events);
    e.data.fd = fd;
    if (::epoll_ctl(epoll, op, fd, &e) != 0)
        throw std::runtime_error("descriptor " + std::to_string(fd) +
                                 " cannot be watched: " + std::strerror(errno));
}

} // namespace

void Reactor::Watch_Events(int fd, short events, std::function<void(short)> on_event) {
    // Watching a known descriptor again replaces both its events and its handler. The map changes
    // only after epoll_ctl succeeds, so a throw leaves the descriptor as it was.
    Control(epoll_, watched_.contains(fd) ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, events);
    watched_[fd] = {events, std::move(on_event)};
}

void Reactor::Set_Events(int fd, short events) {
    const auto it = watched_.find(fd);
    if (it == watched_.end() || it->second.events == events)
        return;
    Control(epoll_, EPOLL_CTL_MOD, fd, events);
    it->second.events = events;
}

void Reactor::Unwatch(int fd) {
    // The kernel is told only about descriptors that were watched; an error from the delete is
    // ignored.
    if (watched_.erase(fd))
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
}

void Reactor::At(int key, Clock::time_point when, std::function<void()> on_due) {
    timers_[key] = {when, std::move(on_due)};
}

void Reactor::Run() {
    while (running_) {
        int timeout = -1;
        const auto now = Clock::now();
        for (const auto& [key, timer] : timers_) {
            // Rounding up means a timer due in 0.3 ms waits 1 ms rather than 0, which avoids a
            // busy loop. An overdue timer waits 0, and any wait is capped at 60 s.
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timer.first - now).count();
            const int wait = ms < 0 ? 0 : static_cast<int>(std::min<long long>(ms, 60000));
            // The timeout stays at -1 (wait forever) only when no timer is set.
            if (timeout < 0 || wait < timeout)
                timeout = wait;
        }
        const int n = ::epoll_wait(epoll_, ready_.data(), static_cast<int>(ready_.size()), timeout);
        // On EINTR, n is -1, so no descriptor is dispatched and the timers are still checked.
        if (n < 0 && errno != EINTR)
            throw std::runtime_error(std::string("epoll failed: ") + std::strerror(errno));
        for (int i = 0; i < n; ++i) {
            if (!running_)
                return;
            const auto it = watched_.find(ready_[static_cast<std::size_t>(i)].data.fd);
            if (it == watched_.end())
                continue;
            const auto handler = it->second.on_event; // the handler may unwatch itself
            handler(static_cast<short>(ready_[static_cast<std::size_t>(i)].events));
        }
        const auto due = Clock::now();
        for (auto it = timers_.begin(); running_ && it != timers_.end();) {
            if (it->second.first > due) {
                ++it;
                continue;
            }
            auto fire = std::move(it->second.second);
            const int key = it->first;
            timers_.erase(it);
            fire(); // may set a new timer under the same key
            // The erase invalidated it, and fire may have inserted the same key again. Resuming
            // after the key leaves a re-set timer for the next pass.
            it = timers_.upper_bound(key);
        }
    }
}

} // namespace vantorel::emu
