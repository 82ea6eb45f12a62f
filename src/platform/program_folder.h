#pragma once

#include <filesystem>
#include <string>

namespace vantorel {

// The folder of the running executable.
std::filesystem::path Executable_Folder();

// The program folder: the --home option when given, else VANTOREL_HOME when
// set, else the folder of the executable.
std::filesystem::path Program_Folder(const std::string& home_option);

} // namespace vantorel
