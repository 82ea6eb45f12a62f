#include "reactor.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <stdexcept>
#include <string>

namespace vantorel::emu {

void Reactor::Watch(int fd, std::function<void()> on_readable) {
    Watch_Events(fd, POLLIN, [handler = std::move(on_readable)](short) { handler(); });
}

void Reactor::Watch_Events(int fd, short events, std::function<void(short)> on_event) {
    watched_[fd] = {events, std::move(on_event)};
}

void Reactor::Set_Events(int fd, short events) {
    const auto it = watched_.find(fd);
    if (it != watched_.end())
        it->second.events = events;
}

void Reactor::Unwatch(int fd) {
    watched_.erase(fd);
}

void Reactor::At(int key, Clock::time_point when, std::function<void()> on_due) {
    timers_[key] = {when, std::move(on_due)};
}

void Reactor::Run() {
    while (running_) {
        int timeout = -1;
        const auto now = Clock::now();
        for (const auto& [key, timer] : timers_) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timer.first - now).count();
            const int wait = ms < 0 ? 0 : static_cast<int>(std::min<long long>(ms, 60000));
            if (timeout < 0 || wait < timeout)
                timeout = wait;
        }
        fds_.clear();
        // A descriptor that asks for nothing is left out, so that a hang-up
        // it cannot act on yet does not wake the loop again and again.
        for (const auto& [fd, w] : watched_)
            if (w.events)
                fds_.push_back({fd, w.events, 0});
        const int n = ::poll(fds_.data(), fds_.size(), timeout);
        if (n < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
        for (const pollfd& p : fds_) {
            if (!running_)
                return;
            if (!p.revents)
                continue;
            const auto it = watched_.find(p.fd);
            if (it == watched_.end())
                continue;
            const auto handler = it->second.handler; // the handler may unwatch itself
            handler(p.revents);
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
            it = timers_.upper_bound(key);
        }
    }
}

} // namespace vantorel::emu
