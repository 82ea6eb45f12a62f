/*
 * Holds the access window's table: a string grid of Access_Row_Count rows below a header row and
 * eleven columns, plus the channel mask and the number of rules in the last file loaded. Loading
 * goes from file to Access_Rule, then to each rule's window view, then to cells. Saving goes back
 * from cells to Access_Rule through Rules_To_Save, which stops at the first row without a
 * sentence. Controllo_dati and Save_Question check the cells before OK. The picked-sentence and
 * picked-field handlers keep Data Field, Index and Position in step while the user edits.
 * Check_Access_File runs the same load and checks on a workspace's file without a window.
 */
#include "nmea/access_table.h"

#include "image/left_out.h"
#include "nmea/access_file.h"
#include "nmea/catalogue.h"
#include "nmea/overlaps.h"
#include "util/ascii.h"
#include "util/int_conv.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace vantorel {

namespace {

// Column headers (UI text) and hints, columns 0..10.
constexpr int Header_Text[Access_Col_Count] = {1014, 1015, 1016, 1017, 1040, 1018,
                                               1019, 1020, 1021, 1022, 1023};
// Column 0 has no hint: its entry is 0, and Set_Lang gives it an empty hint without a lookup.
constexpr int Hint_Text[Access_Col_Count] = {0,    1024, 1025, 1026, 1041, 1027,
                                             1028, 1029, 1030, 1031, 1032};

// Sentence and Post Ope get fixed pick lists here. Serial Channel's list depends on the channel
// mask and is set by the constructor and Load_Rules. Data Field's list depends on the row's
// sentence (Data_Field_Items).
std::vector<Grid_Column> Access_Columns() {
    std::vector<std::string> post_ope(Post_Operations.begin(), Post_Operations.end());
    return {
        {"N", "", Cell_Editor::Read_Only, {}, 40},
        {"Enable", "", Cell_Editor::Check_Box, {}, 50},
        {"Serial Channel", "", Cell_Editor::List, {}, 120},
        {"Sentence", "", Cell_Editor::List, Supported_Sentences(), 120},
        {"Index", "", Cell_Editor::Normal, {}, 50},
        {"Data Field", "", Cell_Editor::List, {}, 280},
        {"Post Ope", "", Cell_Editor::List, std::move(post_ope), 120},
        {"Swap All", "", Cell_Editor::Check_Box, {}, 60},
        {"Swap 16", "", Cell_Editor::Check_Box, {}, 60},
        {"Position", "", Cell_Editor::Normal, {}, 60},
        {"Mnemonic", "", Cell_Editor::Normal, {}, 160},
    };
}

// The rule's error text index, 0 when the row passes.
int Row_Error(const Grid_Table& grid, int row) {
    // The index is checked first, and only for a sentence and field that have an instance index
    // rule. It must lie between 1 and that rule's High, or the rule's own error text is returned.
    // Then come, in order: empty data field, empty post operation, and a position outside 0 to
    // Max_Position. An unparsable index or position counts as -1.
    const int sentence = Find_Sentence(Trim(grid.Text(row, Col_Sentence)));
    const int field = GetIndexDataField(sentence, Upper_Case(Trim(grid.Text(row, Col_DataField))));
    if (const Instance_Index* rule = Find_Instance_Index(sentence, field)) {
        const int index = Str_To_Int_Def(grid.Text(row, Col_Index), -1);
        if (index < 1 || index > rule->High)
            return rule->Error_Text;
    }
    if (Trim(grid.Text(row, Col_DataField)).empty())
        return 1036;
    if (Trim(grid.Text(row, Col_PortOperation)).empty())
        return 1037;
    const int position = Str_To_Int_Def(grid.Text(row, Col_Position), -1);
    if (position < 0 || position > Max_Position)
        return 1038;
    return 0;
}

} // namespace

bool Index_Editable(int sentence_number) {
    return Has_Instance_Index(sentence_number);
}

Access_Table::Access_Table()
    : grid_(Grid_Kind::String_Grid, Access_Row_Count + 1, Access_Columns()),
      enable_serial_(Mask_All_Channels) {
    grid_.Column(Col_Serial_Channel).Items = Offered_Channels(enable_serial_);
    Reset();
}

