#pragma once

#include "app/workspace.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Every caption, hint and message of the program, by fixed index. A slot
// without a text holds a single blank.
class UI_Texts_Table {
public:
    static constexpr int Slot_Count = 1600;

    // Empties the table and fills it with the built-in English texts.
    void Load_Default_Texts();

    // Overlays the table with the entries of a language file. Throws
    // File_Error when the file cannot be opened or read.
    void Read_Lang_File(const std::filesystem::path& path);

    // Overlays the table with the entries of a language file's bytes
    // (byte-order mark, else UTF-8 when valid, else Windows-1252).
    void Read_Lang_Bytes(std::string_view bytes);

    // The text of a slot; " " for an index outside the table.
    const std::string& operator[](int index) const;

    int UI_Texts_Count() const { return static_cast<int>(texts_.size()); }

private:
    void Read_Lang_Line(std::string_view line);

    std::vector<std::string> texts_;
};

// The text with each "%d" in turn replaced by the next number; a "%d" left
// over when the numbers run out stays as it is.
std::string Format_Numbers(std::string_view text, std::initializer_list<long long> numbers);

// The same with each "%s" replaced by the next text (a name, a path, a
// message from another program).
std::string Format_Texts(std::string_view text, std::initializer_list<std::string_view> values);

// Decodes a language file's bytes into UTF-8.
std::string Decode_Lang_Bytes(std::string_view bytes);

// Rebuilds the table for ws.Lang_Name with English as fallback, which may set
// Lang_Name to "English". A file that exists but cannot be read throws
// File_Error after the table has been reset to the built-in texts.
void Load_Lang(Workspace& ws, UI_Texts_Table& texts);

// The table as a language file: "STR<index> = ¶<text>¶" for every slot that
// is not a single blank, in index order, one line each.
std::string Lang_File_Text(const UI_Texts_Table& texts);

} // namespace vantorel
