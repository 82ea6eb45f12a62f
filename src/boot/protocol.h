#pragma once

// The boot protocol between the updater and a device's boot loader: constants
// shared by both ends. docs/boot-protocol.md describes the messages.

#include <cstddef>
#include <cstdint>

namespace vantorel::boot {

inline constexpr std::uint8_t Magic[2] = {'V', 'B'};
inline constexpr std::uint8_t Protocol_Version = 1;
// Magic, version, type, session.
inline constexpr std::size_t Header_Size = 6;
// Data bytes of one chunk at most: a chunk and its headers fit one Ethernet
// frame, so no datagram is ever fragmented.
inline constexpr std::size_t Max_Chunk = 1024;
// A device refuses larger files before it sets memory aside for them.
inline constexpr std::uint32_t Max_File_Size = 16u << 20;
// The largest datagram either end sends (a read reply with a full chunk).
inline constexpr std::size_t Max_Datagram = Header_Size + 1 + 4 + 2 + 4 + Max_Chunk;

enum class Type : std::uint8_t { Start = 1, Data = 2, End = 3, Read = 4, Run = 5 };
// Set in the type byte of every reply.
inline constexpr std::uint8_t Reply_Flag = 0x80;

// The status byte of a reply: Ok, or why the device refused the request.
enum class Status : std::uint8_t {
    Ok = 0,
    Bad_Chunk_Crc = 1,       // a chunk's data does not match its CRC-32
    Too_Big = 2,             // the file does not fit the memory bank
    Wrong_Protection = 3,    // the protection value is not the device's
    No_Session = 4,          // no session was started, or another one since
    Bad_Range = 5,           // offset and length outside the file
    Bad_File_Crc = 6,        // the whole file does not match its CRC-32
    Incomplete = 7,          // end of session before every chunk arrived
    Bad_Message = 8,         // unknown type or wrong length
    Unsupported_Version = 9, // the device speaks another protocol version
    Store_Failed = 10,       // the device could not keep the file
    Bad_Address = 11,        // no memory bank of that type at that address
};

// The status in words, for messages to the user.
const char* Status_Text(Status status);

} // namespace vantorel::boot
