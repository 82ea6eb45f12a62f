#pragma once

#include "reactor.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// Standard output or error as the loop writes it: lines go to a bounded
// buffer and out by non-blocking writes when the descriptor takes them. A
// reader that does not keep up loses whole lines, counted; the loop never
// waits for it.
namespace vantorel::emu {

class Line_Output {
public:
    static constexpr std::size_t Default_Capacity = 64 * 1024;

    // Takes fd over until destroyed: it is made non-blocking, and its flags
    // are restored at the end.
    Line_Output(Reactor& reactor, int fd, std::size_t capacity = Default_Capacity);
    ~Line_Output();
    Line_Output(const Line_Output&) = delete;
    Line_Output& operator=(const Line_Output&) = delete;

    // A stream for fprintf; what it is given goes out line by line.
    std::FILE* File() const { return file_; }
    std::uint64_t Dropped() const { return dropped_; }
    std::size_t Buffered() const { return buffer_.size() - sent_; }

    // Writes what is buffered, waiting for the descriptor up to the deadline;
    // not at all for a reader that has taken nothing for Stalled_Reader.
    void Flush(Clock::time_point deadline);
    static constexpr auto Stalled_Reader = std::chrono::seconds(1);

private:
    static ssize_t Write_Cookie(void* self, const char* bytes, std::size_t size);
    void Take(std::string_view bytes);
    void Add_Line(std::string_view line);
    void Send();

    Reactor& reactor_;
    int fd_;
    int flags_; // as the descriptor had them
    std::size_t capacity_;
    std::string buffer_; // whole lines; the first sent_ bytes are out
    std::size_t sent_ = 0;
    std::string partial_; // a line still without its LF
    std::uint64_t dropped_ = 0;
    bool watching_ = false;
    std::optional<Clock::time_point> stalled_since_; // the first refusal since the last write
    bool broken_ = false;                            // the reader went: what comes is dropped
    std::FILE* file_ = nullptr;
};

} // namespace vantorel::emu
