#pragma once

#include "nmea/field_places.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The emulator's encodings of field values in the data array. The device
// defines its own; these follow the catalogue's type tags and sizes:
// whole numbers as two's complement, floating point as IEEE 754 single,
// characters and strings as ASCII, all most significant byte first before
// the rule's swaps.
namespace vantorel::emu {

enum class Value_Kind {
    Unsigned, // "[decimal]", "[integer]"
    Signed,   // "[decimal +/-]"
    Float,    // "[floating point]"; the untagged numbers of MWD
    Character,
    Text, // several characters, padded with NUL
};

struct Field_Format {
    Value_Kind kind;
    int size; // bytes
};

// The format of a catalogue field from its type tag and size.
Field_Format Format_Of(std::string_view field_text, int dimension);

// A value read back from the data array: a number, or the characters.
using Value = std::variant<double, std::string>;

// The number a field's text (or the part of it) stands for; NaN, which no
// text reads as, when the text is empty or no such number. A plain double,
// as this runs for every value of every sentence.
double Read_Number(std::string_view text, Field_Part part);

// Applies a post-operation code (0..8) to a number; other codes leave it.
double Post_Operate(double number, int post_op);

// Writes the value into out (format.size bytes), then applies the swap flags
// (bit 0: bytes in each 16-bit word, bit 1: 16-bit words in each 32 bits).
// Characters and strings: the text's first bytes, padded with NUL.
void Encode_Number(double number, Field_Format format, std::uint8_t swaps,
                   std::span<std::uint8_t> out);
void Encode_Text(std::string_view text, std::uint8_t swaps, std::span<std::uint8_t> out);

// The value that the bytes stand for: the reverse of Encode.
Value Decode(std::span<const std::uint8_t> bytes, Field_Format format, std::uint8_t swaps);

// A number as shown to people and written as JSON: nine significant digits
// (seven, a float's own precision, when asked), without trailing zeros.
std::string Number_Text(double number, int digits = 9);

} // namespace vantorel::emu
