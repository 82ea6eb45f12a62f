#pragma once

#include "updater/update_run.h"

#include <chrono>
#include <mutex>

namespace vantorel::updater {

// Tells the program that started the updater that it is moving, so that it
// waits as long as the transfer goes on and no longer once it stalls: a line
// on the descriptor named by the environment variable Updater_Progress_Variable,
// at most a few a second, and "done" once the result is shown.
class Progress_Signal {
public:
    // The descriptor of the environment, or none when the variable is absent
    // or names no open descriptor.
    static Progress_Signal From_Environment();
    explicit Progress_Signal(int fd = -1) : fd_(fd) {}

    void Moving();
    void Done();
    // The events, each also telling that the updater is moving.
    Run_Events Watch(Run_Events events);

private:
    void Write(const char* line);

    int fd_;
    std::mutex mutex_;
    std::chrono::steady_clock::time_point last_{};
};

} // namespace vantorel::updater
