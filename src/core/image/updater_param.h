#pragma once

#include <cstdint>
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

// What vantorel-cli update chooses beyond the window's parameters.
struct Updater_Choices {
    // Another firmware image than Master_Dir's; empty for Master_Dir's.
    std::filesystem::path Firmware_File;
    // One boot port for every operation; 0 for the device's two (2008, then 2007).
    std::uint16_t Port = 0;
};

inline constexpr const char* Updater_Param_File = "Ethernet_Update.xml";
// The environment variable that names the descriptor on which the updater
// tells the configurator that it is moving.
inline constexpr const char* Updater_Progress_Variable = "VANTOREL_PROGRESS_FD";

// The external updater beside the executable.
std::filesystem::path Updater_Program(const std::filesystem::path& exe_dir);

// The firmware image the parameters send.
std::filesystem::path Firmware_Of(const Updater_Params& params, const Updater_Choices& choices);

// The parameter document the updater reads (no version comment).
std::string Updater_Param_Document(const Updater_Params& params,
                                   const Updater_Choices& choices = {});

// Replaces program_folder/Ethernet_Update.xml. Throws File_Error.
void Compile_XML_Parameter(const std::filesystem::path& program_folder,
                           const Updater_Params& params, const Updater_Choices& choices = {});

} // namespace vantorel
