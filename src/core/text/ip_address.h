#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// Cuts an IPv4 address text at its first three dots, trimming each part.
// True when the four parts read as integers from 0 to 255. The parts are
// handed back as cut, also when the result is false (then possibly partial).
bool Split_IP_Address(std::string_view text, std::array<std::string, 4>& parts);

// Exactly four decimal octets from 0 to 255 joined by dots, first octet first:
// no blanks, names, signs, or octal and hexadecimal forms. What may be handed
// to the network.
std::optional<std::array<std::uint8_t, 4>> Parse_Four_Octets(std::string_view text);

} // namespace vantorel
