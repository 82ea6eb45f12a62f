#pragma once

#include "boot/device_store.h"
#include "boot/protocol.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vantorel::boot {

// The datagram path to one device. The sender speaks only to it.
class Datagram_Link {
public:
    using Clock = std::chrono::steady_clock;
    virtual ~Datagram_Link() = default;
    // Sends one datagram; false when the system refuses it.
    virtual bool Send(std::span<const std::uint8_t> datagram) = 0;
    // Waits at most timeout for the next datagram from the device and returns
    // its size; 0 when none came.
    virtual std::size_t Receive(std::span<std::uint8_t> buffer,
                                std::chrono::milliseconds timeout) = 0;
    // The time the sender reckons with: the steady clock, or a simulated one.
    virtual Clock::time_point Now() { return Clock::now(); }
};

struct Transfer_Options {
    // A request or chunk waits for its reply as long as replies take on the
    // path: the smoothed round trip plus four times its variation (at least
    // min_wait of it), at least min_wait in all, and without a cap, so that a
    // satellite path is waited for. Each of its time-outs doubles its wait, up
    // to the larger of max_wait and twice the path's wait, and it is sent again.
    std::chrono::milliseconds min_wait{20};
    std::chrono::milliseconds max_wait{250};
    // The time-outs one request or chunk may add up to before the transfer is
    // given up, or twenty of its longest waits on a slow path. Only time-outs
    // count: a chunk sent again early because later ones were answered first
    // spends nothing.
    std::chrono::milliseconds budget{5000};
    // The same for a device that has not answered at all yet.
    std::chrono::milliseconds no_answer{2000};
    // Chunks on their way at once at most; the device's offer may be smaller.
    std::size_t window = Default_Window;
    std::size_t chunk = Max_Chunk;
};

// One file for one memory bank of the device.
struct File_Job {
    std::span<const std::uint8_t> data;
    std::uint8_t bank_type = 0;
    std::uint8_t memory_type = 0;
    std::uint32_t start_address = 0;
    std::uint32_t protection = 0;
    bool read_back = false;
    Css_Write css;
    bool run_after = false; // start the application when the file is kept
};

enum class Phase { Start, Write, Check, Read_Back, Run };

// Bytes done of the phase's total (Write and Read_Back count file bytes).
struct Progress {
    Phase phase = Phase::Start;
    std::uint64_t done = 0;
    std::uint64_t total = 0;
};
// The phase in words: "writing", "reading back", ...
const char* Phase_Text(Phase phase);

// Called at every step, and again with the same values at every time-out.
using Progress_Callback = std::function<void(const Progress&)>;

struct Transfer_Result {
    enum class Outcome {
        Confirmed,
        // Written and confirmed (and read back when asked), but the reply to
        // Run never came: a device that jumps into its application may not answer.
        Run_Unacknowledged,
        No_Answer,
        Refused,
        Read_Back_Mismatch,
        Link_Error,
        // The device reported a chunk damaged every time it was sent.
        Damaged,
        // Larger than the protocol's Max_File_Size: refused before sending.
        Too_Large,
    };
    Outcome outcome = Outcome::Confirmed;
    // Whether the device answered at all (when not, another port may be tried).
    bool answered = false;
    Phase phase = Phase::Start; // where it ended
    Status status = Status::Ok; // the refusal
    Reason reason = Reason::None;
    std::uint32_t mismatch_offset = 0;

    bool Confirmed() const { return outcome == Outcome::Confirmed; }
    // The device holds the file: confirmed, whether or not it acknowledged Run.
    bool Written() const { return Confirmed() || outcome == Outcome::Run_Unacknowledged; }
    // The outcome in words, e.g. "the device refused the file: wrong protection value".
    std::string Text() const;
};

// Sends a file over the boot protocol and, when asked, reads it back and
// compares it. Confirmed only when the device acknowledged every chunk and the
// CRC-32 of the whole file, and, with read-back, every byte read back equals
// the file.
Transfer_Result Send_File(Datagram_Link& link, const File_Job& job,
                          const Transfer_Options& options = {},
                          const Progress_Callback& progress = {});

} // namespace vantorel::boot
