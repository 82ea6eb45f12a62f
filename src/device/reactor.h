#pragma once

#include <chrono>
#include <functional>
#include <map>

// The program's one thread waits here for readable descriptors and timers.
namespace vantorel::emu {

using Clock = std::chrono::steady_clock;

class Reactor {
public:
    // Calls on_readable when fd can be read (or has hung up). Handlers may
    // watch and unwatch descriptors, their own included.
    void Watch(int fd, std::function<void()> on_readable);
    void Unwatch(int fd);
    // Calls on_due once at the time given; a later call for the same key
    // replaces the earlier one.
    void At(int key, Clock::time_point when, std::function<void()> on_due);

    // Runs until Stop.
    void Run();
    void Stop() { running_ = false; }

private:
    std::map<int, std::function<void()>> watched_;
    std::map<int, std::pair<Clock::time_point, std::function<void()>>> timers_;
    bool running_ = true;
};

} // namespace vantorel::emu
