/*
 * Parses and answers Modbus requests without any I/O. Next_Frame finds where one TCP request ends
 * in a connection's bytes, and Append_Reply wraps the reply PDU in an MBAP header.
 * Append_Rtu_Reply checks an RTU frame's CRC and address before wrapping the same reply PDU with a
 * CRC. Both framings build their answer through Append_Pdu_Reply, which serves only register reads
 * from a Register_Space and turns every other function into an exception PDU. Replies are appended
 * to the caller's string, so several can queue in one buffer, and Pdu_Reads_Input_From lets a
 * caller refresh computed input registers before a reply is built.
 */
#include "modbus_frame.h"

namespace vantorel::emu {
namespace {

enum Function : std::uint8_t {
    Read_Coils = 1,
    Read_Discrete_Inputs = 2,
    Read_Holding = 3,
    Read_Input = 4,
};

enum Exception : std::uint8_t {
    Illegal_Function = 1,
    Illegal_Data_Address = 2,
    Illegal_Data_Value = 3,
};

// Reads a big-endian 16-bit value from bytes at and at + 1; the caller must already know that both
// bytes exist.
unsigned Be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<unsigned>(b[at] << 8 | b[at + 1]);
}

void Put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v >> 8 & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

// An exception reply is the request's function code with its top bit set, then the exception code:
// function 3 refused with code 2 gives 0x83 0x02.
void Exception_Pdu(std::uint8_t function, std::uint8_t code, std::string& out) {
    out.push_back(static_cast<char>(function | 0x80));
    out.push_back(static_cast<char>(code));
}

} // namespace

Frame Next_Frame(std::span<const std::uint8_t> bytes) {
    // The protocol identifier in bytes 2 and 3 is checked as soon as it has arrived, so a stream
    // that is not Modbus TCP is rejected without waiting for a whole header.
    if (bytes.size() >= 4 && Be16(bytes, 2) != 0)
        return {Frame_State::Bad};
    if (bytes.size() < 6)
        return {Frame_State::Incomplete};
    // The length counts the unit identifier and the PDU that follow the first six bytes: a header
    // 00 01 00 00 00 06 gives a whole frame of 12 bytes.
    const unsigned length = Be16(bytes, 4);
    if (length < 2 || length > 254)
        return {Frame_State::Bad};
    if (bytes.size() < 6 + length)
        return {Frame_State::Incomplete};
    return {Frame_State::Whole, 6 + length};
}

bool Pdu_Reads_Input_From(std::span<const std::uint8_t> pdu, int first) {
    if (pdu.size() != 5 || pdu[0] != Read_Input)
        return false;
    // True when the read's range reaches register first or beyond: address 98 and count 4 against
    // first 100 gives 102 > 100, so true.
    return static_cast<int>(Be16(pdu, 1) + Be16(pdu, 3)) > first;
}

bool Reads_Input_From(std::span<const std::uint8_t> request, int first) {
    return request.size() > Mbap_Size && Pdu_Reads_Input_From(request.subspan(Mbap_Size), first);
}

void Load_Registers(std::span<const std::uint8_t> data, std::size_t from, std::size_t count,
                    std::span<std::uint16_t> registers) {
    // Walks the registers whose two bytes overlap [from, from + count), stopping at the end of
    // data or of registers: from 3 and count 2 start at register 1 (bytes 2 and 3) and end after
    // register 2 (bytes 4 and 5).
    for (std::size_t r = from / 2;
         2 * r + 1 < data.size() && r < registers.size() && 2 * r < from + count; ++r)
        registers[r] = static_cast<std::uint16_t>((data[2 * r] << 8) | data[2 * r + 1]);
}

