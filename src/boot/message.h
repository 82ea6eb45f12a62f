#pragma once

#include "boot/protocol.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vantorel::boot {

// One boot protocol datagram. Each message type uses only some of the fields
// (see docs/boot-protocol.md); the others stay zero.
struct Message {
    std::uint8_t version = Protocol_Version;
    Type type = Type::Start;
    bool reply = false;
    std::uint16_t session = 0;
    Status status = Status::Ok;   // replies
    Reason reason = Reason::None; // replies of version 2

    std::uint8_t bank_type = 0;   // Start
    std::uint8_t memory_type = 0; // Start
    std::uint32_t address = 0;    // Start: start address; End: CSS address
    std::uint32_t size = 0;       // Start: file size
    std::uint32_t protection = 0; // Start
    // Start: the whole file's; Data, Read reply: the chunk's; End reply: the
    // device's over the file it received.
    std::uint32_t crc = 0;
    std::uint32_t offset = 0; // Data, Data reply, Read, Read reply: byte offset in the file
    std::uint16_t length = 0; // Read: bytes asked; Start reply: the device's largest chunk
    std::uint16_t window = 0; // Start reply of version 2: chunks the device takes in flight
    std::uint8_t flags = 0;   // End: bit 0 writes the CSS command
    std::uint8_t command = 0; // End: CSS command
    // Data, Read reply: the chunk. Decode points into the datagram, so the
    // datagram must outlive the message.
    std::span<const std::uint8_t> data;
};

inline constexpr std::uint8_t End_Flag_Write_CSS = 0x01;

enum class Decode_Result {
    Ok,
    Foreign,     // too short or without the magic: not a boot protocol datagram
    Bad_Version, // header read (type, reply, session, version), body not
    Malformed,   // unknown type, or a length that does not fit the type
};

// Reads a datagram of a version from Oldest_Version to Protocol_Version, each
// in its own layout. On Ok every field of its type is set; on Bad_Version and
// Malformed the header fields are set.
Decode_Result Decode(std::span<const std::uint8_t> datagram, Message& message);

// The datagram of a message in the layout of its version (replaces out's content).
void Encode(const Message& message, std::vector<std::uint8_t>& out);

} // namespace vantorel::boot
