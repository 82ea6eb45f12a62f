#pragma once

#include "device_options.h"
#include "reactor.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The NMEA sources of one channel: a log file replayed, a TCP or UDP port, a
// multiplexer connected to, a pseudo-terminal or a serial device. Each cuts
// its bytes into lines and hands them on; a line too long to be a sentence is
// dropped at once. A source that is lost and comes back is taken up again.
namespace vantorel::emu {

struct Line_Sink {
    std::function<void(std::string_view line)> line;
    std::function<void()> too_long;
    std::function<void(std::uint64_t count)> dropped; // datagrams the kernel dropped
};

// The serial settings of a channel, as the image holds them.
struct Serial_Settings {
    std::uint32_t baud = 4800;
    int parity = 0;    // 0 none, 1 odd, 2 even
    int stop_bits = 1; // 1 or 2
};

// Sets a terminal raw, 8 data bits, at the settings' baud rate, parity and
// stop bits. Throws std::runtime_error naming the source.
void Set_Line(int fd, const Serial_Settings& s, const std::string& source);

// Whether an input's source is there, for the status page.
enum class Input_State { None, Up, Lost, Done };

struct Replay {
    double speed = 1;
    bool fast = false;
};

// Where an input lives and reports: losses and returns go to info, once each,
// after the channel's name.
struct Input_Context {
    Reactor& reactor;
    Line_Sink sink;
    std::FILE* info;
    std::string name;
    // A tcp: sender without a byte for this long is closed; 0: never.
    std::chrono::seconds idle_timeout{60};
    std::function<void(Input_State)> state = {}; // told of losses, returns and a replay's end
};

class Input {
public:
    virtual ~Input() = default;
    // What the input is, for the start-up report ("tcp 127.0.0.1:40001").
    virtual std::string Describe() const = 0;
};

// Opens a source. Throws std::runtime_error with a message naming the source
// when it cannot be opened.
std::unique_ptr<Input> Open_Input(const Source& source, const Serial_Settings& serial,
                                  const Replay& replay, Input_Context context);

} // namespace vantorel::emu
