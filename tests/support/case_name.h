#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel::test {

// The name of a parameterised test case: letters and digits stay, every other
// character becomes '_'. ctest lists the cases by these names, so they stay
// the same from build to build.
inline std::string Case_Name(std::string_view text) {
    std::string name(text);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// For a table of inputs whose cleaned texts could clash ("a:b", "a|b") or be
// empty: the case's place in the table, then its text.
inline std::string Case_Name(std::size_t index, std::string_view text) {
    return std::to_string(index) + "_" + Case_Name(text);
}

} // namespace vantorel::test
