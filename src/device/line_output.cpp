/*
 * Gives the loop a stdio stream that never blocks. What fprintf writes to File() reaches Take
 * through the cookie, is cut at each LF, and whole lines wait in buffer_ within capacity_. Send
 * writes what the descriptor takes and, on EAGAIN, has the reactor call it back on POLLOUT. Only
 * Flush waits, and only up to its deadline.
 */
#include "line_output.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace vantorel::emu {

Line_Output::Line_Output(Reactor& reactor, int fd, std::size_t capacity)
    : reactor_(reactor), fd_(fd), flags_(::fcntl(fd, F_GETFL)), capacity_(capacity) {
    // F_GETFL failing means fd is not open; from then on every line is dropped and counted.
    if (flags_ >= 0)
        ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    else
        broken_ = true; // no descriptor: nothing can be written
    cookie_io_functions_t io{};
    io.write = &Line_Output::Write_Cookie;
    file_ = ::fopencookie(this, "w", io);
    if (file_ == nullptr)
        throw std::runtime_error("no stream for the output");
    // Line buffering hands each line to the cookie as soon as its LF is printed, not when a stdio
    // buffer fills.
    std::setvbuf(file_, nullptr, _IOLBF, 0);
}

Line_Output::~Line_Output() {
    // Closing first sends the last stdio bytes through Take and Send, which may start a watch;
    // only after that is the watch removed and the flags restored.
    std::fclose(file_);
    if (watching_)
        reactor_.Unwatch(fd_);
    if (flags_ >= 0)
        ::fcntl(fd_, F_SETFL, flags_);
}

ssize_t Line_Output::Write_Cookie(void* self, const char* bytes, std::size_t size) {
    static_cast<Line_Output*>(self)->Take({bytes, size});
    // Always the whole size, so stdio never sees a failure; losses show in dropped_ instead.
    return static_cast<ssize_t>(size);
}

void Line_Output::Take(std::string_view bytes) {
    for (std::size_t lf; (lf = bytes.find('\n')) != std::string_view::npos;) {
        partial_.append(bytes.substr(0, lf + 1));
        Add_Line(partial_);
        partial_.clear();
        bytes.remove_prefix(lf + 1);
    }
    partial_.append(bytes);
    if (partial_.size() > capacity_) { // a line that cannot fit ever
        ++dropped_;
        partial_.clear();
    }
    Send();
}

void Line_Output::Add_Line(std::string_view line) {
    if (sent_ > 0 && sent_ == buffer_.size()) {
        buffer_.clear();
        sent_ = 0;
    }
    // With capacity 10, 8 bytes unsent and a 4-byte line make 12, so the whole line is dropped,
    // never a piece of it.
    if (broken_ || Buffered() + line.size() > capacity_) {
        ++dropped_;
        return;
    }
    if (sent_ > capacity_) { // keep the buffer from growing with what is out
        buffer_.erase(0, sent_);
        sent_ = 0;
    }
    buffer_.append(line);
}

void Line_Output::Send() {
    while (!broken_ && sent_ < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + sent_, buffer_.size() - sent_);
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
            stalled_since_.reset();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            if (!stalled_since_)
                stalled_since_ = Clock::now();
            if (!watching_) {
                try {
                    reactor_.Watch_Events(fd_, POLLOUT, [this](short) { Send(); });
                    watching_ = true;
                } catch (const std::runtime_error&) {
                    // Not to be watched: tried again with the next line.
                }
            }
            return;
        } else { // the reader is gone: the lines it would have had are lost
            dropped_ += static_cast<std::uint64_t>(std::count(
                buffer_.begin() + static_cast<std::ptrdiff_t>(sent_), buffer_.end(), '\n'));
            broken_ = true;
        }
    }
    // Reached only when everything is written or the reader is gone; either way nothing is left to
    // wait for, so the POLLOUT watch goes too.
    buffer_.clear();
    sent_ = 0;
    if (watching_) {
        watching_ = false;
        reactor_.Unwatch(fd_);
    }
}

void Line_Output::Flush(Clock::time_point deadline) {
    std::fflush(file_);
    Send();
    if (stalled_since_ && Clock::now() - *stalled_since_ >= Stalled_Reader)
        return;
    while (Buffered() > 0 && !broken_) {
        // Rounded up, so 0.3 ms left still polls for 1 ms instead of ending the wait early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        Send();
    }
}

} // namespace vantorel::emu
