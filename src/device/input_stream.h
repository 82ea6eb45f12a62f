#pragma once

#include "convert/line_splitter.h"
#include "convert/nmea_sentence.h"
#include "inputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>

// What the inputs share: an owned descriptor, a byte stream cut into lines,
// and the one-line reports of losses and returns.
namespace vantorel::emu {

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

struct Stream {
    Line_Splitter splitter{Max_Sentence_Chars};
    void Feed(std::string_view bytes, const Line_Sink& sink) {
        splitter.Feed(bytes, sink.line, sink.too_long);
    }
    void Finish(const Line_Sink& sink) { splitter.Finish(sink.line, sink.too_long); }
};

// Reads what the descriptor holds into the stream. Empty while the source is
// there; else why it is gone: 0 for an end of stream, or the error.
inline std::optional<int> Read_Into(int fd, Stream& stream, const Line_Sink& sink) {
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0)
        stream.Feed({buf, static_cast<std::size_t>(n)}, sink);
    if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR)))
        return std::nullopt;
    return n == 0 ? 0 : errno;
}

inline std::string Error_Text(const std::string& what, int error = errno) {
    return what + ": " + std::strerror(error);
}

inline void Set_State(const Input_Context& c, Input_State state) {
    if (c.state)
        c.state(state);
}

inline void Report(const Input_Context& c, const std::string& text) {
    std::fprintf(c.info, "%s: %s\n", c.name.c_str(), text.c_str());
    std::fflush(c.info);
}

// The network sources: tcp:, udp: and tcp-client:.
std::unique_ptr<Input> Open_Network_Input(const Source& source, Input_Context context);

} // namespace vantorel::emu
