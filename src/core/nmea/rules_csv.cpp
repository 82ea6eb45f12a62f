#include "nmea/rules_csv.h"

#include "comm/pargen.h"
#include "image/bank.h"
#include "image/left_out.h"
#include "nmea/access_file.h"
#include "nmea/access_table.h"
#include "util/ascii.h"
#include "util/csv.h"
#include "util/int_conv.h"

#include <algorithm>
#include <array>

namespace vantorel {

namespace {

constexpr int Text_Columns = 1292;
constexpr int Text_Check_Box = 1293;
constexpr int Text_Not_Offered = 1294;
constexpr int Text_Too_Many = 1295;
constexpr int Text_Gap = 1296;
constexpr int Text_Line = 1297;
constexpr int Text_Error_Row = 1033; // the access window's "Error row "

static_assert(Access_Attributes.size() == Access_Col_Count - 1);

bool Is_Check_Column(int col) {
    return col == Col_Enable || col == Col_SwapAll || col == Col_Swap16;
}

std::string Line_Error(const UI_Texts_Table& texts, int text, int line,
                       std::string_view what = "") {
    return Format_Numbers(texts[text], {line, static_cast<long long>(Access_Attributes.size())}) +
           std::string(what);
}

} // namespace

std::string Export_Rules_Csv(const Workspace& ws, const UI_Texts_Table& texts) {
    Access_Table table;
    table.Set_Lang(texts);
    std::vector<std::string> headers;
    for (int c = Col_Enable; c < Access_Col_Count; ++c)
        headers.push_back(table.Grid().Column(c).Header);
    std::string out(Utf8_Bom);
    out += Csv_Record(headers);
    for (const Access_Rule& rule : Read_Access_File(ws.File_NMEA_Access)) {
        std::vector<std::string> cells;
        for (const Access_Attribute& a : Access_Attributes)
            cells.push_back(Text_Or(rule.*a.member, ""));
        out += Csv_Record(cells);
    }
    return out;
}

std::string Import_Rules_Csv(const Workspace& ws, std::string_view csv, const UI_Texts_Table& texts,
                             bool keep_left_out) {
    const std::vector<std::vector<std::string>> records = Parse_Csv(csv);
    if (records.empty() || records[0].size() != Access_Attributes.size())
        return Line_Error(texts, Text_Columns, 1);

    std::vector<Access_Rule> rules;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const int line = static_cast<int>(i) + 1;
        const std::vector<std::string>& cells = records[i];
        const bool blank = cells.size() == 1 && cells[0].empty();
        if (blank && std::all_of(records.begin() + static_cast<long>(i), records.end(),
                                 [](const auto& r) { return r.size() == 1 && r[0].empty(); }))
            break; // blank lines at the end
        if (blank)
            return Line_Error(texts, Text_Gap, line);
        if (cells.size() != Access_Attributes.size())
            return Line_Error(texts, Text_Columns, line);
        if (Trim(cells[Col_Sentence - 1]).empty())
            return Line_Error(texts, Text_Gap, line);
        if (rules.size() == Access_Row_Count)
            return Line_Error(texts, Text_Too_Many, line);
        Access_Rule& rule = rules.emplace_back();
        for (std::size_t c = 0; c < Access_Attributes.size(); ++c) {
            if (Is_Check_Column(static_cast<int>(c) + 1) && cells[c] != "Y" && cells[c] != "N")
                return Line_Error(texts, Text_Check_Box, line);
            rule.*Access_Attributes[c].member = cells[c];
        }
    }
    // The lines loaded as the window loads a file.
    const ParGen_File pargen = Read_ParGen(ws.File_ParGen);
    Access_Table table;
    table.Set_Lang(texts);
    table.Load_Rules(rules, Window_Channel_Mask(pargen));

    // A value the window would show as an empty cell is not taken.
    for (int r = 1; r <= static_cast<int>(rules.size()); ++r) {
        for (int c = Col_Serial_Channel; c < Access_Col_Count; ++c) {
            if (Is_Check_Column(c))
                continue;
            const std::string value =
                *(rules[static_cast<std::size_t>(r - 1)].*Access_Attributes[c - 1].member);
            if (table.Grid().Text(r, c) != value)
                return Line_Error(texts, Text_Not_Offered, r + 1,
                                  table.Grid().Column(c).Header + " \"" + value + "\"");
        }
    }
    if (const std::string error = table.Controllo_dati(texts); !error.empty()) {
        // "Error row 3!! ..." names the table row; its line follows the header.
        const std::string& prefix = texts[Text_Error_Row];
        const int row =
            error.starts_with(prefix)
                ? Str_To_Int_Def(error.substr(prefix.size(), error.find('!') - prefix.size()), 0,
                                 Int_Digits::Decimal)
                : 0;
        return Format_Numbers(texts[Text_Line], {row + 1}) + error;
    }
    if (!keep_left_out) {
        const std::vector<Left_Out_Rule> left_out =
            Compile_Bank(pargen, table.Rules_To_Save()).left_out;
        if (!left_out.empty())
            return Format_Numbers(texts[Text_Line], {left_out.front().row + 1}) +
                   Left_Out_Line(texts, left_out.front());
    }
    table.Save(ws.File_NMEA_Access);
    return "";
}

} // namespace vantorel
