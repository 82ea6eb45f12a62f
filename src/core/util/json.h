#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The text as a JSON string literal, quotes included. The text is UTF-8 and
// passes unchanged except for the characters JSON requires to be escaped.
std::string Json_String(std::string_view text);

} // namespace vantorel
