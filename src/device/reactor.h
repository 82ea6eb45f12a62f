#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <poll.h>
#include <sys/epoll.h>
#include <vector>

// The program's one thread waits here for descriptors and timers. Handlers
// must never block: everything the program serves shares this thread.
namespace vantorel::emu {

using Clock = std::chrono::steady_clock;

class Reactor {
public:
    Reactor();
    ~Reactor();
    Reactor(const Reactor&) = delete;
    Reactor& operator=(const Reactor&) = delete;

    // Calls on_readable when fd can be read (or has hung up). Handlers may
    // watch and unwatch descriptors, their own included. Watch, Watch_Events
    // and Set_Events throw std::runtime_error when the system refuses the
    // descriptor (a regular file, no memory), and leave it as it was.
    void Watch(int fd, std::function<void()> on_readable);
    // Calls on_event with the poll events that came (POLLIN, POLLOUT, POLLHUP,
    // POLLERR) for the events asked; 0 asks for none but a hang-up or an error.
    void Watch_Events(int fd, short events, std::function<void(short revents)> on_event);
    void Set_Events(int fd, short events);
    void Unwatch(int fd);

    // Calls on_due once at the time given; a later call for the same key
    // replaces the earlier one. Keys from New_Key never meet descriptors.
    void At(int key, Clock::time_point when, std::function<void()> on_due);
    void Cancel(int key) { timers_.erase(key); }
    int New_Key() { return --last_key_; }

    // Runs until Stop.
    void Run();
    void Stop() { running_ = false; }

private:
    struct Watched {
        short events; // as epoll has them, so that an unchanged set costs no call
        std::function<void(short)> on_event;
    };
    std::map<int, Watched> watched_;
    std::map<int, std::pair<Clock::time_point, std::function<void()>>> timers_;
    int epoll_;
    std::vector<epoll_event> ready_;
    int last_key_ = 0;
    bool running_ = true;
};

} // namespace vantorel::emu
