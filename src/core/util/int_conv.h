#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel {

// Which digits a caller accepts: decimal, or also hexadecimal after "$" or "0x".
enum class Int_Digits { Decimal_Or_Hex, Decimal };

// The one integer reading of the program: optional leading blanks, an optional
// sign, then decimal digits, or (unless the caller asks for decimal only)
// hexadecimal digits after "$" or "0x". Anything else, trailing characters
// included, and any value beyond 32 bits is not a number. Hexadecimal up to
// FFFFFFFF reads as the 32-bit two's complement.
std::optional<std::int32_t> Str_To_Int(std::string_view text,
                                       Int_Digits digits = Int_Digits::Decimal_Or_Hex);

// Str_To_Int, with the caller's value for a non-number.
inline std::int32_t Str_To_Int_Def(std::string_view text, std::int32_t fallback,
                                   Int_Digits digits = Int_Digits::Decimal_Or_Hex) {
    return Str_To_Int(text, digits).value_or(fallback);
}

} // namespace vantorel
