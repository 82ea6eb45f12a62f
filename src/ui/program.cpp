/*
 * Holds the program's shared state and windows. The workspace, the text table and the clipboard
 * are bundled into ctx_, and the main window is built on top of it. The other twelve windows come
 * from ui::Create_Windows, either in the constructor or on a later call. A null FNew_Project marks
 * that they do not exist yet.
 */
#include "ui/program.h"

#include "ui/TFAbout.h"
#include "ui/TFBoot.h"
#include "ui/TFEtherCATSlave.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFNMEA_0183_Set_Access.h"
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFParGen.h"
#include "ui/TFProfinetFileName.h"
#include "ui/TFSoftOptions.h"
#include "ui/TFTopicTemplate.h"

namespace vantorel::ui {

// ctx_ can refer to ws_, texts_ and clipboard_ because they are declared before it. main_ can take
// check_version_ because it is declared after that member, which is already filled from the moved
// argument.
Program::Program(const std::filesystem::path& exe_dir, Dialog_Service& dialogs,
                 std::function<bool()> check_version, Windows_At windows_at)
    : ctx_{ws_, texts_, dialogs, clipboard_}, check_version_(std::move(check_version)),
      main_(std::make_unique<TFDiroruzuvFirmWare>(ctx_, exe_dir, check_version_)) {
    if (windows_at == Windows_At::Start)
        Create_Windows();
}

void Program::Create_Windows() {
    // The null FNew_Project test makes a second call do nothing.
    if (main_->Windows().FNew_Project == nullptr)
        ui::Create_Windows(ctx_, *main_, check_version_);
}

std::vector<QWidget*> Program::All_Windows() {
    const Window_Set& w = Windows();
    // Before Create_Windows runs, only the main window exists.
    if (w.FNew_Project == nullptr)
        return {main_.get()};
    return {main_.get(),
            w.FNew_Project,
            w.FOpenConf,
            w.FSoftOptions,
            w.FAbout,
            w.FParGen,
            w.FNMEA_0183_Set_Access,
            w.FProfinetFileName,
            w.FBoot,
            w.FNMEA_0183_Set_Access2,
            w.FMQTT_Set_Topic,
            w.FTopicTemplate,
            w.FEtherCATSlave};
}

} // namespace vantorel::ui