void Access_Table::Set_Lang(const UI_Texts_Table& texts) {
    for (int c = 0; c < Access_Col_Count; ++c) {
        grid_.Column(c).Header = texts[Header_Text[c]];
        grid_.Column(c).Hint = c == 0 ? std::string() : texts[Hint_Text[c]];
    }
    grid_.Number_Rows();
}

void Access_Table::Reset() {
    // The blank row holds cells from column 1 on, hence c - 1. Enable, Swap All and Swap 16 each
    // start with a cell of their own, whose third value is true only for Enable. Index starts
    // read-only until Set_Index_State finds a sentence with an instance index.
    std::vector<Grid_Cell> row = grid_.Blank_Row();
    for (const int c : {Col_Enable, Col_SwapAll, Col_Swap16})
        row[c - 1] = Grid_Cell{{}, true, c == Col_Enable, false};
    row[Col_Index - 1].Read_Only = true;
    grid_.Reset_Rows(std::move(row));
    grid_.Number_Rows();
}

void Access_Table::Load(const std::filesystem::path& file_access,
                        const std::filesystem::path& file_pargen) {
    // The mask is read before the access file. Either read can throw File_Error before the grid is
    // touched.
    const int mask = Read_Channel_Mask(file_pargen);
    const Xml_File file = Load_Xml_Or_Throw(file_access);
    Load_Document(file, mask);
}

void Access_Table::Load_Document(const Xml_File& file, int mask) {
    Load_Rules(Read_Access_Rules(file), mask);
}

void Access_Table::Load_Rules(const std::vector<Access_Rule>& rules, int mask) {
    enable_serial_ = mask;
    grid_.Column(Col_Serial_Channel).Items = Offered_Channels(mask);
    Reset();
    // file_rules_ keeps the file's full count, even past the 100 rows shown, for the over-table
    // warning and the fewer-rules question.
    file_rules_ = static_cast<int>(rules.size());
    for (int r = 1; r <= Access_Row_Count && r <= file_rules_; ++r) {
        // Window_Of turns the raw rule into texts and checks for this mask. The sentence is
        // written before Set_Index_State, which reads it to decide whether Index is editable, and
        // before the index text.
        const Window_View v = Window_Of(rules[static_cast<std::size_t>(r - 1)], mask);
        grid_.Set_Checked(r, Col_Enable, v.enabled);
        grid_.Set_Text(r, Col_Serial_Channel, v.channel);
        grid_.Set_Text(r, Col_Sentence, v.sentence);
        Set_Index_State(r);
        grid_.Set_Text(r, Col_Index, v.index);
        grid_.Set_Text(r, Col_DataField, v.field);
        grid_.Set_Text(r, Col_PortOperation, v.post_op);
        grid_.Set_Checked(r, Col_SwapAll, v.swap_all);
        grid_.Set_Checked(r, Col_Swap16, v.swap16);
        grid_.Set_Text(r, Col_Position, v.position);
        grid_.Set_Text(r, Col_Mnemonic, v.mnemonic);
    }
}

int Access_Table::Rule_Count() const {
    // Counts the rows before the first one whose sentence is empty, at most 100. Example:
    // sentences in rows 1 to 3 and 5 give 3.
    int r = 1;
    while (r <= Access_Row_Count && !Sentence_Empty(r))
        ++r;
    return r - 1;
}

std::string Access_Table::Over_Table_Warning(const UI_Texts_Table& texts) const {
    return vantorel::Over_Table_Warning(texts, file_rules_);
}

std::string Access_Table::Fewer_Rules_Question(const UI_Texts_Table& texts) const {
    return vantorel::Fewer_Rules_Question(texts, file_rules_, Rule_Count());
}

std::vector<Access_Rule> Access_Table::Rules_To_Save() const {
    std::vector<Access_Rule> rules;
    // Check boxes are saved as "Y" or "N". The brace list follows Access_Rule's member order, from
    // Enable to Mnemonic.
    const auto flag = [this](int r, int c) { return grid_.Checked(r, c) ? "Y" : "N"; };
    // Rows after the first empty sentence are not saved; Save_Question names them.
    const int count = Rule_Count();
    for (int r = 1; r <= count; ++r) {
        rules.push_back({flag(r, Col_Enable), grid_.Text(r, Col_Serial_Channel),
                         grid_.Text(r, Col_Sentence), grid_.Text(r, Col_Index),
                         grid_.Text(r, Col_DataField), grid_.Text(r, Col_PortOperation),
                         flag(r, Col_SwapAll), flag(r, Col_Swap16), grid_.Text(r, Col_Position),
                         grid_.Text(r, Col_Mnemonic)});
    }
    return rules;
}