void Append_Pdu_Reply(std::span<const std::uint8_t> pdu, const Register_Space& space,
                      std::string& out) {
    const std::uint8_t function = pdu[0];
    switch (function) {
    case Read_Holding:
    case Read_Input: {
        // pdu must hold at least the function code; a read must be exactly function, address and
        // count, five bytes.
        if (pdu.size() != 5)
            return Exception_Pdu(function, Illegal_Data_Value, out);
        const unsigned address = Be16(pdu, 1);
        const unsigned count = Be16(pdu, 3);
        const auto regs = function == Read_Holding ? space.holding : space.input;
        // The count limit keeps the byte count, 2 * count, within one byte: 125 registers give
        // 250.
        if (count < 1 || count > Max_Read_Registers)
            return Exception_Pdu(function, Illegal_Data_Value, out);
        // The sum of two 16-bit values cannot wrap an unsigned, so a start near 65535 is refused
        // here rather than read past the registers.
        if (address + count > regs.size())
            return Exception_Pdu(function, Illegal_Data_Address, out);
        out.push_back(static_cast<char>(function));
        out.push_back(static_cast<char>(2 * count));
        for (unsigned r = address; r < address + count; ++r)
            Put16(out, regs[r]);
        return;
    }
    case Read_Coils:
    case Read_Discrete_Inputs:
        return Exception_Pdu(function, Illegal_Data_Address, out);
    default:
        return Exception_Pdu(function, Illegal_Function, out);
    }
}

void Append_Reply(std::span<const std::uint8_t> request, const Register_Space& space,
                  std::string& out) {
    // The header's length is known once the PDU is written.
    const std::size_t header = out.size();
    // The transaction identifier is echoed back; the protocol identifier is written as 0 and the
    // length as a placeholder patched below.
    out.append(request.begin(), request.begin() + 2);
    Put16(out, 0);
    Put16(out, 0);
    out.push_back(static_cast<char>(request[6]));
    Append_Pdu_Reply(request.subspan(Mbap_Size), space, out);
    // The length counts the unit identifier and the reply PDU: a two-register read gives 1 + (1 +
    // 1 + 4) = 7. header marks where this reply starts, so replies already in out stay untouched.
    const std::size_t length = out.size() - header - 6;
    out[header + 4] = static_cast<char>(length >> 8 & 0xFF);
    out[header + 5] = static_cast<char>(length & 0xFF);
}

std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (const std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

std::chrono::microseconds Rtu_Silence(std::uint32_t baud, int bits_per_char) {
    if (baud == 0 || baud > 19200)
        return std::chrono::microseconds(1750);
    return std::chrono::microseconds((3500000LL * bits_per_char + baud - 1) / baud);
}

Rtu_Verdict Append_Rtu_Reply(std::span<const std::uint8_t> frame, std::uint8_t device_id,
                             const Register_Space& space, std::string& out) {
    if (frame.size() < Rtu_Min_Frame)
        return Rtu_Verdict::Bad_Crc;
    const std::size_t body = frame.size() - 2;
    // The frame's CRC travels low byte first.
    const unsigned crc = frame[body] | static_cast<unsigned>(frame[body + 1] << 8);
    if (Crc16(frame.first(body)) != crc)
        return Rtu_Verdict::Bad_Crc;
    // A broadcast is recognised only after the CRC matches, and it gets no reply, even for a read.
    if (frame[0] == Rtu_Broadcast)
        return Rtu_Verdict::Broadcast;
    if (frame[0] != device_id)
        return Rtu_Verdict::Other;
    // The reply CRC covers only the bytes this call appends, from start on.
    const std::size_t start = out.size();
    out.push_back(static_cast<char>(device_id));
    Append_Pdu_Reply(frame.subspan(1, body - 1), space, out);
    const std::uint16_t reply_crc =
        Crc16({reinterpret_cast<const std::uint8_t*>(out.data()) + start, out.size() - start});
    out.push_back(static_cast<char>(reply_crc & 0xFF));
    out.push_back(static_cast<char>(reply_crc >> 8));
    return Rtu_Verdict::Answered;
}

} // namespace vantorel::emu
