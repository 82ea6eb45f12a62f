#pragma once

// The boot protocol between the updater and a device's boot loader: constants
// shared by both ends. docs/boot-protocol.md describes the messages.

#include <cstddef>
#include <cstdint>

namespace vantorel::boot {

inline constexpr std::uint8_t Magic[2] = {'V', 'B'};
// The version this side speaks, and the oldest one it still reads and answers.
inline constexpr std::uint8_t Protocol_Version = 2;
inline constexpr std::uint8_t Oldest_Version = 1;
// Magic, version, type, session.
inline constexpr std::size_t Header_Size = 6;
// Data bytes of one chunk at most: a chunk and its headers fit one Ethernet
// frame, so no datagram is ever fragmented.
inline constexpr std::size_t Max_Chunk = 1024;
// A device refuses larger files before it sets memory aside for them.
inline constexpr std::uint32_t Max_File_Size = 16u << 20;
// The largest datagram either end sends (a read reply with a full chunk).
inline constexpr std::size_t Max_Datagram = Header_Size + 2 + 4 + 2 + 4 + Max_Chunk;
// Chunks on their way at once that the reference device offers.
inline constexpr std::uint16_t Default_Window = 32;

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

// Why a request was refused (version 2 replies carry it beside the status):
// for a device that could not keep a file (Store_Failed), what was wrong with it.
enum class Reason : std::uint8_t {
    None = 0,
    Protection = 1,   // wrong protection value
    Too_Big = 2,      // the file, or the image in it, is too big
    Bad_Address = 3,  // no memory bank of that type at that address
    Bad_Checksum = 4, // a checksum over the file or the image in it is wrong
    Incomplete = 5,   // bytes missing from the file or the image in it
    Version = 6,      // another protocol version
    Bad_Content = 7,  // the device does not accept what the file holds
};

// The reason a status gives by itself (None for Ok and Store_Failed).
Reason Reason_Of(Status status);

// The status and the reason in words, for messages to the user.
const char* Status_Text(Status status);
const char* Reason_Text(Reason reason);

} // namespace vantorel::boot
