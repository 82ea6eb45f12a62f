#include "util/json.h"

#include "util/codepage.h"

#include <cstdio>

namespace vantorel {

std::string Json_String(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            // JSON is UTF-8: a byte of another encoding becomes U+FFFD.
            std::size_t next = i;
            char32_t cp = 0;
            if (Next_Code_Point(text, next, cp)) {
                // The bytes from i up to next are copied unchanged. i stops one short of next
                // because the loop increments it. After a refusal only this one byte is replaced,
                // and the next byte is tried on its own.
                out.append(text.substr(i, next - i));
                i = next - 1;
            } else {
                out += "\\ufffd";
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
                out += buf;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

} // namespace vantorel
