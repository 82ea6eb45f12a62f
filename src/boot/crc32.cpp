/*
 * Computes the standard reflected CRC-32 by slicing by eight. Tables built at compile time let the
 * main loop fold eight input bytes per step, and a byte-at-a-time loop finishes the last zero to
 * seven bytes. Crc32 is Crc32_Update started from zero.
 */
#include "boot/crc32.h"

#include <array>

namespace vantorel::boot {

namespace {

// Eight tables, so that the loop takes eight bytes a step: a whole firmware
// image is checked several times per transfer.
using Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Tables Make_Tables() {
    Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    // Row k gives the effect of a byte followed by k zero bytes, built from row k-1 by shifting
    // one more byte through row 0.
    for (std::size_t i = 0; i < 256; ++i)
        for (std::size_t k = 1; k < 8; ++k)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr Tables Table = Make_Tables();

} // namespace

std::uint32_t Crc32_Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) {
    // Inverting on entry and on exit lets a returned CRC be passed straight back in, and a start
    // of 0 puts 0xFFFFFFFF in the register.
    std::uint32_t c = ~crc;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (; n >= 8; p += 8, n -= 8) {
        const std::uint32_t lo =
            c ^ (static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                 static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        c = Table[7][lo & 0xFF] ^ Table[6][(lo >> 8) & 0xFF] ^ Table[5][(lo >> 16) & 0xFF] ^
            Table[4][lo >> 24] ^ Table[3][p[4]] ^ Table[2][p[5]] ^ Table[1][p[6]] ^ Table[0][p[7]];
    }
    for (; n > 0; ++p, --n)
        c = Table[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return ~c;
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    return Crc32_Update(0, bytes);
}

} // namespace vantorel::boot
