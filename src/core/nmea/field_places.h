#pragma once

#include <cstdint>
#include <string_view>

// Where each catalogue field sits in the sentence text. The catalogue's fields
// are finer than the comma fields: a time gives hours, minutes, seconds and
// fraction, a coordinate degrees and minutes, a date day, month and year.
namespace vantorel {

// Which part of the comma field's text the value is.
enum class Field_Part : std::uint8_t {
    Whole,
    Hours,    // hhmmss.ss
    Minutes,  // hhmmss.ss
    Seconds,  // hhmmss.ss
    Fraction, // hhmmss.ss: the digits after the point as a whole number
    Degrees,  // (d)ddmm.mm
    Angle_Minutes,
    Day,   // ddmmyy
    Month, // ddmmyy
    Year,  // ddmmyy, as a four-digit year
    Hex,   // the whole field read as a hexadecimal number
};

// What the rule's instance index selects.
enum class Field_Instance : std::uint8_t {
    None,      // the index is not used
    Group,     // the n-th repeated group of the sentence (1-based; 0 is the first)
    Satellite, // GSV: the n-th satellite in view, four to a sentence across the group
    Fragment,  // only the sentence whose sentence number (comma field 1) is n; 0 any
    Signal_Id, // GSV: the optional last field after the satellite blocks
};

struct Field_Place {
    std::uint8_t comma; // 0-based comma field after the address
    Field_Part part;
    Field_Instance instance;
    std::uint8_t stride; // comma fields per repeated group (Group, Satellite)
};

// The place of a field of a supported sentence; nullptr when the sentence
// number or field index is outside the catalogue.
const Field_Place* Place_Of_Field(int sentence, int field_index);

} // namespace vantorel
