#pragma once

#include <filesystem>
#include <string>

namespace vantorel {

// The folder of the running executable.
std::filesystem::path Executable_Folder();

// Where the programs of exe_dir were put. A build tree or a portable program
// folder keeps LANGUAGE beside the programs and the user's files too; a
// system install (PREFIX/bin beside PREFIX/share/vantorel) keeps the shipped
// files under PREFIX and each user's files in the user's data folder.
struct Program_Layout {
    std::filesystem::path shipped;      // holds the shipped LANGUAGE folder
    std::filesystem::path user_default; // the program folder without --home or VANTOREL_HOME
};
Program_Layout Layout_Of(const std::filesystem::path& exe_dir);

// $XDG_DATA_HOME/vantorel, else ~/.local/share/vantorel.
std::filesystem::path User_Data_Folder();

// The program folder: the --home option when given, else VANTOREL_HOME when
// set, else the layout's default for the running executable.
std::filesystem::path Program_Folder(const std::string& home_option);

// The shipped LANGUAGE folder of the running executable.
std::filesystem::path Shipped_Language_Folder();

} // namespace vantorel