void Access_Table::Build_Document(pugi::xml_document& doc) const {
    Build_Access_Document(doc, Rules_To_Save());
}

void Access_Table::Save(const std::filesystem::path& file_access) const {
    Save_Access_File(file_access, Rules_To_Save());
}

std::string Access_Table::Controllo_dati(const UI_Texts_Table& texts) const {
    // Returns only the first error, as text 1033, the row number, then the error text. The result
    // is empty when every row passes.
    for (int r = 1; r <= Access_Row_Count; ++r) {
        // Saving stops at the first empty sentence, so a row that still holds
        // data there would silently take itself and every row below along.
        if (Sentence_Empty(r) && Row_Has_Data(r))
            return texts[1033] + std::to_string(r) + texts[1035];
        // Disabled rows and rows without a sentence are not checked further.
        if (Sentence_Empty(r) || !Enabled(r))
            continue;
        if (const int error = Row_Error(grid_, r); error != 0) {
            std::string message = texts[1033] + std::to_string(r) + texts[error];
            // For the position error, the allowed maximum follows the text.
            if (error == 1038)
                message += std::to_string(Max_Position);
            return message;
        }
    }
    return {};
}

std::string Access_Table::Save_Question(const UI_Texts_Table& texts,
                                        const ParGen_File& pargen) const {
    // The parts are joined in order: rows that saving will drop, rules the compiled bank leaves
    // out, and notices on kept rules. The closing text 1584 is added only when one of these is
    // present, so an empty result means there is nothing to ask.
    std::string question;
    const int saved = Rule_Count();
    std::string below;
    // saved + 1 is the first empty sentence, and the rows after it that have a sentence are
    // listed. Example: rows 1 to 3 filled, row 4 empty and sentences in rows 6 and 9 give 4 and
    // "6, 9".
    for (int r = saved + 2; r <= Access_Row_Count; ++r) {
        if (!Sentence_Empty(r))
            below += (below.empty() ? "" : ", ") + std::to_string(r);
    }
    if (!below.empty())
        question += Format_Texts(Format_Numbers(texts[1583], {saved + 1}), {below}) + "\n";
    // The bank is compiled from the rules that would be saved, so its warnings describe the file
    // as it will be written.
    const Bank_Result bank = Compile_Bank(pargen, Rules_To_Save());
    if (!bank.left_out.empty())
        question += texts[1581] + "\n" + Left_Out_Lines(texts, bank.left_out);
    if (const std::string noticed = Notice_Lines(texts, bank.rules); !noticed.empty())
        question += texts[1596] + "\n" + noticed;
    return question.empty() ? question : question + "\n" + texts[1584];
}

// Sentence and Enable are not counted, so a row with only Enable set holds no data.
bool Access_Table::Row_Has_Data(int row) const {
    for (const int c : {Col_Serial_Channel, Col_Index, Col_DataField, Col_PortOperation,
                        Col_Position, Col_Mnemonic}) {
        if (!Trim(grid_.Text(row, c)).empty())
            return true;
    }
    return grid_.Checked(row, Col_SwapAll) || grid_.Checked(row, Col_Swap16);
}

int Access_Table::Get_Last_Position(int row) const {
    // Walks up to the nearest enabled row whose sentence and field are known and returns where its
    // value ends, or 0 when there is none. An unparsable position counts as 0. The sum is done in
    // 64 bits and capped at INT_MAX. Example: position 10 with a 4-byte field gives 14.
    for (int r = row - 1; r >= 1; --r) {
        if (!Enabled(r))
            continue;
        const int sentence = Find_Sentence(Trim(grid_.Text(r, Col_Sentence)));
        const TFieldSentence* field = Sentence_Field(
            sentence, GetIndexDataField(sentence, Upper_Case(Trim(grid_.Text(r, Col_DataField)))));
        if (field != nullptr) {
            // Any typed position is allowed here; the check refuses it on OK.
            const std::int64_t next =
                std::int64_t{Str_To_Int_Def(grid_.Text(r, Col_Position), 0)} + field->Dimension;
            return static_cast<int>(std::min<std::int64_t>(next, std::numeric_limits<int>::max()));
        }
    }
    return 0;
}

