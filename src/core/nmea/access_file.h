#pragma once

#include "util/xml.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What both access windows, the objects map and the image compiler share about
// the access table file NMEA_0183_Set_Access.xml and the channel mask.
namespace vantorel {

inline constexpr int Access_Row_Count = 100; // table rows in both windows
inline constexpr const char* Access_Root = "NMEA_0183";
inline constexpr const char* Access_Listener = "NMEA_Listener";
inline constexpr const char* Access_Row = "row";
inline constexpr std::string_view Access_Version = "1.117";
inline constexpr std::string_view Access_Version_Old = "1.007";

// The NMEA_Listener element under the document's first element, so that a
// declaration or comment put in front by hand loses no rules; empty when the
// file is missing or has none.
pugi::xml_node Access_Listener_Node(const Xml_File& file);

// The text of an attribute, or `missing` when the row has no such attribute.
std::string Attribute_Or(pugi::xml_node row, const char* name, std::string_view missing);

// The channels in use for the access windows: all three unless the
// communication settings file says "0" for a channel's enable key. A settings
// file that exists and does not parse throws File_Error.
int Read_Channel_Mask(const std::filesystem::path& file_pargen);

// The channel names the windows offer for a mask, in channel-code order.
std::vector<std::string> Offered_Channels(int mask);

// "RS485 / RS422" for the old and the current name of the first RS485 line
// (any case, surrounding blanks), else the text unchanged.
std::string Get_Serial_Channel(std::string_view ser_cha);

// Whether the upper-cased, trimmed channel name is one the mask has in use.
bool Check_Serial(std::string_view serial, int mask);

} // namespace vantorel
