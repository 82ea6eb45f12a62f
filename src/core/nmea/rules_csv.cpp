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
constexpr int Text_Not_Offered = 1294;
constexpr int Text_Gap = 1296;
constexpr int Text_Line = 1297;
constexpr int Text_Error_Row = 1033; // the access window's "Error row "
constexpr int Text_Header = 1553;
constexpr int Text_Not_Utf8 = 1554;
constexpr int Text_Open_Quote = 1555;
constexpr int Text_Control = 1556;
constexpr int Text_Too_Many = 1557;

// The grid has one more column than there are attributes, column 0 holding row numbers, so grid
// column c maps to attribute c-1.
static_assert(Access_Attributes.size() == Access_Col_Count - 1);

constexpr long long Columns = static_cast<long long>(Access_Attributes.size());

// The column headers in the user's language.
std::vector<std::string> Headers(const UI_Texts_Table& texts) {
    // A scratch table, used only to read its localized column headers after Set_Lang.
    Access_Table table;
    table.Set_Lang(texts);
    std::vector<std::string> headers;
    for (int c = Col_Enable; c < Access_Col_Count; ++c)
        headers.push_back(table.Grid().Column(c).Header);
    return headers;
}

// The header line is the user's language's, the built-in English one or the
// access file's attribute names (blanks and case aside).
bool Is_Header(const std::vector<std::string>& cells, const UI_Texts_Table& texts) {
    // Each cell is matched on its own, so one header line may mix the three forms.
    if (cells.size() != Access_Attributes.size())
        return false;
    UI_Texts_Table english;
    english.Load_Default_Texts();
    const std::vector<std::string> ours = Headers(texts), built_in = Headers(english);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const std::string cell = Upper_Case(Trim(cells[c]));
        if (cell != Upper_Case(ours[c]) && cell != Upper_Case(built_in[c]) &&
            cell != Upper_Case(Access_Attributes[c].name))
            return false;
    }
    return true;
}

std::string Fault_Text(const UI_Texts_Table& texts, const Csv_Records& csv) {
    switch (csv.fault) {
    case Csv_Fault::Not_Utf8:
        return Format_Numbers(texts[Text_Not_Utf8], {csv.line, csv.byte});
    case Csv_Fault::Open_Quote:
        return Format_Numbers(texts[Text_Open_Quote], {csv.line});
    case Csv_Fault::Stray_Quote:
    case Csv_Fault::Control_Char:
    case Csv_Fault::None:
        break;
    }
    // Stray quotes and control characters share this text; None never reaches it from
    // Import_Rules_Csv, which calls this only on a fault.
    return Format_Numbers(texts[Text_Control], {csv.line});
}

std::string Row_Line(const UI_Texts_Table& texts, int row, const std::string& text) {
    return Format_Numbers(texts[Text_Line], {row + 1}) + text;
}

} // namespace

std::string Export_Rules_Csv(const Workspace& ws, const UI_Texts_Table& texts) {
    std::string out(Utf8_Bom);
    out += Csv_Record(Headers(texts));
    for (const Access_Rule& rule : Read_Access_File(ws.File_NMEA_Access)) {
        std::vector<std::string> cells;
        for (const Access_Attribute& a : Access_Attributes)
            cells.push_back(Text_Or(rule.*a.member, ""));
        out += Csv_Record(cells);
    }
    return out;
}

std::string Import_Rules_Csv(const Workspace& ws, std::string_view bytes,
                             const UI_Texts_Table& texts, bool keep_left_out) {
    const Csv_Records csv = Parse_Csv(bytes);
    if (csv.fault != Csv_Fault::None)
        return Fault_Text(texts, csv);
    const std::vector<std::vector<std::string>>& records = csv.records;
    if (records.empty() || !Is_Header(records[0], texts))
        return Format_Numbers(texts[Text_Header], {1, Columns});

    std::vector<Access_Rule> rules;
    for (std::size_t i = 1; i < records.size(); ++i) {
        // Record i is CSV line i+1, because the header is record 0.
        const int line = static_cast<int>(i) + 1;
        const std::vector<std::string>& cells = records[i];
        const bool blank = cells.size() == 1 && cells[0].empty();
        // A blank line parses as one empty cell. Blank lines only at the end stop the read, while
        // a blank line followed by any non-blank line is a gap error.
        if (blank && std::all_of(records.begin() + static_cast<long>(i), records.end(),
                                 [](const auto& r) { return r.size() == 1 && r[0].empty(); }))
            break; // blank lines at the end
        if (blank)
            return Format_Numbers(texts[Text_Gap], {line});
        if (cells.size() != Access_Attributes.size())
            return Format_Numbers(texts[Text_Columns], {line, Columns});
        // Col_Sentence - 1 because the cells leave out the number column; a line without a
        // sentence is reported like a blank line.
        if (Trim(cells[Col_Sentence - 1]).empty())
            return Format_Numbers(texts[Text_Gap], {line});
        // Checked before adding, so the line that would hold rule bank::Item_Slots + 1 is the one
        // named.
        if (rules.size() == bank::Item_Slots)
            return Format_Numbers(texts[Text_Too_Many],
                                  {line, static_cast<long long>(bank::Item_Slots)});
        Access_Rule& rule = rules.emplace_back();
        for (std::size_t c = 0; c < Access_Attributes.size(); ++c)
            rule.*Access_Attributes[c].member = cells[c];
    }
    // The lines loaded as the window loads a file, and checked as on its OK.
    const ParGen_File pargen = Read_ParGen(ws.File_ParGen);
    Access_Table table;
    table.Set_Lang(texts);
    table.Load_Rules(rules, Window_Channel_Mask(pargen));
    if (!keep_left_out) {
        // As the window would show them: a value it shows as an empty cell.
        for (int r = 1; r <= std::min<int>(Access_Row_Count, static_cast<int>(rules.size())); ++r) {
            for (int c = Col_Serial_Channel; c < Access_Col_Count; ++c) {
                if (c == Col_SwapAll || c == Col_Swap16)
                    continue;
                const std::string value =
                    *(rules[static_cast<std::size_t>(r - 1)].*Access_Attributes[c - 1].member);
                if (table.Grid().Text(r, c) != value)
                    return Format_Numbers(texts[Text_Not_Offered], {r + 1}) +
                           table.Grid().Column(c).Header + " \"" + value + "\"";
            }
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
        return Row_Line(texts, row, error);
    }
    if (!keep_left_out) {
        // As the window asks before saving: a rule the image leaves out or
        // holds other than written.
        const Bank_Result bank = Compile_Bank(pargen, rules);
        // Only the first left-out rule or the first notice is reported.
        if (!bank.left_out.empty())
            return Row_Line(texts, bank.left_out.front().row,
                            Left_Out_Line(texts, bank.left_out.front()));
        for (const Rule_Meaning& rule : bank.rules) {
            if (!rule.notices.empty())
                return Row_Line(texts, rule.row, Notice_Line(texts, rule, rule.notices.front()));
        }
    }
    // Reached only when every check passed, so a failed import leaves the access file as it was.
    Save_Access_File(ws.File_NMEA_Access, rules);
    return "";
}

} // namespace vantorel
