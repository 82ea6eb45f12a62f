/*
 * Builds the PLC register map from the interpreted access rules. Each rule that lands in the image
 * becomes a Register_Line, filled from the catalogue entry for its sentence field and from the
 * rule's own slot. The lines are stable-sorted by byte position, then compared pairwise to record
 * the registers that two rules both write. Register_Line also answers the questions the writers
 * ask of it: whether it is a number, its byte order after the swaps, and the scale that undoes the
 * post operation. Map_Format_Of picks a writer from a file extension.
 */
#include "convert/plc_map.h"

#include "comm/pargen.h"
#include "nmea/access_file.h"
#include "nmea/catalogue.h"
#include "util/ascii.h"

#include <algorithm>
#include <cmath>

namespace vantorel::emu {

bool Register_Line::Is_Number() const {
    return format.kind != Value_Kind::Character && format.kind != Value_Kind::Text;
}

// Runs the letters A, B, C… through the same Encode_Text the device uses with this line's swaps,
// so the result shows where each value byte lands. Letters wrap past Z, and only the first four
// are shown, with "..." added for longer values.
std::string Register_Line::Byte_Order() const {
    std::string letters;
    for (int i = 0; i < format.size; ++i)
        letters += static_cast<char>('A' + i % 26);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(format.size));
    Encode_Text(letters, swaps, out);
    std::string order(out.begin(), out.begin() + std::min(format.size, 4));
    return format.size > 4 ? order + "..." : order;
}

// Codes 1 to 4 give 10^code, and 5 to 8 give 10^-(code-4). For example, code 2 gives 100 and code
// 6 gives 0.01. Code 0, codes out of range and text values give 1.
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
    std::vector<Register_Line> lines;
    // Rules that Interpret_Rules reports as outside the image get no line.
    for (const Rule_Meaning& m : Interpret_Rules(pargen, rules)) {
        if (!m.In_Image())
            continue;
        // Relies on every rule in the image having a catalogue field; a null result here would be
        // dereferenced.
        const TFieldSentence& field = *Sentence_Field(m.slot.sentence, m.slot.field);
        Register_Line line;
        line.row = m.row;
        line.channel = std::string(Serial_Channel_Names[static_cast<std::size_t>(m.slot.channel)]);
        // Sentence numbers count from 1 while the catalogue array counts from 0.
        line.sentence = NMEA0183_Sentences[static_cast<std::size_t>(m.slot.sentence - 1)].Sentence;
        line.field = field.Field;
        line.instance = m.slot.instance;
        line.post_op = m.slot.post_op;
        line.position = m.slot.position;
        line.format = Format_Of(field.Field, field.Dimension);
        line.length = m.filled;
        line.swaps = static_cast<std::uint8_t>(m.slot.swaps);
        line.mnemonic = Text_Or(m.raw.Mnemonic, "");
        line.rule = m;
        lines.push_back(std::move(line));
    }
    // A stable sort keeps rules at the same position in access-file order.
    std::stable_sort(
        lines.begin(), lines.end(),
        [](const Register_Line& a, const Register_Line& b) { return a.position < b.position; });
    // Every ordered pair is checked, so an overlap is recorded on both lines, once per shared
    // register. For example, a rule at position 3 with length 4 covers registers 1 to 3, and a
    // rule at position 6 with length 2 covers register 3. Each of the two lines then gets one
    // entry for register 3.
    for (Register_Line& a : lines) {
        for (const Register_Line& b : lines) {
            if (&a == &b || !a.Has_Registers() || !b.Has_Registers())
                continue;
            const int last = std::min(a.Last_Register(), b.Last_Register());
            for (int reg = std::max(a.First_Register(), b.First_Register()); reg <= last; ++reg)
                a.shares_with.push_back({b.row, reg});
        }
    }
    return lines;
}

std::optional<Map_Format> Map_Format_Of(const std::filesystem::path& file) {
    // The extension is upper-cased first, so ".Csv" and ".csv" both match.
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
