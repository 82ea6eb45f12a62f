#pragma once

#include "app/workspace.h"
#include "comm/pargen.h"
#include "nmea/access_file.h"
#include "text/grid_table.h"
#include "text/ui_texts.h"
#include "util/ascii.h"
#include "util/xml.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The access table as the access window (TFNMEA_0183_Set_Access2) edits it:
// one conversion rule per row, saved as version 1.117 of the access file.
namespace vantorel {

enum Access_Col {
    Col_N = 0,
    Col_Enable = 1,
    Col_Serial_Channel = 2,
    Col_Sentence = 3,
    Col_Index = 4,
    Col_DataField = 5,
    Col_PortOperation = 6,
    Col_SwapAll = 7,
    Col_Swap16 = 8,
    Col_Position = 9,
    Col_Mnemonic = 10,
    Access_Col_Count = 11
};

// Whether a rule on this sentence number needs its Index (GSV, VDM, XDR,
// $PJELA, $VTHA0 to $VTHA5, $VTHS0).
bool Index_Editable(int sentence_number);

class Access_Table {
public:
    // The grid with its columns, editors and lists, and 100 empty rows.
    Access_Table();

    Grid_Table& Grid() { return grid_; }
    const Grid_Table& Grid() const { return grid_; }

    // Headers and header hints from the UI text table.
    void Set_Lang(const UI_Texts_Table& texts);

    // The channel mask and the offered channel names (the list of column 2).
    int Enable_Serial() const { return enable_serial_; }
    const std::vector<std::string>& SerialChannel_SL() const {
        return grid_.Column(Col_Serial_Channel).Items;
    }

    // Every row back to its number, Enable checked, all else empty.
    void Reset();
    // Loads the files as the window does when shown. A file that exists and
    // does not parse throws File_Error and leaves the table as it was.
    void Load(const std::filesystem::path& file_access, const std::filesystem::path& file_pargen);
    // Resets the table to this mask and fills it from a parsed access file.
    void Load_Document(const Xml_File& file, int mask);
    void Load_Rules(const std::vector<Access_Rule>& rules, int mask);

    // How many rules the last loaded file held; it may hold more than the
    // table's rows, which the window then cannot keep.
    int File_Rule_Count() const { return file_rules_; }
    // The rules OK would write: the rows before the first empty sentence.
    int Rule_Count() const;
    // The warning shown on opening a file with more rules than the table has
    // rows; "" for any other file.
    std::string Over_Table_Warning(const UI_Texts_Table& texts) const;
    // The question asked before OK writes fewer rules than such a file held;
    // "" when there is nothing to ask.
    std::string Fewer_Rules_Question(const UI_Texts_Table& texts) const;

    // The rules OK would write, as the file will hold them.
    std::vector<Access_Rule> Rules_To_Save() const;
    // The version 1.117 document: rows in order up to the first empty sentence.
    void Build_Document(pugi::xml_document& doc) const;
    // Build_Document, replacing the file atomically. Throws File_Error.
    void Save(const std::filesystem::path& file_access) const;

    // The OK-time checks: the first error as the window shows it ("Error row
    // 3!! Data Field Must be Selected"), "" when every rule passes.
    std::string Controllo_dati(const UI_Texts_Table& texts) const;

    // The question asked once the checks pass and before OK writes the file,
    // when rows below an empty row would not be saved or rules would not
    // reach the image with these communication settings, or not as written
    // ("0x10" as position 16); "" when none of these.
    std::string Save_Question(const UI_Texts_Table& texts, const ParGen_File& pargen) const;

    // The first free byte after the nearest complete enabled rule above the row.
    int Get_Last_Position(int row) const;
    // Writes the proposed position of the sentence and field into the row.
    void Set_Position(int row, std::string_view sentence, std::string_view data_field);
    // Makes the row's Index cell editable or read-only by its sentence.
    void Set_Index_State(int row);
    // Set_Index_State on every row: after a row routine the state follows the
    // moved rules, not the row numbers.
    void Set_Index_States();

    // The descriptions offered for the row's data field: those of its sentence.
    std::vector<std::string> Data_Field_Items(int row) const;
    // A sentence picked from the list: first field, Index state, position.
    void Sentence_Picked(int row, std::string sentence);
    // A data field picked from the list: the position follows.
    void Data_Field_Picked(int row, std::string data_field);

private:
    bool Enabled(int row) const { return grid_.Checked(row, Col_Enable); }
    bool Sentence_Empty(int row) const { return Trim(grid_.Text(row, Col_Sentence)).empty(); }
    // Whether a row holds anything a user entered besides its sentence.
    bool Row_Has_Data(int row) const;

    Grid_Table grid_;
    int enable_serial_;
    int file_rules_ = 0;
};

// What the access window would say about the saved file: the warning it shows
// on opening ("" when none) and the first error of its OK-time checks ("" when
// every rule passes).
struct Access_File_Check {
    std::string warning;
    std::string error;
    // One line for each rule that will not reach the image, or that the
    // access window would lose when it saves the table, in row order.
    std::vector<std::string> rule_warnings;
    // One line for each pair of rules in the image whose bytes overlap.
    std::vector<std::string> overlaps;
};

// Loads the configuration's access file as the access window does and checks
// it. Throws File_Error for a file that does not parse.
Access_File_Check Check_Access_File(const Workspace& ws, const UI_Texts_Table& texts);

} // namespace vantorel
