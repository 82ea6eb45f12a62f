#pragma once

#include "app/workspace.h"

#include <filesystem>
#include <string>
#include <string_view>

// The objects map: a CSV list of where every field of the enabled rules lies
// in the data array, whole sentences packed from byte 0 in rule order.
namespace vantorel {

inline constexpr std::string_view Objects_Map_Header = "Byte; Sentence; Field; Serial; Mnemonic;";

// "12-13-14-15" for 4 bytes from 12; "" when count is 0 or less.
std::string Byte_List(int first, int count);

// The map's lines (UTF-8, each ended by CR LF) from the saved access file.
// A file that exists and does not parse throws File_Error.
std::string Objects_Map_Text(const std::filesystem::path& file_access);

// Writes the map of the workspace's access file to file_name in Windows-1252
// ("?" for what it cannot hold), replacing it atomically. Throws File_Error.
void Create_Objects_Map(const Workspace& ws, const std::filesystem::path& file_name);

// The chosen name with ".csv" appended unless it ends in ".csv" in any case.
std::string With_Csv_Extension(std::string_view name);

} // namespace vantorel
