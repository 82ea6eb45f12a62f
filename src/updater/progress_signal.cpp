#include "updater/progress_signal.h"

#include "image/updater_param.h"
#include "util/int_conv.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantorel::updater {

namespace {

// Often enough for a watcher that waits for seconds, rare enough to cost nothing.
constexpr std::chrono::milliseconds Sign_Interval{200};

} // namespace

Progress_Signal Progress_Signal::From_Environment() {
    const char* text = std::getenv(Updater_Progress_Variable);
    const std::optional<std::int32_t> fd = text != nullptr ? Str_To_Int(text) : std::nullopt;
    if (!fd || *fd < 0 || fcntl(*fd, F_GETFD) < 0)
        return Progress_Signal();
    // A watcher that went away must not end the transfer with SIGPIPE, nor
    // one that stopped reading hold it up.
    std::signal(SIGPIPE, SIG_IGN);
    fcntl(*fd, F_SETFL, fcntl(*fd, F_GETFL) | O_NONBLOCK);
    fcntl(*fd, F_SETFD, FD_CLOEXEC);
    return Progress_Signal(*fd);
}

void Progress_Signal::Moving() {
    if (fd_ < 0)
        return;
    const std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < Sign_Interval)
        return;
    last_ = now;
    Write("moving\n");
}

void Progress_Signal::Done() {
    if (fd_ < 0)
        return;
    const std::lock_guard lock(mutex_);
    Write("done\n");
}

void Progress_Signal::Write(const char* line) {
    // A full pipe drops the sign; the next one will do.
    [[maybe_unused]] const ssize_t n = write(fd_, line, std::strlen(line));
}

Run_Events Progress_Signal::Watch(Run_Events events) {
    Run_Events watched = events;
    watched.started = [this, inner = events.started](std::size_t i, const Operation& op) {
        Moving();
        if (inner)
            inner(i, op);
    };
    watched.progress = [this, inner = events.progress](std::size_t i, const boot::Progress& p) {
        Moving();
        if (inner)
            inner(i, p);
    };
    return watched;
}

} // namespace vantorel::updater
