#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Modbus TCP and RTU framing and the converter's answers, without sockets:
// the MBAP header checked before a request is trusted, the RTU frame's address
// and CRC, and the one reply to a request's PDU both framings share.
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

// Copies data bytes [from, from + count) into the registers they fall in,
// two bytes to a register, the first byte high.
void Load_Registers(std::span<const std::uint8_t> data, std::size_t from, std::size_t count,
                    std::span<std::uint16_t> registers);

// The reply PDU (function code on) to a request PDU.
void Append_Pdu_Reply(std::span<const std::uint8_t> pdu, const Register_Space& space,
                      std::string& out);
bool Pdu_Reads_Input_From(std::span<const std::uint8_t> pdu, int first);

// Modbus RTU: address, PDU, CRC-16 low byte first. A frame is what came
// before 3.5 characters of silence.
inline constexpr std::uint8_t Rtu_Broadcast = 0;
inline constexpr std::size_t Rtu_Min_Frame = 4; // address, function, CRC

// CRC-16 of Modbus RTU: reflected polynomial 0xA001, start 0xFFFF.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes);

// The 3.5 characters of silence that end a frame at a baud rate with the
// bits each character takes on the line (start, 8 data, parity, stop);
// 1.75 ms above 19200 baud.
std::chrono::microseconds Rtu_Silence(std::uint32_t baud, int bits_per_char);

enum class Rtu_Verdict {
    Answered,  // the reply is in out
    Broadcast, // address 0: done by nobody's answer
    Other,     // for another device: not ours to answer
    Bad_Crc,   // or too short to be a frame
};

// Answers one whole RTU frame for the slave at `device_id`; the reply, its
// CRC included, is appended to out when the verdict is Answered.
Rtu_Verdict Append_Rtu_Reply(std::span<const std::uint8_t> frame, std::uint8_t device_id,
                             const Register_Space& space, std::string& out);

} // namespace vantorel::emu
