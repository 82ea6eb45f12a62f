#pragma once

#include "nmea/field_places.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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

// A value after the post operation: a number, or the characters stored.
using Value = std::variant<double, std::string>;

// The value of a field's text, or nothing when the text does not read as the
// field's kind (an empty text included).
std::optional<Value> Read_Value(std::string_view text, Field_Part part, Field_Format format);

// Applies a post-operation code (0..8) to a number; other values pass.
Value Post_Operate(const Value& value, int post_op);

// Writes the value into out (format.size bytes), then applies the swap flags
// (bit 0: bytes in each 16-bit word, bit 1: 16-bit words in each 32 bits).
void Encode(const Value& value, Field_Format format, std::uint8_t swaps,
            std::span<std::uint8_t> out);

// The value that the bytes stand for: the reverse of Encode.
Value Decode(std::span<const std::uint8_t> bytes, Field_Format format, std::uint8_t swaps);

// The value as shown to people and written as JSON: numbers without trailing
// zeros, texts as they stand.
std::string Value_Text(const Value& value);

} // namespace vantorel::emu
