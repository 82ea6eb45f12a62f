/*
 * Holds the program's texts in a fixed-size table of slots, first filled with the built-in English
 * texts and then overlaid by the "STR<index> = text" lines of a language file. It also writes the
 * table back out in that same line form. File bytes are decoded to UTF-8 before the lines are
 * split, and a line that does not parse leaves its slot as it was. Load_Lang picks the file,
 * falling back to the default language, and the format helpers fill "%d" and "%s" marks.
 */
#include "text/ui_texts.h"

#include "app/build_constants.h"
#include "text/default_texts.h"
#include "util/ascii.h"
#include "util/codepage.h"
#include "util/file_io.h"
#include "util/int_conv.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// Marks an empty slot. operator[] returns a reference to it for an index out of range, and
// Lang_File_Text skips any slot equal to it.
const std::string Blank = " ";
constexpr std::string_view Pilcrow = "\xC2\xB6"; // U+00B6 in UTF-8
constexpr std::string_view Note_Mark = "/#/";

bool Starts_With(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// The language's file: name + ".lng", the extension in any case, as the
// options window lists them.
std::optional<fs::path> Lang_File(const fs::path& language_dir, const std::string& name) {
    std::error_code ec;
    const fs::path exact = language_dir / (name + ".lng");
    // The error code keeps the existence test and the directory scan from throwing; a missing
    // directory gives an empty scan and nullopt.
    if (fs::exists(exact, ec))
        return exact;
    for (const auto& entry : fs::directory_iterator(language_dir, ec)) {
        const fs::path& file = entry.path();
        // Only the extension is compared without case; the stem must match the name exactly.
        if (file.stem().string() == name && Same_Text_No_Case(file.extension().string(), ".lng"))
            return file;
    }
    return std::nullopt;
}

// Each mark in turn replaced by the next value; the values are not searched
// for marks themselves.
template <typename Values>
std::string Fill_Marks(std::string_view text, std::string_view mark, const Values& values) {
    std::string out;
    auto next = values.begin();
    std::size_t from = 0;
    // Searching the original text from past the last mark means an inserted value is never
    // scanned. Example: "%d of %d" with {3} gives "3 of %d", because the loop stops when the
    // values run out.
    for (std::size_t at = text.find(mark); at != std::string_view::npos && next != values.end();
         at = text.find(mark, from)) {
        out.append(text.substr(from, at - from)).append(*next++);
        from = at + mark.size();
    }
    return out.append(text.substr(from));
}

} // namespace

void UI_Texts_Table::Load_Default_Texts() {
    texts_.assign(Slot_Count, Blank);
    for (const Default_Text& t : Default_Texts)
        texts_[static_cast<std::size_t>(t.index)] = t.text;
}

const std::string& UI_Texts_Table::operator[](int index) const {
    if (index < 0 || index >= UI_Texts_Count())
        return Blank;
    return texts_[static_cast<std::size_t>(index)];
}

std::string Format_Numbers(std::string_view text, std::initializer_list<long long> numbers) {
    std::vector<std::string> values;
    for (const long long n : numbers)
        values.push_back(std::to_string(n));
    return Fill_Marks(text, "%d", values);
}

std::string Format_Texts(std::string_view text, std::initializer_list<std::string_view> values) {
    return Fill_Marks(text, "%s", values);
}

std::string Decode_Lang_Bytes(std::string_view bytes) {
    // The byte-order marks are tested before validity, so a marked file never reaches the code
    // page fallback.
    if (Starts_With(bytes, "\xEF\xBB\xBF"))
        return std::string(bytes.substr(3));
    if (Starts_With(bytes, "\xFF\xFE"))
        return Utf16_To_Utf8(bytes.substr(2), false);
    if (Starts_With(bytes, "\xFE\xFF"))
        return Utf16_To_Utf8(bytes.substr(2), true);
    if (Is_Valid_Utf8(bytes))
        return std::string(bytes);
    return Cp1252_To_Utf8(bytes);
}

void UI_Texts_Table::Read_Lang_Line(std::string_view line) {
    line = Trim(line);
    if (!Starts_With(line, "STR"))
        return;
    const std::size_t eq = line.find('=');
    // An eq below 4, as in "STR=x", leaves no room for an index. Example: in "STR12 = Save", eq is
    // 6 and the index text is "12", the two characters from position 3.
    if (eq == std::string_view::npos || eq < 4)
        return;
    // The character just before "=" never belongs to the index.
    const auto index = Str_To_Int(Trim(line.substr(3, eq - 4)));
    if (!index || *index < 0 || *index >= UI_Texts_Count())
        return;
    std::string_view value = Trim(line.substr(eq + 1));
    // An empty value keeps the slot's current text, whether built-in or from an earlier line.
    if (value.empty())
        return;
    // The note mark is cut before pilcrows are handled, so it ends the value even inside a pilcrow
    // pair.
    if (const std::size_t note = value.find(Note_Mark); note != std::string_view::npos) {
        value = Trim(value.substr(0, note));
        if (value.empty())
            return;
    }
    // A pilcrow pair keeps blanks at either end; text after a pilcrow is dropped.
    if (Starts_With(value, Pilcrow))
        value.remove_prefix(Pilcrow.size());
    // Example: "¶ Save ¶" loses its leading pilcrow and is cut at the next one, leaving " Save "
    // with both blanks.
    value = value.substr(0, value.find(Pilcrow));
    texts_[static_cast<std::size_t>(*index)] = std::string(value);
}

void UI_Texts_Table::Read_Lang_Bytes(std::string_view bytes) {
    const std::string text = Decode_Lang_Bytes(bytes);
    std::string_view rest = text;
    while (!rest.empty()) {
        // A "\r\n" pair yields an empty line between the two breaks, which Read_Lang_Line ignores.
        // A last line without a break is read too.
        const std::size_t end = rest.find_first_of("\r\n");
        Read_Lang_Line(rest.substr(0, end));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
}

void UI_Texts_Table::Read_Lang_File(const fs::path& path) {
    Read_Lang_Bytes(Read_File_Bytes(path));
}

void Load_Lang(Workspace& ws, UI_Texts_Table& texts) {
    // The defaults go in first, so any slot the file does not set keeps its English text.
    texts.Load_Default_Texts();
    std::optional<fs::path> file = Lang_File(ws.Language_Dir, ws.Lang_Name);
    if (!file) {
        // Lang_Name changes even when the default language's file is missing as well; in that case
        // the built-in texts stay.
        ws.Lang_Name = build::Default_Language;
        file = Lang_File(ws.Language_Dir, ws.Lang_Name);
        if (!file)
            return;
    }
    try {
        texts.Read_Lang_File(*file);
    } catch (...) {
        // A read that fails partway may have overlaid some slots; resetting before rethrowing
        // leaves only the built-in texts.
        texts.Load_Default_Texts();
        throw;
    }
}

std::string Lang_File_Text(const UI_Texts_Table& texts) {
    std::string out;
    for (int i = 0; i < texts.UI_Texts_Count(); ++i) {
        if (texts[i] == Blank)
            continue;
        out += "STR" + std::to_string(i) + " = ";
        // The pilcrow pair keeps blanks at both ends of the text through the trimming in
        // Read_Lang_Line.
        out += Pilcrow;
        out += texts[i];
        out += Pilcrow;
        out += "\n";
    }
    return out;
}

} // namespace vantorel
