/*
 * Backs the simple sentence window with a six-column Grid_Table. Load reads the channel mask and
 * the access XML, fills one row per rule through Simple_Window_Of and sets which Index cells are
 * editable. Controllo_dati checks the rows before Rules_To_Save turns them back into rules for the
 * 1.007 document. enable_serial_ feeds both the channel list and the channel check, and
 * file_rules_ keeps the file's rule count, even beyond the table's rows, for the warnings.
 */
#include "nmea/simple_table.h"

#include "image/rule_meaning.h"
#include "nmea/access_file.h"
#include "nmea/catalogue.h"
#include "util/ascii.h"
#include "util/int_conv.h"

#include <algorithm>

namespace vantorel {

namespace {

constexpr std::string_view XDR = "XDR";
constexpr std::string_view PJELA = "$PJELA";

// Column headers (UI text) and hints, columns 0..5.
constexpr int Header_Text[Simple_Col_Count] = {614, 615, 616, 628, 617, 618};
// Column 0 has no hint, and Set_Lang never reads its entry.
constexpr int Hint_Text[Simple_Col_Count] = {0, 619, 620, 629, 621, 622};

std::vector<Grid_Column> Simple_Columns() {
    return {
        {"N", "", Cell_Editor::Read_Only, {}, 40},
        {"Enable", "", Cell_Editor::Check_Box, {}, 50},
        {"Sentence", "", Cell_Editor::List, Sorted_Supported_Sentences(), 120},
        {"Index", "", Cell_Editor::Normal, {}, 120},
        {"Serial Channel", "", Cell_Editor::List, {}, 120},
        {"Mnemonic", "", Cell_Editor::Normal, {}, 275},
    };
}

// Sentence, index and channel as the duplicate check compares them.
struct Rule_Key {
    std::string sentence, index, channel;
    bool operator==(const Rule_Key&) const = default;
};

} // namespace

std::vector<std::string> Sorted_Supported_Sentences() {
    std::vector<std::string> ids = Supported_Sentences();
    std::stable_sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        // The sort is stable and ignores case, so "$..." ids come before letters because '$'
        // precedes 'A' in ASCII, and ids equal apart from case keep their original order.
        return Upper_Case(a) < Upper_Case(b);
    });
    return ids;
}

bool Simple_Index_Editable(std::string_view sentence) {
    return sentence == XDR || sentence == PJELA;
}

Simple_Access_Table::Simple_Access_Table()
    : grid_(Grid_Kind::Column_Grid, Access_Row_Count + 1, Simple_Columns()),
      enable_serial_(Mask_All_Channels) {
    grid_.Column(Sim_Col_Serial_Channel).Items = Offered_Channels(enable_serial_);
    Reset();
}

void Simple_Access_Table::Set_Lang(const UI_Texts_Table& texts) {
    for (int c = 0; c < Simple_Col_Count; ++c) {
        grid_.Column(c).Header = texts[Header_Text[c]];
        grid_.Column(c).Hint = c == 0 ? std::string() : texts[Hint_Text[c]];
    }
    grid_.Number_Rows();
}

void Simple_Access_Table::Reset() {
    std::vector<Grid_Cell> row = grid_.Blank_Row();
    // A row's cells start at column 1, hence the - 1.
    row[Sim_Col_Enable - 1].Text = "Y";
    row[Sim_Col_Index - 1].Read_Only = true;
    grid_.Reset_Rows(std::move(row));
    grid_.Number_Rows();
}

void Simple_Access_Table::Load(const std::filesystem::path& file_access,
                               const std::filesystem::path& file_pargen) {
    const int mask = Read_Channel_Mask(file_pargen);
    // Both files are read before the table changes, so a throw here leaves the table as it was.
    const Xml_File file = Load_Xml_Or_Throw(file_access);
    Load_Document(file, mask);
}

