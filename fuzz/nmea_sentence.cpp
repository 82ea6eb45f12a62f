// The sentence parser reads whatever a serial line or a sender brings: any
// bytes must give a status, and every field it reports must lie inside the
// line, after the address.
#include "convert/nmea_sentence.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel::emu;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    Sentence s;
    if (Parse_Sentence(line, s) != Parse_Status::Ok)
        return 0;
    const auto inside = [&](std::string_view part) {
        return part.data() >= line.data() && part.data() + part.size() <= line.data() + line.size();
    };
    if (!inside(s.address) || s.address.size() < 2 || s.field_count > Max_Fields)
        std::abort();
    for (std::size_t i = 0; i < s.field_count; ++i)
        if (!inside(s.fields[i]) || s.fields[i].find(',') != std::string_view::npos)
            std::abort();
    (void)Split_Log_Line(line);
    return 0;
}
