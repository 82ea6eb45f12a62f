#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// One NMEA 0183 sentence split into its address and comma fields, without
// copying: every view points into the line given to Parse_Sentence.
namespace vantorel::emu {

// The standard's limit: 82 characters from the start character to the line
// end, CR LF included.
inline constexpr std::size_t Max_Sentence_Chars = 82;
inline constexpr std::size_t Max_Fields = Max_Sentence_Chars;

enum class Parse_Status { Ok, Bad_Checksum, Too_Long, Malformed };

struct Sentence {
    char start = '$';         // '$' or '!'
    std::string_view address; // "GPGGA", "PJELA"
    bool has_checksum = false;
    std::size_t field_count = 0;
    std::array<std::string_view, Max_Fields> fields{}; // after the address

    // The comma field, or empty when the sentence has fewer fields.
    std::string_view Field(std::size_t index) const {
        return index < field_count ? fields[index] : std::string_view{};
    }
};

// Parses one line: a start character, the address, comma fields and an
// optional "*hh" checksum; a trailing CR and LF are ignored.
Parse_Status Parse_Sentence(std::string_view line, Sentence& out);

// A log line's optional prefix (a timestamp) and the sentence after it: the
// sentence starts at the first "$" or "!". No start character: all prefix.
struct Log_Line {
    std::string_view prefix;
    std::string_view sentence;
};
Log_Line Split_Log_Line(std::string_view line);

} // namespace vantorel::emu