void Simple_Access_Table::Load_Document(const Xml_File& file, int mask) {
    const std::vector<Access_Rule> rules = Read_Access_Rules(file);
    enable_serial_ = mask;
    grid_.Column(Sim_Col_Serial_Channel).Items = Offered_Channels(mask);
    Reset();
    file_rules_ = static_cast<int>(rules.size());
    for (int r = 1; r <= Access_Row_Count && r <= file_rules_; ++r) {
        const Simple_View v = Simple_Window_Of(rules[static_cast<std::size_t>(r - 1)]);
        grid_.Set_Text(r, Sim_Col_Enable, v.enable);
        grid_.Set_Text(r, Sim_Col_Sentence, v.sentence);
        grid_.Set_Text(r, Sim_Col_Index, v.index);
        grid_.Set_Text(r, Sim_Col_Serial_Channel, v.channel);
        grid_.Set_Text(r, Sim_Col_Mnemonic, v.mnemonic);
    }
    Enable_Index_Cell();
}

void Simple_Access_Table::Enable_Index_Cell() {
    for (int r = 1; r <= Access_Row_Count; ++r)
        grid_.Cell(r, Sim_Col_Index).Read_Only =
            !Simple_Index_Editable(grid_.Text(r, Sim_Col_Sentence));
}

std::vector<Access_Rule> Simple_Access_Table::Rules_To_Save() const {
    std::vector<Access_Rule> rules;
    for (int r = 1; r <= Rule_Count(); ++r) {
        const std::string& sentence = grid_.Text(r, Sim_Col_Sentence);
        Access_Rule& rule = rules.emplace_back();
        rule.Enable = grid_.Text(r, Sim_Col_Enable);
        rule.Sentence = sentence;
        // Index is kept only for XDR and $PJELA; for other sentences the cell's text is dropped.
        rule.Index = Simple_Index_Editable(sentence) ? grid_.Text(r, Sim_Col_Index) : "";
        rule.Serial_Channel = grid_.Text(r, Sim_Col_Serial_Channel);
        rule.Mnemonic = grid_.Text(r, Sim_Col_Mnemonic);
    }
    return rules;
}

void Simple_Access_Table::Build_Document(pugi::xml_document& doc) const {
    Build_Access_Document(doc, Rules_To_Save(), true);
}

void Simple_Access_Table::Save(const std::filesystem::path& file_access) const {
    Save_Access_File(file_access, Rules_To_Save(), true);
}

int Simple_Access_Table::Rule_Count() const {
    int n = 0;
    // Stops at the first row whose trimmed sentence is empty, so rows after a gap are neither
    // counted nor saved.
    while (n < Access_Row_Count && !Trim(grid_.Text(n + 1, Sim_Col_Sentence)).empty())
        ++n;
    return n;
}

std::string Simple_Access_Table::Controllo_dati(const UI_Texts_Table& texts) const {
    const int n = Rule_Count();
    // Keys are trimmed and upper-cased, so "xdr " and "XDR" compare equal.
    const auto enabled = [this](int r) { return Trim(grid_.Text(r, Sim_Col_Enable)) == "Y"; };
    const auto key = [this](int r) {
        return Rule_Key{Upper_Case(Trim(grid_.Text(r, Sim_Col_Sentence))),
                        Upper_Case(Trim(grid_.Text(r, Sim_Col_Index))),
                        Upper_Case(Trim(grid_.Text(r, Sim_Col_Serial_Channel)))};
    };
    const auto report = [&texts](int r, int text) {
        return texts[623] + std::to_string(r) + texts[text];
    };
    // The first pass runs in row order and reports an unknown sentence, then an index out of
    // range, then a channel Check_Serial rejects for the mask. Disabled rows are skipped.
    for (int r = 1; r <= n; ++r) {
        if (!enabled(r))
            continue;
        const Rule_Key k = key(r);
        if (Find_Sentence(k.sentence) < 1)
            return report(r, 624);
        if (Simple_Index_Editable(k.sentence)) {
            // Non-numeric text gives -1, so it fails the 1..10 range just as 0 or 11 would.
            const int index = Str_To_Int_Def(grid_.Text(r, Sim_Col_Index), -1);
            if (index < 1 || index > 10)
                return report(r, 630);
        }
        if (!Check_Serial(k.channel, enable_serial_))
            return report(r, 625);
    }
    // Duplicates are sought only among enabled rows; when rows 2 and 5 have equal keys, the
    // message names row 2 and then appends 5.
    for (int i = 1; i < n; ++i) {
        if (!enabled(i))
            continue;
        for (int j = i + 1; j <= n; ++j) {
            if (enabled(j) && key(i) == key(j))
                return report(i, 626) + std::to_string(j);
        }
    }
    return {};
}

} // namespace vantorel
