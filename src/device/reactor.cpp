#include "reactor.h"

#include <cerrno>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel::emu {

void Reactor::Watch(int fd, std::function<void()> on_readable) {
    watched_[fd] = std::move(on_readable);
}

void Reactor::Unwatch(int fd) {
    watched_.erase(fd);
}

void Reactor::At(int key, Clock::time_point when, std::function<void()> on_due) {
    timers_[key] = {when, std::move(on_due)};
}

void Reactor::Run() {
    std::vector<pollfd> fds;
    while (running_) {
        int timeout = -1;
        const auto now = Clock::now();
        for (const auto& [key, timer] : timers_) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timer.first - now).count();
            const int wait = ms < 0 ? 0 : static_cast<int>(std::min<long long>(ms, 60000));
            if (timeout < 0 || wait < timeout)
                timeout = wait;
        }
        fds.clear();
        for (const auto& [fd, handler] : watched_)
            fds.push_back({fd, POLLIN, 0});
        const int n = poll(fds.data(), fds.size(), timeout);
        if (n < 0 && errno != EINTR)
            throw std::runtime_error("poll failed: " + std::to_string(errno));
        for (const pollfd& p : fds) {
            if (!running_)
                return;
            if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)))
                continue;
            const auto it = watched_.find(p.fd);
            if (it == watched_.end())
                continue;
            const auto handler = it->second; // the handler may unwatch itself
            handler();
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
