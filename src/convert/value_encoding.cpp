/*
 * Turns the text of an NMEA field, or one part of it such as the hours or the degrees, into a
 * number. It scales that number by a rule's post-operation and writes it as bytes into a slot of
 * the data array; Decode reads such bytes back. A value goes through Read_Number, then
 * Post_Operate, then Encode_Number or Encode_Text. NaN marks a text that reads as no number.
 */
#include "convert/value_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vantorel::emu {
namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// NaN compares unequal to everything, itself included, so callers must test it with std::isnan.
constexpr double None = std::numeric_limits<double>::quiet_NaN();

double Number(std::string_view text) {
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    // Most fields are a few digits with a point: their digits as a whole
    // number and a power of ten are both exact, so one division rounds right.
    static constexpr double Powers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // One sign may follow an optional '+', so "+-5" reads as -5. For "12.34", digits is 1234,
    // count 4 and decimals 2, giving 1234 / 1e2 = 12.34. "5." gives 5, while "." and "-" have no
    // digits and read as NaN.
    const bool negative = !text.empty() && text[0] == '-';
    std::uint64_t digits = 0;
    int count = 0;
    int decimals = -1;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + static_cast<unsigned>(c - '0');
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return None;
        }
    }
    if (count == 0)
        return None;
    // Up to 15 digits stay below 2^53, so the integer is exact in a double. Decimals never exceeds
    // count, so the Powers index stays within 0..15; longer texts go through from_chars instead.
    if (count <= 15) {
        const double v = static_cast<double>(digits) / Powers[decimals < 0 ? 0 : decimals];
        return negative ? -v : v;
    }
    double v = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(v))
        return None;
    return v;
}

// Empty text or any non-digit, a sign or point included, reads as NaN.
double Digits(std::string_view text) {
    if (text.empty())
        return None;
    double v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return None;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Two digits of a hhmmss or ddmmyy field, whose whole part has six digits at
// least.
double Pair(std::string_view text, std::size_t at) {
    // A point within the first six characters means a short whole part, so "1235.5" is refused.
    // For "123519.00" at 2, Digits("35") gives 35.
    if (text.size() < 6)
        return None;
    for (std::size_t i = 0; i < 6; ++i)
        if (text[i] == '.')
            return None;
    return Digits(text.substr(at, 2));
}

double Number_Part(std::string_view text, Field_Part part) {
    switch (part) {
    case Field_Part::Whole:
        return Number(text);
    case Field_Part::Hours:
    case Field_Part::Day:
        return Pair(text, 0);
    case Field_Part::Minutes:
    case Field_Part::Month:
        return Pair(text, 2);
    case Field_Part::Seconds:
        return Pair(text, 4);
    case Field_Part::Year: {
        // A NaN pair stays NaN after the addition. For the date "230394", yy 94 becomes 1994,
        // while "050105" gives 5 and so 2005.
        const double yy = Pair(text, 4);
        return yy + (yy < 80 ? 2000 : 1900);
    }
    case Field_Part::Fraction: {
        // The fraction's digits are returned as a whole number, not scaled: "123519.25" gives 25
        // and "123519.5" gives 5. A missing or empty fraction gives 0.
        if (std::isnan(Pair(text, 0)))
            return None;
        const auto point = text.find('.');
        if (point == std::string_view::npos || point + 1 == text.size())
            return 0.0;
        return Digits(text.substr(point + 1));
    }
    case Field_Part::Degrees:
    case Field_Part::Angle_Minutes: {
        const double v = Number(text);
        // The text is read as ddmm.mmmm: "4807.038" gives degrees 48 and minutes 7.038.
        const double degrees = std::trunc(v / 100);
        return part == Field_Part::Degrees ? degrees : v - degrees * 100;
    }
    case Field_Part::Hex: {
        std::uint32_t v = 0;
        const auto* end = text.data() + text.size();
        // Parsed into 32 bits, so a value too large for them sets ec and reads as NaN, as do empty
        // text and trailing characters.
        const auto [ptr, ec] = std::from_chars(text.data(), end, v, 16);
        if (text.empty() || ec != std::errc() || ptr != end)
            return None;
        return static_cast<double>(v);
    }
    }
    return None;
}

// The signed low and unsigned high limit of a whole number of n bytes. The
// value passes through a signed 64-bit integer, so eight bytes stop below
// 2^63 (the largest double under it).
constexpr auto Whole_Limits = [] {
    std::array<std::pair<double, double>, 9> limits{};
    // Index 0 stays {0, 0}. For n = 2 the limits are {-32768, 65535}, so one range admits both a
    // signed and an unsigned field of that width.
    for (int n = 1; n < 8; ++n)
        limits[n] = {-static_cast<double>(std::uint64_t{1} << (8 * n - 1)),
                     static_cast<double>((std::uint64_t{1} << (8 * n)) - 1)};
    limits[8] = {-0x1p63, 0x1p63 - 1024};
    return limits;
}();

void Swap(std::span<std::uint8_t> bytes, std::uint8_t swaps) {
    // An odd last byte has no partner and stays. With both bits set, A B C D becomes B A D C and
    // then D C B A.
    if (swaps & 1)
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    if (swaps & 2)
        for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
            std::swap(bytes[i], bytes[i + 2]);
            std::swap(bytes[i + 1], bytes[i + 3]);
        }
}

} // namespace

