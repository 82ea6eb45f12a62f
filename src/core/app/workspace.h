#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantorel {

// The program-wide state: which configuration is open, where the working
// folders and configuration files are, and the options kept across runs.
// A configuration is open exactly when Conf_Dir is not empty.
struct Workspace {
    std::string Conf_Name;
    std::filesystem::path Conf_Dir;

    std::filesystem::path Exe_Dir;
    std::filesystem::path Master_Dir;
    std::filesystem::path Projects_Dir;
    std::filesystem::path Language_Dir;

    std::string Title_Text;
    std::string SW_Code;
    std::string SW_Desc;

    std::string Last_IP;
    int Upd_Option_Index = 0;
    bool Upd_Read_Back = true;

    std::string Lang_Name;
    // The newer shipped language files this start put beside changed copies.
    std::vector<std::filesystem::path> Newer_Languages;
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field = false;
    bool Enable_Auto_Size = false;

    std::filesystem::path File_ParGen;
    std::filesystem::path File_NMEA_Access;
    std::filesystem::path File_MQTT_Topic;
    std::filesystem::path File_EtherCAT;

    bool Is_Conf_Open() const { return !Conf_Dir.empty(); }
    bool Update_Timer_Enabled() const { return Enable_Internet && Enable_Update; }
};

// Sets Exe_Dir and the three working folders below it, creating each folder
// one level deep when missing; a failure to create is ignored here and shows
// up later as the error of the operation that needs the folder.
void Set_Working_Folders(Workspace& ws, const std::filesystem::path& exe_dir);

// Sets the same paths as Set_Working_Folders and creates nothing, for work
// that only reads. A home without a LANGUAGE folder reads the shipped one.
void Find_Working_Folders(Workspace& ws, const std::filesystem::path& exe_dir,
                          const std::filesystem::path& shipped_language_dir);

// Sets the build constants of the variant.
void Set_Build_Constants(Workspace& ws);

// Derives the four configuration file paths from Conf_Dir.
void Set_Files(Workspace& ws);

// Opens the configuration when its folder exists under Projects_Dir, else
// leaves none open. Does not call Set_Files.
void Decide_Open_Configuration(Workspace& ws);

// Creates the configuration folder and its bin sub-folder, opens it and calls
// Set_Files. Returns the UI text index of the refusal, or 0 on success.
int Create_Configuration(Workspace& ws, const std::string& name);
// The first of name-2, name-3, ... up to name-99 that Create_Configuration
// would take under Projects_Dir; empty when none is free.
std::string Free_Configuration_Name(const Workspace& ws, const std::string& name);

// True when the name can be a configuration folder on every system: no path
// separators, none of the characters Windows folder names cannot hold, no
// trailing dot or blank (so not "." or ".."), and not a device name Windows
// reserves (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with or without
// an extension).
bool Is_Portable_Folder_Name(const std::string& name);

} // namespace vantorel
