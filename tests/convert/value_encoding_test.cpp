/*
 * Checks the encoding of a single field value. Format_Of must derive a kind and size from a
 * field's type tag. Read_Number must pull one part out of NMEA text, or give NaN. Post_Operate
 * must scale by a code. Encode_Number and Encode_Text must write most significant byte first and
 * apply the swap flags, and Decode must invert that encoding. Number_Text must print numbers
 * without spare digits.
 */
#include "convert/value_encoding.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace vantorel::emu {
namespace {

// The buffer is exactly the format's width, so Encode_Number fills the whole field.
std::vector<std::uint8_t> Bytes(double v, Field_Format f, std::uint8_t swaps = 0) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(f.size));
    Encode_Number(v, f, swaps, out);
    return out;
}

// The kind comes from the bracketed tag. Where there is no tag, a ", Number" suffix gives Float
// and a ", Unit" suffix gives Character. The size the caller passes is kept unchanged.
TEST(ValueEncoding, FormatsFromTheTypeTags) {
    struct Case {
        const char* text;
        int size;
        Value_Kind kind;
    } const cases[] = {
        {"hour [decimal]", 1, Value_Kind::Unsigned},
        {"local zone hours [decimal +/-]", 1, Value_Kind::Signed},
        {"Timestamp, seconds [integer]", 4, Value_Kind::Unsigned},
        {"PDOP [floating point]", 4, Value_Kind::Float},
        {"Status [character]", 1, Value_Kind::Character},
        {"AIS Channel [char]", 1, Value_Kind::Character},
        {"Encapsulated ITU-R M.1371 radio message [char]", 62, Value_Kind::Text},
        {"Local datum code [string of 3 characters]", 3, Value_Kind::Text},
        {"Transducer ID [character string] (20 characters)", 20, Value_Kind::Text},
        {"Wind speed, knots, Number", 4, Value_Kind::Float},
        {"Wind speed, knots, Unit", 1, Value_Kind::Character},
    };
    for (const auto& c : cases) {
        const auto f = Format_Of(c.text, c.size);
        EXPECT_EQ(f.kind, c.kind) << c.text;
        EXPECT_EQ(f.size, c.size) << c.text;
    }
}

// Time text is hhmmss.ff, so "123519.25" gives 12, 35, 19 and 25. Two-digit years 94 and 25 become
// 1994 and 2025. "01131.500" gives 11 degrees and 31.5 minutes.
TEST(ValueEncoding, ReadsTheParts) {
    struct Case {
        const char* text;
        Field_Part part;
        double value;
    } const cases[] = {
        {"123519.25", Field_Part::Hours, 12},   {"123519.25", Field_Part::Minutes, 35},
        {"123519.25", Field_Part::Seconds, 19}, {"123519.25", Field_Part::Fraction, 25},
        {"123519", Field_Part::Fraction, 0},    {"4807.038", Field_Part::Degrees, 48},
        {"01131.500", Field_Part::Degrees, 11}, {"01131.500", Field_Part::Angle_Minutes, 31.5},
        {"230394", Field_Part::Day, 23},        {"230394", Field_Part::Month, 3},
        {"230394", Field_Part::Year, 1994},     {"120125", Field_Part::Year, 2025},
        {"-12.5", Field_Part::Whole, -12.5},    {"+3", Field_Part::Whole, 3},
        {"ff01", Field_Part::Hex, 0xFF01},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Read_Number(c.text, c.part), c.value) << c.text;
    }
    // Malformed text, including exponents, nan and inf, gives NaN rather than 0.
    for (const char* bad : {"", "12a", "1e5", "nan", "inf", "-", "1.2.3"})
        EXPECT_TRUE(std::isnan(Read_Number(bad, Field_Part::Whole))) << bad;
    EXPECT_TRUE(std::isnan(Read_Number("1235", Field_Part::Hours)));
    EXPECT_TRUE(std::isnan(Read_Number("12x519", Field_Part::Minutes)));
    EXPECT_TRUE(std::isnan(Read_Number("xyz", Field_Part::Hex)));
}

TEST(ValueEncoding, PostOperations) {
    EXPECT_DOUBLE_EQ(Post_Operate(1234.0, 0), 1234);
    EXPECT_DOUBLE_EQ(Post_Operate(1234.0, 2), 12.34);
    EXPECT_DOUBLE_EQ(Post_Operate(1234.0, 4), 0.1234);
    EXPECT_DOUBLE_EQ(Post_Operate(12.5, 5), 125);
    EXPECT_DOUBLE_EQ(Post_Operate(12.5, 8), 125000);
    EXPECT_DOUBLE_EQ(Post_Operate(12.5, 9), 12.5); // unknown code
}

