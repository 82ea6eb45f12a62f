/*
 * Reads a 32-bit integer from text. Str_To_Int skips blanks and one sign, and switches to base 16
 * after "$" or "0x" when the caller allows it. It then adds up digits through Digit_Value and
 * refuses any character that is not a digit of that base.
 */
#include "util/int_conv.h"

namespace vantorel {

namespace {

int Digit_Value(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // Letters give 10 to 15, which are not below base 10, so "a" in decimal text is refused.
    return v < base ? v : -1;
}

} // namespace

std::optional<std::int32_t> Str_To_Int(std::string_view text, Int_Digits digits) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (digits == Int_Digits::Decimal_Or_Hex) {
        if (i < text.size() && text[i] == '$') {
            base = 16;
            ++i;
        } else if (i + 1 < text.size() && text[i] == '0' &&
                   (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            base = 16;
            i += 2;
        }
    }
    // Empty text, blanks only, a lone sign or a bare "0x" all end here.
    if (i == text.size())
        return std::nullopt;

    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = Digit_Value(text[i], base);
        if (d < 0)
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        if (value > limit)
            return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Negation works modulo 2^32. "-2147483648" gives 0x80000000, which stays INT32_MIN, and
    // "$FFFFFFFF" reads as -1.
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

} // namespace vantorel
