#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel {

// Far above any file the program reads; a larger one is refused unread.
inline constexpr std::size_t Max_Read_Size = std::size_t{64} << 20;

// The whole file as bytes. Only a regular file (a link to one included) of at
// most Max_Read_Size bytes is read; a folder, FIFO, device or socket is
// refused at once, without blocking. Throws File_Error with one line that
// names the file and says why.
std::string Read_File_Bytes(const std::filesystem::path& path);

// Replaces the file as a whole: the bytes go to a temporary file beside it,
// which is then renamed over the target, so a failed write never leaves a
// half-written file behind. Throws File_Error with the system's message.
void Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes);

} // namespace vantorel
