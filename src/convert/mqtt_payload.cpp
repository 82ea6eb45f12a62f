/*
 * Turns the raw bytes behind a publish rule into MQTT payload text. Publish_Value first cuts the
 * bytes to the rule's dimension, then renders them by the rule's type: a sign-extended decimal
 * integer, the shortest float text, a UTF-8 string cut at its first NUL, or Base64.
 * Publish_Payload places that value, and the rule's topic, mnemonic and a time text, into the
 * rule's template. Iso_Time_Text formats a time point as UTC with milliseconds. The helpers read
 * bytes most significant first and replace each byte that does not decode as UTF-8 with U+FFFD.
 */
#include "convert/mqtt_payload.h"

#include "util/codepage.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <ctime>

namespace vantorel {

namespace {

// Most significant byte first, so {0x01, 0x02} gives 258. With more than 8 bytes, the shifts push
// the early bytes out and only the last 8 remain.
std::uint64_t Big_Endian(std::span<const std::uint8_t> bytes) {
    std::uint64_t v = 0;
    for (const std::uint8_t b : bytes)
        v = v << 8 | b;
    return v;
}

// std::to_chars with no format gives the shortest text that reads back to the same value, and 64
// chars hold any double.
template <typename T> std::string Shortest(T value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

} // namespace

// Each byte where decoding fails becomes one U+FFFD and is skipped, so the output is always valid
// UTF-8 and never shorter in code points than the valid input.
std::string Valid_Utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        if (Next_Code_Point(text, pos, cp)) {
            Append_Utf8(out, cp);
        } else {
            Append_Utf8(out, U'\uFFFD');
            ++pos;
        }
    }
    return out;
}

// Each group of 3 bytes becomes 4 characters. A short last group is padded with zero bytes, and
// its unused characters become '='. For example, the one byte 0x4D gives "TQ==".
std::string Base64_Text(std::span<const std::uint8_t> bytes) {
    static constexpr char Alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = v << 8 | (k < n ? bytes[i + k] : 0);
        for (std::size_t k = 0; k < 4; ++k)
            out.push_back(k <= n ? Alphabet[v >> (18 - 6 * k) & 0x3F] : '=');
    }
    return out;
}

std::string Publish_Value(const Publish_Rule& rule, std::span<const std::uint8_t> bytes) {
    // The dimension caps the bytes read, and a shorter span is used as it is.
    bytes = bytes.first(std::min(bytes.size(), static_cast<std::size_t>(rule.dimension)));
    switch (rule.type) {
    case Publish_Type::Int: {
        const std::uint64_t raw = Big_Endian(bytes);
        const unsigned bits = 8 * static_cast<unsigned>(bytes.size());
        // Sign-extend from the value's own width.
        const std::uint64_t sign = bits == 0 ? 0 : std::uint64_t{1} << (bits - 1);
        const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (sign << 1) - 1;
        const std::uint64_t v = raw & mask;
        return std::to_string(v & sign ? static_cast<std::int64_t>(v | ~mask)
                                       : static_cast<std::int64_t>(v));
    }
    case Publish_Type::Float:
        // Only exactly 8 bytes are read as a double. Any other size is read as a float from the
        // low 32 bits, so 0x3F800000 prints "1".
        if (bytes.size() == 8)
            return Shortest(std::bit_cast<double>(Big_Endian(bytes)));
        return Shortest(std::bit_cast<float>(static_cast<std::uint32_t>(Big_Endian(bytes))));
    case Publish_Type::String: {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Text stops at the first NUL, so zero padding never reaches the payload.
        return Valid_Utf8(text.substr(0, text.find('\0')));
    }
    case Publish_Type::Base64:
        return Base64_Text(bytes);
    }
    return {};
}

std::string Publish_Payload(const Publish_Rule& rule, std::string_view value,
                            std::string_view time) {
    // With no template, the payload is the value alone.
    if (rule.template_text.empty())
        return std::string(value);
    const std::string_view t = rule.template_text;
    std::string out;
    std::size_t at = 0;
    while (at < t.size()) {
        const auto open = t.find('$', at);
        const auto close = open == std::string_view::npos ? open : t.find('$', open + 1);
        // A '$' with no partner after it, and everything following it, is copied unchanged.
        if (close == std::string_view::npos) {
            out.append(t.substr(at));
            break;
        }
        out.append(t.substr(at, open - at));
        const std::string_view word = t.substr(open, close - open + 1);
        if (word == "$VALUE$")
            out.append(value);
        else if (word == "$TOPIC$")
            out.append(rule.topic);
        else if (word == "$MNEMONIC$")
            out.append(rule.mnemonic);
        else if (word == "$TIME$")
            out.append(time);
        else
            out.append(word);
        at = close + 1;
    }
    return out;
}

std::string Iso_Time_Text(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    // time_t drops the fraction, so the milliseconds are taken separately as the count since the
    // epoch modulo 1000.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    return buf;
}

} // namespace vantorel
