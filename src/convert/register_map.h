#pragma once

#include "convert/rule_converter.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The data array as a Modbus master reads it: two bytes to a register, the
// first byte high, register r holding bytes 2r and 2r + 1; and the frames of
// the read-holding-registers request over Modbus TCP.
namespace vantorel::emu {

inline constexpr std::size_t Data_Registers = Data_Size / 2;
// The most registers one read request may ask for.
inline constexpr std::size_t Max_Read_Registers = 125;

constexpr std::uint16_t Register_Value(const Data_Array& data, std::size_t r) {
    return static_cast<std::uint16_t>((data[2 * r] << 8) | data[2 * r + 1]);
}

constexpr void Put_Register(Data_Array& data, std::size_t r, std::uint16_t value) {
    data[2 * r] = static_cast<std::uint8_t>(value >> 8);
    data[2 * r + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

// A read-holding-registers request (function 3) to unit 1.
std::vector<std::uint8_t> Read_Registers_Request(std::uint16_t transaction, std::uint16_t first,
                                                 std::uint16_t count);

// The reply frame at the front of the bytes a master received.
struct Read_Reply {
    enum class Status { Incomplete, Registers, Exception, Malformed };
    Status status = Status::Incomplete;
    std::size_t frame_size = 0; // bytes the frame takes; 0 while incomplete
    std::uint16_t transaction = 0;
    int exception = 0; // the exception code
    std::vector<std::uint16_t> registers;
};
Read_Reply Parse_Read_Reply(std::span<const std::uint8_t> bytes);

} // namespace vantorel::emu
