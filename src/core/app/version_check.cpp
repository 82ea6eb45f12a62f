/*
 * Compares the built version with the reply of the version service. Both are reduced to a
 * four-digit number by Conv_Version, and only a strictly greater remote number counts as newer.
 */
#include "app/version_check.h"

#include "app/build_constants.h"
#include "app/maker_web.h"
#include "util/ascii.h"

#include <algorithm>

namespace vantorel {

int Conv_Version(std::string_view ver_str) {
    const std::size_t blank = ver_str.find(' ');
    const std::string_view number =
        Trim(blank == std::string_view::npos ? ver_str : ver_str.substr(blank + 1));
    if (number.size() < 5)
        return -1;
    // Decimal digits only: the integer reading would also take "$" and "0x".
    const std::string digits{number[0], number[2], number[3], number[4]};
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stoi(digits);
}

bool Is_Newer_Version(std::string_view reply) {
    const std::string_view trimmed = Trim(reply);
    // A reply of "VER. 0.000", in any letter case, counts as no newer version.
    if (trimmed.empty() || Upper_Case(trimmed) == "VER. 0.000")
        return false;
    const int local = Conv_Version(build::SW_Version);
    const int remote = Conv_Version(trimmed);
    return local != -1 && remote != -1 && remote > local;
}

bool Check_Version(Http_Get& http) {
    return Is_Newer_Version(http.Get(Version_Query_Url()));
}

} // namespace vantorel
