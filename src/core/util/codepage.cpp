/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, with Next_Code_Point as the UTF-8 decoder
 * and Append_Utf8 as the encoder. Code page bytes below 0x80 and from 0xA0 up equal their code
 * points, while bytes 0x80 to 0x9F go through the Cp1252_High table in both directions. Bad input
 * becomes U+FFFD toward UTF-8 and "?" toward the code page.
 */
#include "util/codepage.h"

#include <array>
#include <cstdint>

namespace vantorel {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 marks the unassigned ones.
constexpr std::array<char16_t, 32> Cp1252_High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t Replacement = 0xFFFD;

} // namespace

bool Next_Code_Point(std::string_view s, std::size_t& pos, char32_t& cp) {
    // pos must be below s.size(), since s[pos] is read before any bounds check.
    const auto b0 = static_cast<unsigned char>(s[pos]);
    int len = 0;
    if (b0 < 0x80) {
        cp = b0;
        len = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        cp = b0 & 0x1F;
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        cp = b0 & 0x0F;
        len = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        cp = b0 & 0x07;
        len = 4;
    } else {
        return false;
    }
    // Checked before any continuation byte is read, so a sequence cut off at the end is refused
    // rather than read past the end.
    if (pos + len > s.size())
        return false;
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80)
            return false;
        // Example: C3 A9 gives 0x03 from the lead byte, then (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3F);
    }
    const bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    pos += len;
    return true;
}

void Append_Utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Example: 0xE9 becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool Is_Valid_Utf8(std::string_view bytes) {
    std::size_t pos = 0;
    char32_t cp = 0;
    while (pos < bytes.size()) {
        if (!Next_Code_Point(bytes, pos, cp))
            return false;
    }
    return true;
}

std::string Cp1252_To_Utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F) {
            const char16_t cp = Cp1252_High[b - 0x80];
            // An unassigned byte holds 0 in the table and becomes U+FFFD.
            Append_Utf8(out, cp != 0 ? cp : Replacement);
        } else {
            Append_Utf8(out, b);
        }
    }
    return out;
}

std::string Utf8_To_Cp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t cp = 0;
        // Only one byte is skipped, so a malformed sequence costs one "?" per byte.
        if (!Next_Code_Point(text, pos, cp)) {
            out += '?';
            ++pos;
            continue;
        }
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        char mapped = '?';
        // A code point found in the table maps to 0x80 plus its position; one not found stays "?".
        for (std::size_t i = 0; i < Cp1252_High.size(); ++i) {
            if (Cp1252_High[i] != 0 && Cp1252_High[i] == cp)
                mapped = static_cast<char>(0x80 + i);
        }
        out += mapped;
    }
    return out;
}

std::string Utf16_To_Utf8(std::string_view bytes, bool big_endian) {
    std::string out;
    out.reserve(bytes.size());
    // Integer division drops an odd last byte.
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) -> char16_t {
        const auto a = static_cast<unsigned char>(bytes[2 * i]);
        const auto b = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(big_endian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char16_t low = unit(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                Append_Utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // A high surrogate without a low follower, or a lone low one, becomes U+FFFD; the follower
        // is then read as a unit of its own.
        Append_Utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? Replacement : char32_t(u));
    }
    return out;
}

} // namespace vantorel
