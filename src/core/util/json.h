#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The text as a JSON string literal, quotes included. UTF-8 passes unchanged
// except for the characters JSON requires to be escaped; a byte that is not
// part of UTF-8 becomes \ufffd, so that the output is always valid.
std::string Json_String(std::string_view text);

} // namespace vantorel
