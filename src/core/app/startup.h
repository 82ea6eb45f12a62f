#pragma once

#include "app/workspace.h"
#include "text/ui_texts.h"

#include <filesystem>
#include <string>

namespace vantorel {

// Whether a start may create the program folder's working folders. The
// programs do, and then add the shipped languages the home lacks; work that
// only reads creates nothing and reads the shipped languages when the home
// has none of its own.
enum class Folder_Use { Create, Read_Only };

// The program-wide set-up both programs start from, in the order the windows
// rely on: the text table emptied, the working folders beside exe_dir (the
// folder itself made when new, and the shipped languages added from
// shipped_language_dir), the settings file, the
// build constants, the texts in the settings' language (English as
// fallback), the open configuration and its file paths. Newer shipped
// languages put beside the user's changed copies are in ws.Newer_Languages.
// A language file that exists but cannot be read leaves the built-in texts;
// its error message is returned (empty when everything was read).
std::string Start_Workspace(Workspace& ws, UI_Texts_Table& texts,
                            const std::filesystem::path& exe_dir,
                            const std::filesystem::path& shipped_language_dir = {},
                            Folder_Use folders = Folder_Use::Create);

} // namespace vantorel
