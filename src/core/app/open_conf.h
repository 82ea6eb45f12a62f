#pragma once

#include "app/workspace.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vantorel {

// The names of the configuration folders under projects_dir, sorted
// alphabetically without regard to ASCII case; plain files are left out.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects_dir);

// The index of the first entry equal to snc with ASCII letters folded to
// capitals, or -1.
int Search_Open_Conf(const std::vector<std::string>& sl, const std::string& snc);

// The entry the open window selects when it opens: the open configuration
// when listed, else the first entry; -1 for an empty list.
int Preselect_Conf(const std::vector<std::string>& sl, const Workspace& ws);

// Opens the configuration picked in the open window; an empty name leaves
// none open. Derives the file paths either way.
void Open_Configuration(Workspace& ws, const std::string& name);

} // namespace vantorel
