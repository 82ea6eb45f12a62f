#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel {

// The whole file as bytes. Throws File_Error with the system's message.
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

} // namespace vantorel
