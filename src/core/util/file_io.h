#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel {

// The whole file as bytes. Throws File_Error with the system's message.
std::string Read_File_Bytes(const std::filesystem::path& path);

// Replaces the file as a whole: the bytes go to a temporary file beside it,
// which is then renamed over the target, so a failed write never leaves a
// half-written file behind. Throws File_Error with the system's message.
void Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes);

} // namespace vantorel