// Swap 1 swaps the bytes within each 16-bit word, swap 2 swaps the words, and swap 3 does both. So
// 0x12345678 becomes 34 12 78 56, 56 78 12 34, and 78 56 34 12.
TEST(ValueEncoding, BytesMostSignificantFirstThenSwaps) {
    using B = std::vector<std::uint8_t>;
    const Field_Format u2{Value_Kind::Unsigned, 2}, u4{Value_Kind::Unsigned, 4},
        s1{Value_Kind::Signed, 1}, f4{Value_Kind::Float, 4};
    EXPECT_EQ(Bytes(0x1234 * 1.0, u2), (B{0x12, 0x34}));
    EXPECT_EQ(Bytes(0x1234 * 1.0, u2, 1), (B{0x34, 0x12}));
    EXPECT_EQ(Bytes(0x12345678 * 1.0, u4), (B{0x12, 0x34, 0x56, 0x78}));
    EXPECT_EQ(Bytes(0x12345678 * 1.0, u4, 1), (B{0x34, 0x12, 0x78, 0x56}));
    EXPECT_EQ(Bytes(0x12345678 * 1.0, u4, 2), (B{0x56, 0x78, 0x12, 0x34}));
    EXPECT_EQ(Bytes(0x12345678 * 1.0, u4, 3), (B{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(Bytes(1.0, f4), (B{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Bytes(-2.0, s1), (B{0xFE}));
    // Values beyond the width are held at its limit rather than wrapped: 70000 in two unsigned
    // bytes gives 0xFFFF.
    EXPECT_EQ(Bytes(2.5, u2), (B{0x00, 0x03}));     // rounded half away from zero
    EXPECT_EQ(Bytes(70000.0, u2), (B{0xFF, 0xFF})); // held within the width
    EXPECT_EQ(Bytes(-70000.0, u2), (B{0x80, 0x00}));
    // Widths beyond a 64-bit integer: held below 2^63, sign bytes in front.
    EXPECT_EQ(Bytes(1e30, {Value_Kind::Unsigned, 8}),
              (B{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC, 0x00}));
    // Widths wider than 64 bits are filled in front with sign bytes: -2 in ten signed bytes is
    // nine 0xFF bytes and then 0xFE.
    EXPECT_EQ(Bytes(-2.0, {Value_Kind::Signed, 10}),
              (B{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
    // The same three-byte buffer is reused, so the second call must clear the old 'C'. Longer text
    // is cut off and shorter text is padded with zero bytes.
    std::vector<std::uint8_t> text(3);
    Encode_Text("ABCD", 0, text);
    EXPECT_EQ(text, (B{'A', 'B', 'C'}));
    Encode_Text("AB", 0, text);
    EXPECT_EQ(text, (B{'A', 'B', 0}));
}

// Every format is tried with all four swap settings. Integers come back rounded, so 100.5 returns
// as 101, while the float keeps 100.5 exactly.
TEST(ValueEncoding, DecodeUndoesEncode) {
    const Field_Format formats[] = {{Value_Kind::Unsigned, 1},
                                    {Value_Kind::Unsigned, 2},
                                    {Value_Kind::Unsigned, 4},
                                    {Value_Kind::Signed, 1},
                                    {Value_Kind::Float, 4}};
    for (const auto& f : formats)
        for (std::uint8_t swaps = 0; swaps < 4; ++swaps) {
            const double v = f.kind == Value_Kind::Signed ? -7 : 100.5;
            std::vector<std::uint8_t> b(static_cast<std::size_t>(f.size));
            Encode_Number(v, f, swaps, b);
            const double expected = f.kind == Value_Kind::Float ? 100.5 : std::round(v);
            EXPECT_DOUBLE_EQ(std::get<double>(Decode(b, f, swaps)), expected);
        }
    std::vector<std::uint8_t> t(20);
    Encode_Text("PITCH", 1, t);
    EXPECT_EQ(std::get<std::string>(Decode(t, {Value_Kind::Text, 20}, 1)), "PITCH");
}

// A float widened to double prints 5.30000019; asking for 7 digits gives back 5.3.
TEST(ValueEncoding, NumberText) {
    EXPECT_EQ(Number_Text(12.0), "12");
    EXPECT_EQ(Number_Text(0.1), "0.1");
    EXPECT_EQ(Number_Text(-3.25), "-3.25");
    EXPECT_EQ(Number_Text(static_cast<float>(5.3)), "5.30000019");
    EXPECT_EQ(Number_Text(static_cast<float>(5.3), 7), "5.3");
}

} // namespace
} // namespace vantorel::emu
