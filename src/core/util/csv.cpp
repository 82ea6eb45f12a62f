/*
 * Writes and reads semicolon-separated records. On writing, a cell that could start a spreadsheet
 * formula, or already starts with an apostrophe, gets an apostrophe in front. A cell holding a
 * separator, quote or line break is quoted, with its inner quotes doubled. On reading, Unguarded
 * removes that apostrophe again. Parse_Csv first has To_Utf8 turn the bytes into checked UTF-8,
 * then scans them with a quote state, returning either all records or a fault with its line and no
 * records.
 */
#include "util/csv.h"

#include "util/codepage.h"

namespace vantorel {

namespace {

constexpr std::string_view Formula_Start = "=+-@\t\r";
constexpr char Guard = '\'';

bool Needs_Guard(std::string_view cell) {
    return !cell.empty() &&
           (Formula_Start.find(cell[0]) != std::string_view::npos || cell[0] == Guard);
}

std::string Cell(const std::string& cell) {
    // Example: "=1+2" is written as "'=1+2" and "'a" as "''a", so reading removes exactly the one
    // apostrophe added.
    const std::string text = Needs_Guard(cell) ? Guard + cell : cell;
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string Unguarded(std::string cell) {
    // An apostrophe is removed only when the text after it would itself need one: "'=1" becomes
    // "=1", while "'a" stays as it is.
    if (cell.size() > 1 && cell[0] == Guard && Needs_Guard(std::string_view(cell).substr(1)))
        cell.erase(0, 1);
    return cell;
}

bool Is_Control(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Tab, carriage return and line feed pass; other bytes below 0x20 and DEL do not.
    return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F;
}

// The text as UTF-8, or the line and byte where it stops being text.
bool To_Utf8(std::string_view bytes, std::string& text, Csv_Records& result) {
    const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    if (utf16) {
        const bool big_endian = bytes[0] == '\xFE';
        bytes.remove_prefix(2);
        // An odd byte count is refused here rather than having its last byte dropped; the fault
        // points at that byte, counted with the mark.
        if (bytes.size() % 2 != 0) {
            result.fault = Csv_Fault::Not_Utf8;
            result.line = 1;
            result.byte = static_cast<int>(bytes.size() + 2);
            return false;
        }
        text = Utf16_To_Utf8(bytes, big_endian);
    } else {
        text = bytes;
    }
    // A mark converted along with the text is no part of it either.
    if (text.starts_with(Utf8_Bom))
        text.erase(0, Utf8_Bom.size());
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        const std::size_t at = pos;
        // An unpaired surrogate of UTF-16 comes out as U+FFFD.
        if (!Next_Code_Point(text, pos, cp) || (utf16 && cp == 0xFFFD)) {
            result.fault = Csv_Fault::Not_Utf8;
            result.line = line;
            // byte is 1-based within its line and counted in the UTF-8 text, so for UTF-16 input
            // it need not match offsets in the file.
            result.byte = static_cast<int>(at - line_start) + 1;
            return false;
        }
        if (cp == '\n') {
            ++line;
            line_start = pos;
        }
    }
    return true;
}

} // namespace

std::string Csv_Record(const std::vector<std::string>& cells) {
    std::string out;
    for (std::size_t i = 0; i < cells.size(); ++i)
        out += (i ? ";" : "") + Cell(cells[i]);
    return out + "\r\n";
}

Csv_Records Parse_Csv(std::string_view bytes) {
    Csv_Records result;
    std::string text;
    if (!To_Utf8(bytes, text, result))
        return result;
    // Returns a copy of result with its records cleared, so a fault never comes with part of the
    // data.
    const auto fail = [&result](Csv_Fault fault, int line) {
        result.fault = fault;
        result.line = line;
        result.records.clear();
        return result;
    };
    std::vector<std::string> record;
    std::string cell;
    bool quoted = false, any = false;
    int line = 1, quote_line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // any marks text since the last line end, so a final line without a break still makes a
        // record and a trailing break adds no empty one.
        any = true;
        // Checked before the quote state, so control characters are refused inside quotes too.
        if (Is_Control(c))
            return fail(Csv_Fault::Control_Char, line);
        // A line feed counts here in both states; a carriage return counts only outside quotes, in
        // the line-end branch.
        if (c == '\n')
            ++line;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
                // Only a separator or a line end may follow a closing quote.
                if (i + 1 < text.size() && text[i + 1] != ';' && text[i + 1] != '\r' &&
                    text[i + 1] != '\n')
                    return fail(Csv_Fault::Stray_Quote, line);
            } else {
                cell += c;
            }
        } else if (c == '"') {
            // A quote may only open a cell, so a"b fails; inside a quoted cell a quote is written
            // doubled.
            if (!cell.empty())
                return fail(Csv_Fault::Stray_Quote, line);
            quoted = true;
            quote_line = line;
        } else if (c == ';') {
            record.push_back(Unguarded(std::move(cell)));
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            // A "\r\n" pair is one line end; the line feed's count is added here, as the top of
            // the loop saw only the carriage return.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i, ++line;
            else if (c == '\r')
                ++line;
            record.push_back(Unguarded(std::move(cell)));
            cell.clear();
            result.records.push_back(std::move(record));
            record.clear();
            any = false;
        } else {
            cell += c;
        }
    }
    // An unclosed quote is reported at the line where it opened.
    if (quoted)
        return fail(Csv_Fault::Open_Quote, quote_line);
    // Example: "a;b\r\nc" gives the records [a, b] and [c].
    if (any) {
        record.push_back(Unguarded(std::move(cell)));
        result.records.push_back(std::move(record));
    }
    return result;
}

} // namespace vantorel
