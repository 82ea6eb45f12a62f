#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Modbus TCP framing and the converter's answers, without sockets: the MBAP
// header checked before a request is trusted, and the reply to one request.
namespace vantorel::emu {

inline constexpr std::size_t Mbap_Size = 7; // transaction, protocol, length, unit
inline constexpr std::size_t Max_Frame = 6 + 254;
inline constexpr int Max_Read_Registers = 125;

enum class Frame_State {
    Incomplete, // wait for more bytes
    Whole,      // a request of Frame::size bytes starts the buffer
    Bad,        // not Modbus TCP: the connection must close
};

struct Frame {
    Frame_State state;
    std::size_t size = 0;
};

// Looks at the start of a connection's bytes: protocol identifier 0 and a
// length of 2 to 254 (unit identifier and at least a function code).
Frame Next_Frame(std::span<const std::uint8_t> bytes);

// The registers a master reads: holding registers 0..holding.size()-1,
// input registers 0..input.size()-1.
struct Register_Space {
    std::span<const std::uint16_t> holding;
    std::span<const std::uint16_t> input;
};

// Appends the reply to one whole request. Functions 3 and 4 read; every
// write function is refused with exception 1 (illegal function), coils and
// discrete inputs with exception 2 (there are none); other functions with 1.
void Append_Reply(std::span<const std::uint8_t> request, const Register_Space& space,
                  std::string& out);

// Whether a whole request reads input registers from `first` on; lets the
// caller refresh what is computed on demand.
bool Reads_Input_From(std::span<const std::uint8_t> request, int first);

} // namespace vantorel::emu
