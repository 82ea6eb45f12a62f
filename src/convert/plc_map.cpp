#include "convert/plc_map.h"

#include "comm/pargen.h"
#include "convert/rule_converter.h"
#include "nmea/access_file.h"
#include "nmea/catalogue.h"
#include "util/ascii.h"

#include <algorithm>
#include <cmath>

namespace vantorel::emu {

bool Register_Line::Is_Number() const {
    return format.kind != Value_Kind::Character && format.kind != Value_Kind::Text;
}

std::string Register_Line::Byte_Order() const {
    std::string letters;
    for (int i = 0; i < format.size; ++i)
        letters += static_cast<char>('A' + i % 26);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(format.size));
    Encode_Text(letters, swaps, out);
    std::string order(out.begin(), out.begin() + std::min(format.size, 4));
    return format.size > 4 ? order + "..." : order;
}

double Register_Line::Scale() const {
    if (!Is_Number() || post_op <= 0 || post_op > 8)
        return 1;
    return post_op <= 4 ? std::pow(10.0, post_op) : std::pow(10.0, -(post_op - 4));
}

std::vector<Register_Line> Build_Register_Map(const Workspace& ws) {
    return Build_Register_Map(Read_ParGen(ws.File_ParGen), Read_Access_File(ws.File_NMEA_Access));
}

std::vector<Register_Line> Build_Register_Map(const ParGen_File& pargen,
                                              const std::vector<Access_Rule>& rules) {
    const Bank_Result bank = Compile_Bank(pargen, rules);
    const Converter converter(bank.image);
    std::vector<Register_Line> lines;
    for (const Rule& r : converter.Rules()) {
        Register_Line line;
        line.row = bank.slot_rows[static_cast<std::size_t>(r.slot)];
        line.channel = std::string(Serial_Channel_Names[static_cast<std::size_t>(r.channel)]);
        line.sentence = r.sentence_id;
        line.field = r.field_text;
        line.instance = r.instance;
        line.post_op = r.post_op;
        line.position = r.position;
        line.format = r.format;
        line.swaps = r.swaps;
        line.mnemonic = Text_Or(rules[static_cast<std::size_t>(line.row - 1)].Mnemonic, "");
        lines.push_back(std::move(line));
    }
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const Register_Line& a, const Register_Line& b) { return a.position < b.position; });
    for (Register_Line& a : lines) {
        for (const Register_Line& b : lines) {
            if (&a != &b && a.First_Register() <= b.Last_Register() &&
                b.First_Register() <= a.Last_Register())
                a.shares_with.push_back({b.row, std::max(a.First_Register(), b.First_Register())});
        }
    }
    return lines;
}

std::optional<Map_Format> Map_Format_Of(const std::filesystem::path& file) {
    const std::string extension = Upper_Case(file.extension().string());
    if (extension == ".CSV")
        return Map_Format::Csv;
    if (extension == ".JSON")
        return Map_Format::Json;
    if (extension == ".MD")
        return Map_Format::Markdown;
    if (extension == ".HTML" || extension == ".HTM")
        return Map_Format::Html;
    return std::nullopt;
}

} // namespace vantorel::emu
