/*
 * Runs the shared start-up sequence into a workspace and a text table. Each step needs the ones
 * before it: the folders before the settings file, the settings before the language texts, and the
 * open configuration before the file paths derived from it. A language read error is returned
 * rather than thrown, so start-up always finishes.
 */
#include "app/startup.h"

#include "app/language_copies.h"
#include "app/settings_file.h"
#include "util/error.h"

#include <system_error>

namespace vantorel {

std::string Start_Workspace(Workspace& ws, UI_Texts_Table& texts,
                            const std::filesystem::path& exe_dir,
                            const std::filesystem::path& shipped_language_dir, Folder_Use folders) {
    texts = UI_Texts_Table{};
    if (folders == Folder_Use::Create) {
        std::error_code ignored; // a home that cannot be made fails the folders below
        std::filesystem::create_directories(exe_dir, ignored); // a new home starts empty
        Set_Working_Folders(ws, exe_dir);
        ws.Newer_Languages = Add_Shipped_Languages(ws, shipped_language_dir);
    } else {
        Find_Working_Folders(ws, exe_dir, shipped_language_dir);
        ws.Newer_Languages.clear();
    }
    ws.Conf_Name.clear();
    ws.Conf_Dir.clear();
    ws.Upd_Read_Back = true;
    Read_Setting(ws);
    Set_Build_Constants(ws);
    std::string lang_error;
    try {
        Load_Lang(ws, texts);
    } catch (const File_Error& e) {
        lang_error = e.what();
    }
    // This must come before Set_Files, which derives the configuration file paths from the
    // Conf_Dir decided here.
    Decide_Open_Configuration(ws);
    Set_Files(ws);
    return lang_error;
}

} // namespace vantorel
