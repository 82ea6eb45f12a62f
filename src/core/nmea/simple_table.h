#pragma once

#include "nmea/access_file.h"
#include "text/grid_table.h"
#include "text/ui_texts.h"
#include "util/xml.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The access table as the simple sentence window (TFNMEA_0183_Set_Access)
// edits it: one whole sentence per row, saved as version 1.007.
namespace vantorel {

enum Simple_Col {
    Sim_Col_N = 0,
    Sim_Col_Enable = 1,
    Sim_Col_Sentence = 2,
    Sim_Col_Index = 3,
    Sim_Col_Serial_Channel = 4,
    Sim_Col_Mnemonic = 5,
    Simple_Col_Count = 6
};

// Supported identifiers sorted ascending ignoring case ("$..." first).
std::vector<std::string> Sorted_Supported_Sentences();

// Whether the sentence cell text gives the row an Index (XDR, $PJELA).
bool Simple_Index_Editable(std::string_view sentence);

class Simple_Access_Table {
public:
    Simple_Access_Table();

    Grid_Table& Grid() { return grid_; }
    const Grid_Table& Grid() const { return grid_; }

    void Set_Lang(const UI_Texts_Table& texts);

    int Enable_Serial() const { return enable_serial_; }

    // Every row back to its number, enable "Y", all else empty, Index read-only.
    void Reset();
    // Loads the files as the window does when shown. A file that exists and
    // does not parse throws File_Error and leaves the table as it was.
    void Load(const std::filesystem::path& file_access, const std::filesystem::path& file_pargen);
    void Load_Document(const Xml_File& file, int mask);

    // The rules OK would write: the rows before the first empty sentence.
    int Rule_Count() const;
    // As in the access window: the warning on opening a file with more rules
    // than the table has rows, and the question before OK writes fewer.
    std::string Over_Table_Warning(const UI_Texts_Table& texts) const {
        return vantorel::Over_Table_Warning(texts, file_rules_);
    }
    std::string Fewer_Rules_Question(const UI_Texts_Table& texts) const {
        return vantorel::Fewer_Rules_Question(texts, file_rules_, Rule_Count());
    }

    // Index cells editable on XDR and $PJELA rows, read-only elsewhere.
    void Enable_Index_Cell();

    // The version 1.007 document: rows in order up to the first empty sentence.
    // The rules OK would write, as version 1.007 holds them.
    std::vector<Access_Rule> Rules_To_Save() const;
    void Build_Document(pugi::xml_document& doc) const;
    void Save(const std::filesystem::path& file_access) const;

    // The OK-time checks: the first error as the window shows it, "" when none.
    std::string Controllo_dati(const UI_Texts_Table& texts) const;

private:
    Grid_Table grid_;
    int enable_serial_;
    int file_rules_ = 0;
};

} // namespace vantorel