void Access_Table::Set_Position(int row, std::string_view sentence, std::string_view data_field) {
    // A field of dimension 1 or 3 starts one byte further on, unless the position is already
    // INT_MAX. Example: a previous end of 14 gives 15 for a 1-byte field and 14 for a 4-byte one.
    int position = Get_Last_Position(row);
    const int number = Find_Sentence(sentence);
    const TFieldSentence* field =
        Sentence_Field(number, GetIndexDataField(number, Upper_Case(data_field)));
    if (field != nullptr && (field->Dimension == 1 || field->Dimension == 3) &&
        position < std::numeric_limits<int>::max())
        ++position;
    grid_.Set_Text(row, Col_Position, std::to_string(position));
}

void Access_Table::Set_Index_State(int row) {
    // Index is editable only when the row's sentence has an instance index.
    grid_.Cell(row, Col_Index).Read_Only =
        !Index_Editable(Find_Sentence(grid_.Text(row, Col_Sentence)));
}

void Access_Table::Set_Index_States() {
    for (int r = 1; r <= Access_Row_Count; ++r)
        Set_Index_State(r);
}

std::vector<std::string> Access_Table::Data_Field_Items(int row) const {
    std::vector<std::string> items;
    // The items are the field names Sentence_Fields gives for the row's sentence, in that order.
    for (const TFieldSentence& f : Sentence_Fields(Find_Sentence(grid_.Text(row, Col_Sentence))))
        items.push_back(f.Field);
    return items;
}

// The picked texts are taken by value: callers may pass a view of the very
// cell these routines overwrite.
void Access_Table::Sentence_Picked(int row, std::string sentence) {
    grid_.Set_Text(row, Col_Sentence, sentence);
    // The sentence's first field is preselected, or the cell is emptied when the sentence has
    // none. The field must be in its cell before Set_Position reads it.
    const std::vector<TFieldSentence>& fields = Sentence_Fields(Find_Sentence(sentence));
    grid_.Set_Text(row, Col_DataField, fields.empty() ? std::string() : fields.front().Field);
    Set_Index_State(row);
    Set_Position(row, sentence, grid_.Text(row, Col_DataField));
}

void Access_Table::Data_Field_Picked(int row, std::string data_field) {
    // Position is worked out again from the rows above for each new field.
    grid_.Set_Text(row, Col_DataField, data_field);
    Set_Position(row, grid_.Text(row, Col_Sentence), data_field);
}

Access_File_Check Check_Access_File(const Workspace& ws, const UI_Texts_Table& texts) {
    // Both files are read first, and either read can throw File_Error.
    const ParGen_File pargen = Read_ParGen(ws.File_ParGen);
    const std::vector<Access_Rule> rules = Read_Access_File(ws.File_NMEA_Access);
    Access_Table table;
    // The table shows at most 100 rules, so Controllo_dati checks only those, while Compile_Bank
    // below works on every rule in the file.
    table.Load_Rules(rules, Window_Channel_Mask(pargen));
    Access_File_Check check{table.Over_Table_Warning(texts), table.Controllo_dati(texts), {}, {}};

    std::vector<std::pair<int, std::string>> lines;
    const Bank_Result bank = Compile_Bank(pargen, rules);
    check.overlaps = Overlap_Warnings(texts, bank.rules);
    for (const Left_Out_Rule& rule : bank.left_out)
        lines.emplace_back(rule.row, Left_Out_Line(texts, rule));
    for (const Rule_Meaning& rule : bank.rules) {
        for (const Rule_Notice& notice : rule.notices) {
            // Rows the window does not show cannot be lost by saving it.
            if (notice.note != Rule_Note::Window_Loses || rule.row <= Access_Row_Count)
                lines.emplace_back(rule.row, Notice_Line(texts, rule, notice));
        }
    }
    // stable_sort orders lines by row and keeps their order within a row, so a row's left-out line
    // comes before its notices.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& line : lines)
        check.rule_warnings.push_back(std::move(line.second));
    return check;
}

} // namespace vantorel
