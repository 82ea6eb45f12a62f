/*
 * Each export asks the dialog service for a save path in the workspace's configuration folder,
 * returns quietly on cancel and then writes the file; file errors from the CSV and ESI writers end
 * in an error box.
 */
#include "ui/export_steps.h"

#include "ethercat/esi_writer.h"
#include "nmea/objects_map.h"
#include "profinet/gsdml_name.h"
#include "ui/TFProfinetFileName.h"
#include "ui/dialog_service.h"
#include "ui/grid/table_window.h"
#include "util/error.h"

namespace vantorel::ui {

namespace {

// Index into ctx.texts of the question asked when the CSV file already exists.
constexpr int Text_Overwrite_Map = 31;

} // namespace

void PROFINET_Map(App_Context& ctx) {
    const auto chosen = ctx.dialogs.Save_File_Name("", ctx.ws.Conf_Dir, "CSV (MS-DOS) (*.csv)", "");
    if (!chosen)
        return;
    // The extension is added before the existence check, so the question is about the file
    // actually written. A failed check (ec set) counts as no file; No and Cancel both abort.
    const std::filesystem::path file = With_Csv_Extension(chosen->string());
    std::error_code ec;
    if (std::filesystem::exists(file, ec) &&
        ctx.dialogs.Yes_No_Cancel(ctx.texts[Text_Overwrite_Map]) != Answer::Yes)
        return;
    try {
        Create_Objects_Map(ctx.ws, file);
    } catch (const File_Error& e) {
        ctx.dialogs.Error(File_Error_Text(ctx, e));
    }
}

void EtherCAT_ESI_File(App_Context& ctx) {
    const auto chosen =
        ctx.dialogs.Save_File_Name("", ctx.ws.Conf_Dir, "EtherCAT ESI File (*.xml)", "");
    if (!chosen)
        return;
    try {
        Save_ESI_File(ctx.ws, *chosen, ctx.texts, ctx.dialogs);
    } catch (const File_Error& e) {
        ctx.dialogs.Error(File_Error_Text(ctx, e));
    }
}

void PROFINET_XML(App_Context& ctx, TFProfinetFileName& window) {
    if (window.exec() != QDialog::Accepted)
        return;
    const std::string name = From_Q(window.Name_File_XML);
    const auto chosen =
        ctx.dialogs.Save_File_Name("", ctx.ws.Conf_Dir, "PROFINET XML (" + name + ")", name);
    if (chosen)
        Save_PROFINET_XML(*chosen, name, ctx.texts, ctx.dialogs);
}

} // namespace vantorel::ui