Field_Format Format_Of(std::string_view field_text, int dimension) {
    if (Contains(field_text, "[floating point]"))
        return {Value_Kind::Float, dimension};
    if (Contains(field_text, "[decimal +/-]"))
        return {Value_Kind::Signed, dimension};
    if (Contains(field_text, "[decimal]") || Contains(field_text, "[integer]"))
        return {Value_Kind::Unsigned, dimension};
    if (Contains(field_text, "[char") || Contains(field_text, "[string"))
        return {dimension == 1 ? Value_Kind::Character : Value_Kind::Text, dimension};
    // Untagged fields: numbers take four bytes, unit letters one.
    return {dimension == 4 ? Value_Kind::Float : Value_Kind::Character, dimension};
}

double Read_Number(std::string_view text, Field_Part part) {
    return text.empty() ? None : Number_Part(text, part);
}

double Post_Operate(double v, int post_op) {
    // Codes 1..4 divide by 10 to 10000 and codes 5..8 multiply: code 2 turns 1234 into 12.34, and
    // code 6 turns 3 into 300.
    if (post_op < 1 || post_op > 8)
        return v;
    static constexpr std::array<double, 4> Scale = {10, 100, 1000, 10000};
    return post_op <= 4 ? v / Scale[post_op - 1] : v * Scale[post_op - 5];
}

void Encode_Text(std::string_view text, std::uint8_t swaps, std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), 0);
    std::memcpy(out.data(), text.data(), std::min(text.size(), out.size()));
    Swap(out, swaps);
}

void Encode_Number(double number, Field_Format format, std::uint8_t swaps,
                   std::span<std::uint8_t> out) {
    std::fill(out.begin(), out.end(), 0);
    if (format.kind == Value_Kind::Float) {
        const auto f = static_cast<float>(number);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        // The float's bits go most significant first into the first four bytes. Wider outputs keep
        // zeros after them; narrower ones get only its high bytes.
        for (std::size_t i = 0; i < out.size() && i < 4; ++i)
            out[i] = static_cast<std::uint8_t>(bits >> (8 * (3 - i)));
    } else {
        // Rounded, then held within what the width can carry signed or not;
        // the low-order bytes of the two's complement are stored.
        const auto& [low, high] = Whole_Limits[std::min<std::size_t>(out.size(), 8)];
        // For a two-byte field, -1.6 rounds to -2, and the low bytes of its two's complement are
        // FF FE. 70000 clamps to 65535, giving FF FF.
        const double v = std::clamp(std::round(number), low, high);
        const auto whole = static_cast<std::uint64_t>(static_cast<std::int64_t>(v));
        const std::uint8_t sign = v < 0 ? 0xFF : 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const std::size_t shift = 8 * (out.size() - 1 - i);
            // Bytes beyond the low eight of a wider field would need a shift of 64 or more, which
            // is undefined, so they take the sign fill instead.
            out[i] = shift < 64 ? static_cast<std::uint8_t>(whole >> shift) : sign;
        }
    }
    Swap(out, swaps);
}

Value Decode(std::span<const std::uint8_t> bytes, Field_Format format, std::uint8_t swaps) {
    // Swaps work on a local copy of at most 64 bytes, leaving the caller's bytes as they are.
    std::array<std::uint8_t, 64> buf{};
    const std::size_t n = std::min(bytes.size(), buf.size());
    std::copy_n(bytes.begin(), n, buf.begin());
    const std::span<std::uint8_t> b(buf.data(), n);
    // Both swaps undo themselves when applied in the reverse order.
    Swap(b, swaps & 2);
    Swap(b, swaps & 1);
    if (format.kind == Value_Kind::Character || format.kind == Value_Kind::Text) {
        std::string text(reinterpret_cast<const char*>(b.data()), n);
        text.resize(std::strlen(text.c_str()));
        return text;
    }
    std::uint64_t whole = 0;
    for (std::size_t i = 0; i < n; ++i)
        whole = (whole << 8) | b[i];
    if (format.kind == Value_Kind::Float) {
        // The float is the low 32 bits of the assembled number, that is, the last four bytes read.
        const auto bits = static_cast<std::uint32_t>(whole);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return static_cast<double>(f);
    }
    // Sign extension for widths below eight: the two bytes FF FE give 65534 - 65536 = -2.
    if (format.kind == Value_Kind::Signed && n > 0 && n < 8 && (whole >> (8 * n - 1)) & 1)
        return static_cast<double>(static_cast<std::int64_t>(whole) -
                                   static_cast<std::int64_t>(std::uint64_t{1} << (8 * n)));
    return static_cast<double>(whole);
}

std::string Number_Text(double number, int digits) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*g", digits, number);
    return buf;
}

} // namespace vantorel::emu
