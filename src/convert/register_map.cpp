/*
 * Builds and reads Modbus TCP frames for reading holding registers. A request carries the 7-byte
 * header, then function 3 to unit 1 with the first register and count. Parse_Read_Reply looks only
 * at the frame at the front of the received bytes. It reports Incomplete until the whole frame has
 * arrived, so the caller can wait for more bytes, then checks the header and byte count before
 * unpacking the big-endian registers.
 */
#include "convert/register_map.h"

namespace vantorel::emu {

namespace {

constexpr std::size_t Header_Size = 7; // transaction, protocol, length, unit
constexpr std::uint8_t Read_Holding = 3;

std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

void Put_Word(std::vector<std::uint8_t>& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

} // namespace

std::vector<std::uint8_t> Read_Registers_Request(std::uint16_t transaction, std::uint16_t first,
                                                 std::uint16_t count) {
    std::vector<std::uint8_t> frame;
    Put_Word(frame, transaction);
    Put_Word(frame, 0); // protocol
    // The length field counts the unit, the function and the two words that follow it, so a
    // request is 12 bytes in all.
    Put_Word(frame, 6); // unit, function, first, count
    frame.push_back(1);
    frame.push_back(Read_Holding);
    Put_Word(frame, first);
    Put_Word(frame, count);
    return frame;
}

Read_Reply Parse_Read_Reply(std::span<const std::uint8_t> bytes) {
    Read_Reply reply;
    if (bytes.size() < Header_Size)
        return reply;
    // The length covers the unit byte and the PDU, so the whole frame is 6 + length bytes.
    const std::size_t length = Word(bytes, 4); // unit and PDU
    // The minimum of 3 covers unit, function and one more byte, which ensures that byte 8 exists
    // once the frame is complete.
    if (Word(bytes, 2) != 0 || length < 3 || length > 254) {
        reply.status = Read_Reply::Status::Malformed;
        return reply;
    }
    if (bytes.size() < 6 + length)
        return reply;
    reply.frame_size = 6 + length;
    reply.transaction = Word(bytes, 0);
    const std::uint8_t function = bytes[7];
    // An exception reply sets the high bit of the function code and carries its exception code in
    // byte 8.
    if (function == (Read_Holding | 0x80)) {
        reply.status = Read_Reply::Status::Exception;
        reply.exception = bytes[8];
        return reply;
    }
    const std::size_t count = bytes[8];
    // A valid reply has length = unit + function + byte count + data = 3 + count. Two registers
    // give a count of 4, a length of 7 and a 13-byte frame.
    if (function != Read_Holding || count % 2 != 0 || length != 3 + count) {
        reply.status = Read_Reply::Status::Malformed;
        return reply;
    }
    for (std::size_t i = 0; i < count / 2; ++i)
        reply.registers.push_back(Word(bytes, 9 + 2 * i));
    reply.status = Read_Reply::Status::Registers;
    return reply;
}

} // namespace vantorel::emu
