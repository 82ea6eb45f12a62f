#pragma once

#include <cstdint>
#include <span>

namespace vantorel::boot {

// CRC-32 as in Ethernet, zip and PNG (reflected polynomial 0xEDB88320, initial
// value and final XOR 0xFFFFFFFF). "123456789" gives 0xCBF43926.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// Continues a CRC over more bytes: Crc32_Update(Crc32(a), b) == Crc32(a + b).
std::uint32_t Crc32_Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

} // namespace vantorel::boot
