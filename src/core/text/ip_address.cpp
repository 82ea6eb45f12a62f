/*
 * Reads IPv4 address text in two ways. A lenient split trims blanks around each of four
 * dot-separated parts and range-checks them. A strict parser yields the four octet values only
 * when the text is digits and dots alone.
 */
#include "text/ip_address.h"

#include "util/ascii.h"
#include "util/int_conv.h"

namespace vantorel {

bool Split_IP_Address(std::string_view text, std::array<std::string, 4>& parts) {
    for (std::string& part : parts)
        part.clear();
    std::string_view rest = Trim(text);
    // Only the first three dots cut. Anything after the third dot, further dots included, becomes
    // the fourth part, so "1.2.3.4.5" leaves "4.5" there for the range check to judge.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = rest.find('.');
        if (dot == std::string_view::npos)
            return false;
        parts[i] = Trim(rest.substr(0, dot));
        rest = Trim(rest.substr(dot + 1));
    }
    parts[3] = rest;
    for (const std::string& part : parts) {
        // The default 1000 lies outside 0 to 255, so a part that does not read as an integer fails
        // here too.
        const std::int32_t value = Str_To_Int_Def(part, 1000);
        if (value < 0 || value > 255)
            return false;
    }
    return true;
}

std::optional<std::array<std::uint8_t, 4>> Parse_Four_Octets(std::string_view text) {
    std::array<std::uint8_t, 4> octets{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < octets.size(); ++i) {
        // Every octet after the first must be preceded by one dot, so "1.2.3" fails when the
        // fourth dot is sought past the end.
        if (i > 0 && (pos >= text.size() || text[pos++] != '.'))
            return std::nullopt;
        unsigned value = 0;
        std::size_t digits = 0;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
            value = value * 10 + static_cast<unsigned>(text[pos] - '0');
        // "0255" has four digits and is refused even though its value fits; "256" has three digits
        // but fails the value test.
        if (digits == 0 || digits > 3 || value > 255)
            return std::nullopt;
        octets[i] = static_cast<std::uint8_t>(value);
    }
    if (pos != text.size())
        return std::nullopt;
    return octets;
}

} // namespace vantorel
