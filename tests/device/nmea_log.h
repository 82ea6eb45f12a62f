#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// A recorded log read by the tests themselves, apart from the converter's
// parser, so that its values can be checked against what the converter sends.
namespace vantorel::test {

inline std::vector<std::string> Log_Lines(const std::string& name) {
    std::ifstream in(std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

// The comma fields of a sentence whose checksum is right; empty otherwise.
inline std::vector<std::string> Fields(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    const auto star = line.rfind('*');
    if (line.size() < 2 || star == std::string::npos || star + 3 != line.size())
        return {};
    unsigned sum = 0;
    for (std::size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    if (sum != std::stoul(line.substr(star + 1), nullptr, 16))
        return {};
    std::vector<std::string> fields;
    std::string body = line.substr(1, star - 1);
    for (std::size_t at = 0;;) {
        const auto comma = body.find(',', at);
        fields.push_back(body.substr(at, comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return fields;
}

// The last non-empty text of comma field `field` (after the address) in the
// sentences of that formatter that pass the filter.
inline std::string Last(const std::vector<std::string>& lines, const std::string& formatter,
                        int field,
                        const std::function<bool(const std::vector<std::string>&)>& filter = {}) {
    std::string last;
    for (const auto& line : lines) {
        const auto f = Fields(line);
        if (f.empty() || f[0].size() != 5 || f[0].substr(2) != formatter)
            continue;
        if (filter && !filter(f))
            continue;
        if (static_cast<std::size_t>(field + 1) < f.size() && !f[field + 1].empty())
            last = f[field + 1];
    }
    return last;
}

// A heading sentence of tenths of a degree, with its checksum.
inline std::string Hdt_Line(int tenths) {
    char body[32];
    std::snprintf(body, sizeof body, "HEHDT,%d.%d,T", tenths / 10, tenths % 10);
    unsigned sum = 0;
    for (const char* c = body; *c; ++c)
        sum ^= static_cast<unsigned char>(*c);
    char line[48];
    std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
    return line;
}

} // namespace vantorel::test
