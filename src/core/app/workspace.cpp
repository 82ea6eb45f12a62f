#include "app/workspace.h"

#include "app/build_constants.h"
#include "util/ascii.h"
#include "util/error.h"
#include "util/file_io.h"

#include <system_error>

namespace vantorel {

namespace fs = std::filesystem;

namespace {

// UI texts of the create window's refusals.
constexpr int Text_Name_Refused = 105;
constexpr int Text_Name_Exists = 106;
constexpr int Text_Name_Empty = 107;

fs::path Folder_Beside(const fs::path& exe_dir, std::string_view name) {
    fs::path dir = exe_dir / name;
    std::error_code ignored;
    fs::create_directory(dir, ignored);
    return dir;
}

// Configuration names are compared as Windows compares folder names, so that
// Ship1 and SHIP1 cannot both exist and a configuration moves between systems.
bool Configuration_Exists(const fs::path& projects_dir, const std::string& name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(projects_dir, ec)) {
        if (Same_Text_No_Case(entry.path().filename().string(), name))
            return true;
    }
    return false;
}

// Windows opens a device for these names, with any extension, so such a
// folder could not be copied there.
bool Is_Reserved_Device_Name(std::string_view name) {
    const std::string stem = Upper_Case(name.substr(0, name.find('.')));
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (stem == device)
            return true;
    }
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '1' && stem[3] <= '9';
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
    if (!fs::is_directory(ws.Language_Dir, ec))
        ws.Language_Dir = shipped_language_dir;
}

void Add_Shipped_Languages(const Workspace& ws, const fs::path& shipped_language_dir) {
    std::error_code ec;
    if (fs::equivalent(shipped_language_dir, ws.Language_Dir, ec))
        return;
    for (const auto& entry : fs::directory_iterator(shipped_language_dir, ec)) {
        const fs::path target = ws.Language_Dir / entry.path().filename();
        std::error_code exists_ec;
        if (!entry.is_regular_file(exists_ec) ||
            fs::symlink_status(target, exists_ec).type() != fs::file_type::not_found)
            continue;
        try {
            Write_File_Atomic(target, Read_File_Bytes(entry.path()));
        } catch (const File_Error&) {
            // a language that cannot be added is not offered; nothing else depends on it
        }
    }
}

void Set_Build_Constants(Workspace& ws) {
    ws.Title_Text = build::Title_Text;
    ws.SW_Code = build::SW_Code;
    ws.SW_Desc = build::SW_Desc;
}

void Set_Files(Workspace& ws) {
    ws.File_ParGen = ws.Conf_Dir / "ParGen.xml";
    ws.File_NMEA_Access = ws.Conf_Dir / "NMEA_0183_Set_Access.xml";
    ws.File_MQTT_Topic = ws.Conf_Dir / "MQTT_Set_Topic.xml";
    ws.File_EtherCAT = ws.Conf_Dir / "EtherCAT_Slave.xml";
}

void Decide_Open_Configuration(Workspace& ws) {
    std::error_code ec;
    if (!ws.Conf_Name.empty() && Is_Portable_Folder_Name(ws.Conf_Name) &&
        fs::is_directory(ws.Projects_Dir / ws.Conf_Name, ec)) {
        ws.Conf_Dir = ws.Projects_Dir / ws.Conf_Name;
    } else {
        ws.Conf_Name.clear();
        ws.Conf_Dir.clear();
    }
}

bool Is_Portable_Folder_Name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || Is_Reserved_Device_Name(name))
        return false;
    for (char c : name) {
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
    if (Configuration_Exists(ws.Projects_Dir, name))
        return Text_Name_Exists;
    const fs::path dir = ws.Projects_Dir / name;
    std::error_code ec;
    if (!fs::create_directory(dir, ec) || ec)
        return Text_Name_Refused;
    fs::create_directories(dir / "bin", ec);
    ws.Conf_Name = name;
    ws.Conf_Dir = dir;
    Set_Files(ws);
    return 0;
}

} // namespace vantorel
