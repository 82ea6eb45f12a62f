#include "app/startup.h"

#include "app/settings_file.h"
#include "util/error.h"

namespace vantorel {

std::string Start_Workspace(Workspace& ws, UI_Texts_Table& texts,
                            const std::filesystem::path& exe_dir) {
    texts = UI_Texts_Table{};
    Set_Working_Folders(ws, exe_dir);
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
    Decide_Open_Configuration(ws);
    Set_Files(ws);
    return lang_error;
}

} // namespace vantorel
