/*
 * Splits one NMEA line into its start character, address and comma-separated fields, and checks an
 * optional checksum. Split_Log_Line separates any text in front of a sentence from the sentence
 * itself. Fields are string_views into the caller's line.
 */
#include "convert/nmea_sentence.h"

namespace vantorel::emu {
namespace {

int Hex_Digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool Address_Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

Parse_Status Parse_Sentence(std::string_view line, Sentence& out) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // Trailing CR and LF are dropped, and 2 is added back for them. So a line of
    // Max_Sentence_Chars - 1 characters is too long.
    if (line.size() + 2 > Max_Sentence_Chars)
        return Parse_Status::Too_Long;
    if (line.empty() || (line[0] != '$' && line[0] != '!'))
        return Parse_Status::Malformed;
    out.start = line[0];
    std::string_view body = line.substr(1);
    out.has_checksum = false;
    const auto star = body.find('*');
    if (star != std::string_view::npos) {
        // The checksum must be exactly two hexadecimal digits that end the line, so "$GPGLL*5" is
        // malformed.
        if (body.size() != star + 3)
            return Parse_Status::Malformed;
        const int hi = Hex_Digit(body[star + 1]);
        const int lo = Hex_Digit(body[star + 2]);
        if (hi < 0 || lo < 0)
            return Parse_Status::Malformed;
        body = body.substr(0, star);
        // XOR of every byte between the start character and the star. Body "AB" gives 0x41 ^ 0x42
        // = 0x03, so "*03" matches.
        unsigned sum = 0;
        for (char c : body)
            sum ^= static_cast<unsigned char>(c);
        out.has_checksum = true;
        if (sum != static_cast<unsigned>(hi * 16 + lo))
            return Parse_Status::Bad_Checksum;
    }
    // This runs after the checksum test, so a wrong checksum is reported first even when the body
    // has control characters.
    for (char c : body)
        if (c < 0x20 || c > 0x7E || c == '$' || c == '!' || c == '*')
            return Parse_Status::Malformed;

    const auto comma = body.find(',');
    out.address = body.substr(0, comma);
    // The address is the text before the first comma, at least two upper-case letters or digits,
    // so "$G,1" is malformed.
    if (out.address.size() < 2)
        return Parse_Status::Malformed;
    for (char c : out.address)
        if (!Address_Char(c))
            return Parse_Status::Malformed;

    out.field_count = 0;
    // With no comma, field_count stays 0.
    if (comma == std::string_view::npos)
        return Parse_Status::Ok;
    std::string_view rest = body.substr(comma + 1);
    for (;;) {
        const auto next = rest.find(',');
        out.fields[out.field_count++] = rest.substr(0, next);
        if (next == std::string_view::npos)
            break;
        // A trailing comma leaves a final empty field, so "$GPXXX,1," has the fields "1" and "".
        rest.remove_prefix(next + 1);
    }
    return Parse_Status::Ok;
}

Log_Line Split_Log_Line(std::string_view line) {
    const auto start = line.find_first_of("$!");
    // A line with neither "$" nor "!" is all prefix, with an empty sentence.
    if (start == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, start), line.substr(start)};
}

} // namespace vantorel::emu
