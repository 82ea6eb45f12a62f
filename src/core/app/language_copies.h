#pragma once

#include "app/workspace.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The list, in Language_Dir, of the digest of each shipped file as copied
// there, and of the newest shipped version already offered beside a changed
// copy. One line per file: "<copied> <offered> <file name>", digests in
// hexadecimal, "-" for none.
inline constexpr std::string_view Shipped_Record = ".shipped";

// Brings Language_Dir up to the shipped languages and flags: a file it lacks
// is copied; a copy still as it was copied is replaced by a newer shipped
// file; a copy the user changed (or one of unknown origin that differs from
// the shipped file) is kept, and a newer shipped version is written beside it
// as "<name>.new". Returns the .new files written by this call, so that each
// newer version is reported once. Failures are ignored: a language that
// cannot be copied is simply not offered.
std::vector<std::filesystem::path>
Add_Shipped_Languages(const Workspace& ws, const std::filesystem::path& shipped_language_dir);

// The one message that names the .new files: each beside the user's own copy.
std::string Newer_Languages_Text(const std::vector<std::filesystem::path>& offered);

} // namespace vantorel
