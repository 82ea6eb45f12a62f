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

// Replaces the file as a whole: the bytes go to a temporary file of its own
// beside it, which is flushed to disk and then renamed over the target, and
// the folder is flushed after. A crash or a power loss leaves the old or the
// new content whole; of two programs saving at once, the last rename wins
// whole. The new file keeps the permission bits of the one it replaces.
// Temporaries that a crash left of this file are removed. Throws File_Error
// with the system's message.
void Write_File_Atomic(const std::filesystem::path& path, std::string_view bytes);

// Whether a file name is one of the temporaries that saving `file` makes:
// "." + file name + "." + six letters or digits + ".tmp~". No reader takes
// such a name for a configuration or language file.
bool Is_Save_Temporary(const std::filesystem::path& file, std::string_view name);

// Whether this program may create and replace files in folder.
bool Can_Write_In(const std::filesystem::path& folder);

} // namespace vantorel
