#pragma once

#include <string>
#include <string_view>

namespace vantorel {

bool Is_Valid_Utf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8. The five unassigned bytes map to U+FFFD.
std::string Cp1252_To_Utf8(std::string_view bytes);

// UTF-8 to Windows-1252; a character the code page cannot hold becomes "?".
std::string Utf8_To_Cp1252(std::string_view text);

// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD and an odd
// last byte is dropped.
std::string Utf16_To_Utf8(std::string_view bytes, bool big_endian);

// Decodes the UTF-8 sequence at pos into cp and moves pos past it; false,
// with pos unchanged, on a malformed sequence.
bool Next_Code_Point(std::string_view s, std::size_t& pos, char32_t& cp);

// Appends the UTF-8 form of one code point.
void Append_Utf8(std::string& out, char32_t cp);

} // namespace vantorel
