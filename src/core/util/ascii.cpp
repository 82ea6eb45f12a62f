/*
 * Byte-wise text helpers that treat only ASCII specially, leaving every byte from 0x80 up alone.
 */
#include "util/ascii.h"

#include <algorithm>

namespace vantorel {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Is_Blank(char c) {
    // The cast keeps bytes from 0x80 above 0x20 even where char is signed, so UTF-8 sequences are
    // never trimmed.
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

std::string Upper_Case(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), Upper);
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && Is_Blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && Is_Blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool Same_Text_No_Case(std::string_view a, std::string_view b) {
    // The size test comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

} // namespace vantorel
