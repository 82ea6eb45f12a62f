/*
 * Turns one NMEA text line into a Sentence in a single pass over its characters. The same pass
 * checks each character against the Classes table, folds the bytes into the XOR checksum and cuts
 * the fields at each comma. Every view written into the Sentence points into the caller's line, so
 * that line must outlive the Sentence. Split_Log_Line only separates a prefix from the sentence
 * text; it does not parse or check the sentence.
 */
#include "convert/nmea_sentence.h"

#include <cstdint>

namespace vantorel::emu {
namespace {

// Returns -1 for any character that is not a hex digit so the caller can reject it; digits of
// either case are accepted.
int Hex_Digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// What a character of a sentence body is, by its code.
enum Char_Class : std::uint8_t { Plain, Comma, Star, Bad };

// Built at compile time and indexed by the unsigned byte. Control characters, bytes above 0x7E,
// and any '$' or '!' after the start are Bad. Only comma and star end a run of Plain characters.
constexpr std::array<std::uint8_t, 256> Classes = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = c < 0x20 || c > 0x7E || c == '$' || c == '!' ? Bad : Plain;
    t[','] = Comma;
    t['*'] = Star;
    return t;
}();

bool Address_Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

Parse_Status Parse_Sentence(std::string_view line, Sentence& out) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // The limit counts the CR LF that was just stripped. An 80-character line gives 82 and passes;
    // an 81-character line gives 83 and is Too_Long.
    if (line.size() + 2 > Max_Sentence_Chars)
        return Parse_Status::Too_Long;
    if (line.empty() || (line[0] != '$' && line[0] != '!'))
        return Parse_Status::Malformed;
    out.start = line[0];
    // One pass: the checksum, the characters and the commas.
    const char* const body = line.data() + 1;
    const std::size_t size = line.size() - 1;
    unsigned sum = 0;
    // Stays at size when there is no star, which is how has_checksum is decided after the loop.
    std::size_t end = size; // of the fields, at "*" when there is one
    std::size_t count = 0;
    std::size_t field_start = 0;
    bool in_address = true;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(body[i]);
        // Every character is folded into the sum before it is classified. For a star, the next
        // step folds it in again, which cancels it out, so only the characters before the star
        // count. For the body "AB" the sum is 0x41 ^ 0x42 = 0x03, so "*03" matches.
        sum ^= c;
        const std::uint8_t kind = Classes[c];
        if (kind == Plain)
            continue;
        if (kind == Star) {
            sum ^= c;
            end = i;
            break;
        }
        if (kind == Bad)
            return Parse_Status::Malformed;
        // The first comma closes the address, and each later comma closes a field. The body has at
        // most 79 characters, so count never reaches Max_Fields.
        if (in_address)
            out.address = std::string_view(body, i);
        else
            out.fields[count++] = std::string_view(body + field_start, i - field_start);
        in_address = false;
        field_start = i + 1;
    }
    out.has_checksum = end != size;
    if (out.has_checksum) {
        // The star must be followed by exactly two hex digits and nothing else.
        if (size != end + 3)
            return Parse_Status::Malformed;
        const int hi = Hex_Digit(body[end + 1]);
        const int lo = Hex_Digit(body[end + 2]);
        if (hi < 0 || lo < 0)
            return Parse_Status::Malformed;
        if (sum != static_cast<unsigned>(hi * 16 + lo))
            return Parse_Status::Bad_Checksum;
    }
    // Closes the text after the last comma, or the whole body when there is no comma. "$GPGGA"
    // gives no fields, while "$GPGGA," gives one empty field.
    if (in_address)
        out.address = std::string_view(body, end);
    else
        out.fields[count++] = std::string_view(body + field_start, end - field_start);
    out.field_count = count;
    if (out.address.size() < 2)
        return Parse_Status::Malformed;
    for (char c : out.address)
        if (!Address_Char(c))
            return Parse_Status::Malformed;
    return Parse_Status::Ok;
}

// The prefix keeps everything before the first '$' or '!', spaces included.
Log_Line Split_Log_Line(std::string_view line) {
    const auto start = line.find_first_of("$!");
    if (start == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, start), line.substr(start)};
}

} // namespace vantorel::emu
