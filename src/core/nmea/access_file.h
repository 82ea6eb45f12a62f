#pragma once

#include "text/ui_texts.h"
#include "util/xml.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What both access windows, the objects map and the image compiler share about
// the access table file NMEA_0183_Set_Access.xml and the channel mask.
namespace vantorel {

inline constexpr int Access_Row_Count = 100; // table rows in both windows
inline constexpr int Max_Position = 1999;    // last byte of the data array
inline constexpr const char* Access_Root = "NMEA_0183";
inline constexpr const char* Access_Listener = "NMEA_Listener";
inline constexpr const char* Access_Row = "row";
inline constexpr std::string_view Access_Version = "1.117";
inline constexpr std::string_view Access_Version_Old = "1.007";

// One row element of the access file: each attribute's text as it stands,
// nullopt when the row has no such attribute. What a row means to the windows,
// the checks and the image is read once, by Interpret_Rules
// (image/rule_meaning.h); the raw texts stay for writing the row back.
struct Access_Rule {
    std::optional<std::string> Enable, Serial_Channel, Sentence, Index, DataField, PortOperation,
        SwapAll, Swap16, Position, Mnemonic;

    // The access window shows every rule enabled but those marked "N"; the
    // image and the objects map take only those marked "Y".
    bool Window_Enabled() const { return Enable != "N"; }
    bool Image_Enabled() const { return Enable == "Y"; }
};

// The row element's attributes in the order the access window writes them,
// and the member each fills; also the columns 1 to 10 of the access table.
struct Access_Attribute {
    const char* name;
    std::optional<std::string> Access_Rule::*member;
};
inline constexpr std::array<Access_Attribute, 10> Access_Attributes = {{
    {"Enable", &Access_Rule::Enable},
    {"Serial_Channel", &Access_Rule::Serial_Channel},
    {"Sentence", &Access_Rule::Sentence},
    {"Index", &Access_Rule::Index},
    {"DataField", &Access_Rule::DataField},
    {"PortOperation", &Access_Rule::PortOperation},
    {"SwapAll", &Access_Rule::SwapAll},
    {"Swap16", &Access_Rule::Swap16},
    {"Position", &Access_Rule::Position},
    {"Mnemonic", &Access_Rule::Mnemonic},
}};

// The attributes of the simple window's version 1.007, in the order it writes them.
inline constexpr std::array<Access_Attribute, 5> Access_Attributes_Old = {{
    {"Enable", &Access_Rule::Enable},
    {"Sentence", &Access_Rule::Sentence},
    {"Index", &Access_Rule::Index},
    {"Serial_Channel", &Access_Rule::Serial_Channel},
    {"Mnemonic", &Access_Rule::Mnemonic},
}};

// The attribute's text, or `missing` when the row has none.
std::string Text_Or(const std::optional<std::string>& text, std::string_view missing);

// The rows of a parsed access file, in file order. The NMEA_Listener element
// is looked up under the document's first element, so that a declaration or
// comment put in front by hand loses no rules; no rows when the file is
// missing or has none.
std::vector<Access_Rule> Read_Access_Rules(const Xml_File& file);
// The same from the file; one that exists and does not parse throws File_Error.
std::vector<Access_Rule> Read_Access_File(const std::filesystem::path& file_access);

// The one writer of the access file: the document of the rules in file order,
// every attribute of the version on every row (a missing one as empty), as
// version 1.117 or, for the simple window, 1.007.
void Build_Access_Document(pugi::xml_document& doc, const std::vector<Access_Rule>& rules,
                           bool old_version = false);
// The same, replacing the file atomically. Throws File_Error.
void Save_Access_File(const std::filesystem::path& file_access,
                      const std::vector<Access_Rule>& rules, bool old_version = false);

// The channels in use for the access windows: all three unless the
// communication settings file says "0" for a channel's enable key. A settings
// file that exists and does not parse throws File_Error.
int Read_Channel_Mask(const std::filesystem::path& file_pargen);

// The channel names the windows offer for a mask, in channel-code order.
std::vector<std::string> Offered_Channels(int mask);

// For a file with more rules than the windows' rows: the warning shown on
// opening it and the question asked before OK writes fewer; "" otherwise
// (fewer rules after a deletion in an ordinary file is what the user asked for).
std::string Over_Table_Warning(const UI_Texts_Table& texts, int file_rules);
std::string Fewer_Rules_Question(const UI_Texts_Table& texts, int file_rules, int saved_rules);

// "RS485 / RS422" for the old and the current name of the first RS485 line
// (any case, surrounding blanks), else the text unchanged.
std::string Get_Serial_Channel(std::string_view ser_cha);

// Whether the upper-cased, trimmed channel name is one the mask has in use.
bool Check_Serial(std::string_view serial, int mask);

} // namespace vantorel
