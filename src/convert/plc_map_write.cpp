// The register map as CSV for spreadsheets, JSON for scripts, Markdown and
// HTML for people.
#include "convert/plc_map.h"
#include "image/left_out.h"
#include "nmea/catalogue.h"
#include "util/csv.h"
#include "util/json.h"

#include <array>

namespace vantorel::emu {

namespace {

// Indices into UI_Texts_Table. The writers read the headers as Text_First_Header + i for i below
// Header_Count, so those texts must stay consecutive, and the type texts start just past the last
// header.
constexpr int Text_Title = 1263;
constexpr int Text_First_Header = 1264; // 15 headers, Row to Notes
constexpr int Header_Count = 15;
constexpr int Text_Unsigned = 1279;
constexpr int Text_Signed = 1280;
constexpr int Text_Float = 1281;
constexpr int Text_Character = 1282;
constexpr int Text_Characters = 1283;
constexpr int Text_Odd = 1284;
constexpr int Text_Shares = 1285;
constexpr int Text_How_To_Read = 1286;

// Integer kinds format their bit width into the text, so a 2-byte signed value passes 16. Text
// kinds fall through to the characters text with the byte count.
std::string Type_Text(const UI_Texts_Table& texts, Field_Format f) {
    switch (f.kind) {
    case Value_Kind::Unsigned:
        return Format_Numbers(texts[Text_Unsigned], {8 * f.size});
    case Value_Kind::Signed:
        return Format_Numbers(texts[Text_Signed], {8 * f.size});
    case Value_Kind::Float:
        return texts[Text_Float];
    case Value_Kind::Character:
        return texts[Text_Character];
    case Value_Kind::Text:
        break;
    }
    return Format_Numbers(texts[Text_Characters], {f.size});
}

// The machine-readable type for the JSON "type" key. Any Float is named float32 whatever its size.
std::string Type_Id(Field_Format f) {
    switch (f.kind) {
    case Value_Kind::Unsigned:
        return "uint" + std::to_string(8 * f.size);
    case Value_Kind::Signed:
        return "int" + std::to_string(8 * f.size);
    case Value_Kind::Float:
        return "float32";
    case Value_Kind::Character:
        return "char";
    case Value_Kind::Text:
        break;
    }
    return "string";
}

// A single register prints alone, for example "5"; otherwise both ends print, for example "5-7".
std::string Range(int first, int last) {
    return first == last ? std::to_string(first)
                         : std::to_string(first) + "-" + std::to_string(last);
}

// Joins the notes with "; " in a fixed order: odd start, then one note per shared register, then
// the rule's notices except Window_Loses.
std::string Notes(const UI_Texts_Table& texts, const Register_Line& line) {
    std::string notes;
    auto add = [&](const std::string& note) { notes += (notes.empty() ? "" : "; ") + note; };
    if (line.Odd_Start())
        add(texts[Text_Odd]);
    for (const Register_Line::Shared& s : line.shares_with)
        add(Format_Numbers(texts[Text_Shares], {s.reg, s.row}));
    for (const Rule_Notice& n : line.rule.notices) {
        if (n.note != Rule_Note::Window_Loses)
            add(Notice_Text(texts, line.rule, n));
    }
    return notes;
}

// One line's cells, in header order.
std::array<std::string, Header_Count> Cells(const UI_Texts_Table& texts, const Register_Line& l) {
    // The cell order must match the header texts. Register numbers are zero-based, and the
    // reference column adds 40001. Registers 2 to 3 therefore read "40003-40004". A line without
    // registers leaves both register cells empty, and text values leave the scale cell empty.
    // post_op indexes Post_Operations directly, so it must be one of that table's codes.
    return {std::to_string(l.row),
            l.channel,
            l.sentence,
            l.field,
            std::to_string(l.instance),
            std::string(Post_Operations[static_cast<std::size_t>(l.post_op)]),
            std::to_string(l.position),
            std::to_string(l.length),
            l.Has_Registers() ? Range(l.First_Register(), l.Last_Register()) : std::string(),
            l.Has_Registers() ? Range(40001 + l.First_Register(), 40001 + l.Last_Register())
                              : std::string(),
            Type_Text(texts, l.format),
            l.Byte_Order(),
            l.Is_Number() ? Number_Text(l.Scale()) : std::string(),
            l.mnemonic,
            Notes(texts, l)};
}

// A header row from the texts, then one record per line; the configuration name is not written to
// CSV.
std::string Csv(const std::vector<Register_Line>& lines, const UI_Texts_Table& texts) {
    std::string out(Utf8_Bom); // spreadsheets read UTF-8 by its mark
    std::vector<std::string> headers;
    for (int i = 0; i < Header_Count; ++i)
        headers.push_back(texts[Text_First_Header + i]);
    out += Csv_Record(headers);
    for (const Register_Line& l : lines) {
        const auto cells = Cells(texts, l);
        out += Csv_Record({cells.begin(), cells.end()});
    }
    return out;
}

std::string Json(const std::vector<Register_Line>& lines, const UI_Texts_Table& texts,
                 const std::string& configuration) {
    // Built by concatenation. Text values pass through Json_String, and numbers and null go in
    // raw. "register" is the first zero-based register and "registers" is the count, 0 when there
    // are none. Each register object starts on its own line.
    std::string out = "{\"configuration\":" + Json_String(configuration) + ",\"registers\":[";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Register_Line& l = lines[i];
        out +=
            std::string(i ? ",\n" : "\n") + "{\"row\":" + std::to_string(l.row) +
            ",\"channel\":" + Json_String(l.channel) + ",\"sentence\":" + Json_String(l.sentence) +
            ",\"field\":" + Json_String(l.field) + ",\"index\":" + std::to_string(l.instance) +
            ",\"post_operation\":" +
            Json_String(Post_Operations[static_cast<std::size_t>(l.post_op)]) +
            ",\"byte\":" + std::to_string(l.position) + ",\"length\":" + std::to_string(l.length) +
            ",\"register\":" + (l.Has_Registers() ? std::to_string(l.First_Register()) : "null") +
            ",\"registers\":" +
            std::to_string(l.Has_Registers() ? l.Last_Register() - l.First_Register() + 1 : 0) +
            ",\"reference\":" +
            (l.Has_Registers() ? std::to_string(40001 + l.First_Register()) : "null") +
            ",\"type\":" + Json_String(Type_Id(l.format)) +
            ",\"byte_order\":" + Json_String(l.Byte_Order()) +
            ",\"scale\":" + (l.Is_Number() ? Number_Text(l.Scale()) : "null") +
            ",\"mnemonic\":" + Json_String(l.mnemonic) +
            ",\"odd_start\":" + (l.Odd_Start() ? "true" : "false") +
            ",\"notes\":" + Json_String(Notes(texts, l)) + ",\"shares_with\":[";
        // One object per shared register, listed in the order Build_Register_Map recorded them.
        for (std::size_t k = 0; k < l.shares_with.size(); ++k)
            out += std::string(k ? "," : "") + "{\"row\":" + std::to_string(l.shares_with[k].row) +
                   ",\"register\":" + std::to_string(l.shares_with[k].reg) + "}";
        out += "]}";
    }
    return out + "\n]}\n";
}

// HTML mode replaces & < > and " with entities. Markdown mode backslash-escapes the characters
// that would end a cell or start emphasis or code, turns each newline into <br> and drops carriage
// returns. Each character is handled once, so an inserted entity or <br> is never escaped again.
std::string Escaped(const std::string& text, bool html) {
    std::string out;
    for (char c : text) {
        if (html && c == '&')
            out += "&amp;";
        else if (html && c == '<')
            out += "&lt;";
        else if (html && c == '>')
            out += "&gt;";
        else if (html && c == '"')
            out += "&quot;";
        else if (!html && std::string_view("|\\*_`<>").find(c) != std::string_view::npos)
            out += std::string("\\") + c;
        else if (!html && c == '\n')
            out += "<br>"; // a line break would end the table's row
        else if (!html && c == '\r')
            continue;
        else
            out += c;
    }
    return out;
}

std::string Markdown(const std::vector<Register_Line>& lines, const UI_Texts_Table& texts,
                     const std::string& configuration) {
    // Title and reading guide first, then the header row and a "---|" separator row with one
    // column per header, which Markdown needs to recognise a table.
    std::string out = "# " + Escaped(texts[Text_Title] + ": " + configuration, false) + "\n\n" +
                      Escaped(texts[Text_How_To_Read], false) + "\n\n|";
    for (int i = 0; i < Header_Count; ++i)
        out += " " + Escaped(texts[Text_First_Header + i], false) + " |";
    out += "\n|";
    for (int i = 0; i < Header_Count; ++i)
        out += "---|";
    out += "\n";
    for (const Register_Line& l : lines) {
        out += "|";
        for (const std::string& cell : Cells(texts, l))
            out += " " + Escaped(cell, false) + " |";
        out += "\n";
    }
    return out;
}

std::string Html(const std::vector<Register_Line>& lines, const UI_Texts_Table& texts,
                 const std::string& configuration) {
    const std::string title = Escaped(texts[Text_Title] + ": " + configuration, true);
    // The style sheet is set for printing: A4 landscape, the header row repeated on each printed
    // page and no row split across pages. The title is escaped once and used for both the window
    // title and the heading.
    std::string out = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
                      "</title>\n<style>\n"
                      "@page { size: A4 landscape; margin: 10mm; }\n"
                      "body { font-family: sans-serif; font-size: 8pt; color: #333; }\n"
                      "h1 { font-size: 12pt; }\n"
                      "table { border-collapse: collapse; width: 100%; }\n"
                      "th, td { border: 1px solid #999; padding: 2px 4px; text-align: left; "
                      "vertical-align: top; }\n"
                      "th { background: #eee; }\n"
                      "thead { display: table-header-group; }\n"
                      "tr { page-break-inside: avoid; }\n"
                      "</style>\n</head>\n<body>\n<h1>" +
                      title + "</h1>\n<p>" + Escaped(texts[Text_How_To_Read], true) +
                      "</p>\n<table width=\"100%\">\n<thead><tr>";
    for (int i = 0; i < Header_Count; ++i)
        out += "<th>" + Escaped(texts[Text_First_Header + i], true) + "</th>";
    out += "</tr></thead>\n<tbody>\n";
    for (const Register_Line& l : lines) {
        out += "<tr>";
        for (const std::string& cell : Cells(texts, l))
            out += "<td>" + Escaped(cell, true) + "</td>";
        out += "</tr>\n";
    }
    return out + "</tbody>\n</table>\n</body>\n</html>\n";
}

} // namespace

std::string Write_Register_Map(const std::vector<Register_Line>& lines, Map_Format format,
                               const UI_Texts_Table& texts, const std::string& configuration) {
    // Any value not named here, Html included, gets the HTML page.
    switch (format) {
    case Map_Format::Csv:
        return Csv(lines, texts);
    case Map_Format::Json:
        return Json(lines, texts, configuration);
    case Map_Format::Markdown:
        return Markdown(lines, texts, configuration);
    case Map_Format::Html:
        break;
    }
    return Html(lines, texts, configuration);
}

} // namespace vantorel::emu
