#include "convert/plc_map.h"

#include "convert/rule_converter.h"
#include "nmea/access_file.h"
#include "nmea/catalogue.h"
#include "util/ascii.h"
#include "util/int_conv.h"
#include "util/xml.h"

#include <algorithm>
#include <cmath>

namespace vantorel::emu {

namespace {

// The access file's row of each slot: the accepted rows come in file order,
// so each slot takes the next enabled row naming its channel, sentence,
// field and position.
void Match_Rows(const Workspace& ws, std::vector<Register_Line>& lines) {
    const Xml_File xml = Load_Xml_Or_Throw(ws.File_NMEA_Access);
    int row = 0;
    pugi::xml_node node = Access_Listener_Node(xml).child(Access_Row);
    for (Register_Line& line : lines) {
        for (; node; node = node.next_sibling(Access_Row)) {
            ++row;
            auto upper = [&](const char* name) {
                return Upper_Case(Trim(Attribute_Or(node, name, "")));
            };
            const int position =
                Str_To_Int_Def(Trim(Attribute_Or(node, "Position", "")), 0, Int_Digits::Decimal);
            if (Attribute_Or(node, "Enable", "") == "Y" &&
                upper("Sentence") == Upper_Case(line.sentence) &&
                upper("DataField") == Upper_Case(line.field) &&
                Serial_To_Code(upper("Serial_Channel"), Mask_All_Channels) == line.channel_code &&
                (position & 0xFFFF) == line.position) {
                line.row = row;
                line.mnemonic = Attribute_Or(node, "Mnemonic", "");
                node = node.next_sibling(Access_Row);
                break;
            }
        }
    }
}

} // namespace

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
    const Converter converter(Compile_Bank(ws).image);
    std::vector<Register_Line> lines;
    for (const Rule& r : converter.Rules()) {
        Register_Line line;
        line.channel_code = r.channel;
        line.channel = std::string(Serial_Channel_Names[static_cast<std::size_t>(r.channel)]);
        line.sentence = r.sentence_id;
        line.field = r.field_text;
        line.instance = r.instance;
        line.post_op = r.post_op;
        line.position = r.position;
        line.format = r.format;
        line.swaps = r.swaps;
        lines.push_back(std::move(line));
    }
    Match_Rows(ws, lines);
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

} // namespace vantorel::emu
