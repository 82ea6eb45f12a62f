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
    virtual ~Datagram_Link() = default;
    // Sends one datagram; false when the system refuses it.
    virtual bool Send(std::span<const std::uint8_t> datagram) = 0;
    // Waits at most timeout for the next datagram from the device and returns
    // its size; 0 when none came.
    virtual std::size_t Receive(std::span<std::uint8_t> buffer,
                                std::chrono::milliseconds timeout) = 0;
};

struct Transfer_Options {
    // How long a request waits for its reply before it is sent again, and how
    // often it is sent at most.
    std::chrono::milliseconds timeout{250};
    int tries = 8;
    // Chunks on their way at once.
    std::size_t window = 32;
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

using Progress_Callback = std::function<void(const Progress&)>;

struct Transfer_Result {
    enum class Outcome { Confirmed, No_Answer, Refused, Read_Back_Mismatch, Link_Error };
    Outcome outcome = Outcome::Confirmed;
    // Whether the device answered at all (when not, another port may be tried).
    bool answered = false;
    Phase phase = Phase::Start; // where it ended
    Status status = Status::Ok; // the refusal
    std::uint32_t mismatch_offset = 0;

    bool Confirmed() const { return outcome == Outcome::Confirmed; }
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
