#pragma once

#include "app/workspace.h"
#include "text/ui_texts.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// In Language_Dir: the digest of each shipped file as it was copied there,
// and of the newest shipped version already offered beside a changed copy.
// One line per file: "<copied> <offered> <file name>", "-" for none.
inline constexpr std::string_view Shipped_Record = ".shipped";

// In the shipped folder: the digests of the files earlier versions shipped,
// one "<digest> <file name>" a line, so that a copy made before the record
// was kept is still known as unchanged. Files whose names start with a dot
// are never copied.
inline constexpr std::string_view Earlier_Shipped = ".earlier";

// The digest of a file's bytes as the two lists write it (16 hexadecimal digits).
std::string Language_Digest(std::string_view bytes);

// Brings Language_Dir up to the shipped languages and flags: a file it lacks
// is copied; a copy still as it was copied (or as an earlier version shipped
// it) is replaced by a newer shipped file; a copy the user changed is kept,
// and a newer shipped version is written beside it as "<name>.new". Returns
// the .new files written by this call, so that each newer version is reported
// once. Failures are ignored: a language that cannot be copied is simply not
// offered.
std::vector<std::filesystem::path>
Add_Shipped_Languages(const Workspace& ws, const std::filesystem::path& shipped_language_dir);

// The one message, in the table's language, that names the .new files.
std::string Newer_Languages_Text(const UI_Texts_Table& texts,
                                 const std::vector<std::filesystem::path>& offered);

} // namespace vantorel
