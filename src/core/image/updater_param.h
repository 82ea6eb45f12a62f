#pragma once

#include <filesystem>
#include <string>

namespace vantorel {

// The entries of the update window's option list, in order.
enum class Update_Option { Firmware_And_Configuration = 0, Firmware = 1, Configuration = 2 };

struct Updater_Params {
    std::string IP_Address_Dev; // the four octet edits joined by "."
    Update_Option Option = Update_Option::Firmware_And_Configuration;
    bool Read_Back = true;
    std::filesystem::path Master_Dir; // firmware images
    std::filesystem::path Conf_Dir;   // the configuration, with bin/bank.bin
};

inline constexpr const char* Updater_Param_File = "Ethernet_Update.xml";
// The environment variable that names the descriptor on which the updater
// tells the configurator that it is moving.
inline constexpr const char* Updater_Progress_Variable = "VANTOREL_PROGRESS_FD";

// The external updater beside the executable.
std::filesystem::path Updater_Program(const std::filesystem::path& exe_dir);

// The parameter document the updater reads (no version comment).
std::string Updater_Param_Document(const Updater_Params& params);

// Replaces program_folder/Ethernet_Update.xml. Throws File_Error.
void Compile_XML_Parameter(const std::filesystem::path& program_folder,
                           const Updater_Params& params);

} // namespace vantorel
