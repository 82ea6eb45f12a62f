/*
 * Finds or creates the working folders beside the executable, derives the configuration file
 * paths, and decides which configuration is open. It also creates new configuration folders. Names
 * are checked with Is_Portable_Folder_Name and Name_Taken before a folder is made, and the
 * refusals are returned as UI text indices. Set_Files depends on Conf_Dir, so it runs after
 * Decide_Open_Configuration or Create_Configuration has set it.
 */
#include "app/workspace.h"

#include "app/build_constants.h"
#include "util/ascii.h"

#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// UI texts of the create window's refusals.
constexpr int Text_Name_Refused = 105;
// These numbers are indices into the UI texts, returned to the create window. Changing one shows a
// different message.
constexpr int Text_Name_Exists = 106;
constexpr int Text_Name_Empty = 107;
constexpr int Text_Projects_Not_Writable = 1200;

// Creates only one level. A failure is ignored, and the path is returned anyway.
fs::path Folder_Beside(const fs::path& exe_dir, std::string_view name) {
    fs::path dir = exe_dir / name;
    std::error_code ignored;
    fs::create_directory(dir, ignored);
    return dir;
}

// Configuration names are compared as Windows compares folder names, so that
// Ship1 and SHIP1 cannot both exist and a configuration moves between systems.
// An entry of that name that is no folder (a plain file) makes the name unusable.
int Name_Taken(const fs::path& projects_dir, const std::string& name) {
    std::error_code ec;
    // If the folder cannot be opened, the iterator is empty, so the name counts as free.
    for (const auto& entry : fs::directory_iterator(projects_dir, ec)) {
        if (Same_Text_No_Case(entry.path().filename().string(), name))
            return entry.is_directory(ec) ? Text_Name_Exists : Text_Name_Refused;
    }
    return 0;
}

// The device names Windows reserves, also with an extension ("NUL.txt").
bool Is_Reserved_Device_Name(std::string_view name) {
    // Only the part before the first dot counts, so "com1.txt" is checked as "COM1".
    std::string base = Upper_Case(name.substr(0, name.find('.')));
    // Trailing blanks are dropped, so "NUL .txt" is still caught.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    // Only digits 1 to 9 qualify, so COM0 and COM10 pass.
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
           base[3] >= '1' && base[3] <= '9';
}

} // namespace

void Set_Working_Folders(Workspace& ws, const fs::path& exe_dir) {
    ws.Exe_Dir = exe_dir;
    ws.Master_Dir = Folder_Beside(exe_dir, build::Master_Folder);
    ws.Projects_Dir = Folder_Beside(exe_dir, build::Projects_Folder);
    ws.Language_Dir = Folder_Beside(exe_dir, build::Language_Folder);
}

void Find_Working_Folders(Workspace& ws, const fs::path& exe_dir,
                          const fs::path& shipped_language_dir) {
    ws.Exe_Dir = exe_dir;
    ws.Master_Dir = exe_dir / build::Master_Folder;
    ws.Projects_Dir = exe_dir / build::Projects_Folder;
    ws.Language_Dir = exe_dir / build::Language_Folder;
    std::error_code ec;
    // A home without its own language folder reads the shipped folder instead.
    if (!fs::is_directory(ws.Language_Dir, ec))
        ws.Language_Dir = shipped_language_dir;
}

void Set_Build_Constants(Workspace& ws) {
    ws.Title_Text = build::Title_Text;
    ws.SW_Code = build::SW_Code;
    ws.SW_Desc = build::SW_Desc;
}

void Set_Files(Workspace& ws) {
    // With no configuration open, Conf_Dir is empty, and each path is just the bare file name,
    // such as "ParGen.xml".
    ws.File_ParGen = ws.Conf_Dir / "ParGen.xml";
    ws.File_NMEA_Access = ws.Conf_Dir / "NMEA_0183_Set_Access.xml";
    ws.File_MQTT_Topic = ws.Conf_Dir / "MQTT_Set_Topic.xml";
    ws.File_EtherCAT = ws.Conf_Dir / "EtherCAT_Slave.xml";
}

void Decide_Open_Configuration(Workspace& ws) {
    std::error_code ec;
    // All three checks must pass. A stale or non-portable name from the settings file leaves no
    // configuration open.
    if (!ws.Conf_Name.empty() && Is_Portable_Folder_Name(ws.Conf_Name) &&
        fs::is_directory(ws.Projects_Dir / ws.Conf_Name, ec)) {
        ws.Conf_Dir = ws.Projects_Dir / ws.Conf_Name;
    } else {
        ws.Conf_Name.clear();
        ws.Conf_Dir.clear();
    }
}

bool Is_Portable_Folder_Name(const std::string& name) {
    // Windows drops a trailing dot or blank, so such a name would not survive the move.
    if (name.empty() || name.back() == '.' || name.back() == ' ' || Is_Reserved_Device_Name(name))
        return false;
    for (char c : name) {
        // Rejects control characters below 0x20, along with the listed characters.
        if (static_cast<unsigned char>(c) < 0x20 ||
            std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

int Create_Configuration(Workspace& ws, const std::string& name) {
    if (name.empty())
        return Text_Name_Empty;
    if (!Is_Portable_Folder_Name(name))
        return Text_Name_Refused;
    if (const int taken = Name_Taken(ws.Projects_Dir, name); taken != 0)
        return taken;
    const fs::path dir = ws.Projects_Dir / name;
    std::error_code ec;
    // create_directory returns false when the folder already exists, for example when it was made
    // after Name_Taken ran. That case, like any other failure except a permission error, gives
    // Text_Name_Refused.
    if (!fs::create_directory(dir, ec) || ec)
        return ec == std::errc::permission_denied || ec == std::errc::read_only_file_system
                   ? Text_Projects_Not_Writable
                   : Text_Name_Refused;
    // An error creating bin is not reported, and the configuration still opens.
    fs::create_directories(dir / "bin", ec);
    ws.Conf_Name = name;
    ws.Conf_Dir = dir;
    Set_Files(ws);
    return 0;
}

std::string Free_Configuration_Name(const Workspace& ws, const std::string& name) {
    // "Ship" tries "Ship-2", then "Ship-3", and so on. The candidate passes the same two checks
    // that Create_Configuration makes.
    for (int n = 2; n <= 99; ++n) {
        const std::string candidate = name + "-" + std::to_string(n);
        if (Is_Portable_Folder_Name(candidate) && Name_Taken(ws.Projects_Dir, candidate) == 0)
            return candidate;
    }
    return {};
}

} // namespace vantorel
