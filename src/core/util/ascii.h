#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// Upper-cases the ASCII letters a to z only; every other byte stays as it is,
// so UTF-8 sequences (the degree sign, for example) pass unchanged.
std::string Upper_Case(std::string_view text);

// Removes blanks and control characters (every byte up to 0x20) at both ends.
std::string_view Trim(std::string_view text);

// Equal when the ASCII letters are folded to capitals.
bool Same_Text_No_Case(std::string_view a, std::string_view b);

} // namespace vantorel
