#include "ui/window_set.h"

#include "ui/TFAbout.h"
#include "ui/TFDiroruzuvFirmWare.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/TFSoftOptions.h"
#include "ui/step_window.h"

#include <QPushButton>

namespace vantorel::ui {

namespace {

// Stands in for a step window whose class is not part of this build yet: the
// header, the button band and a Cancel button.
class Pending_Window : public Step_Window {
public:
    Pending_Window(App_Context& ctx, const char* class_name, QWidget* parent)
        : Step_Window(ctx, class_name, parent), Btn_Cancel(Add_Button("Btn_Cancel")) {
        connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
        Set_Client_Size(420, 200, Border::Fixed);
        Set_Lang();
    }
    void Set_Lang() override { Btn_Cancel->setText(Ctx.Text(104)); }

private:
    QPushButton* Btn_Cancel;
};

} // namespace

std::vector<Step_Window*> Window_Set::Language_Order() const {
    return {FNew_Project,          FOpenConf,         FSoftOptions,  FParGen,
            FNMEA_0183_Set_Access, FProfinetFileName, FBoot,         FNMEA_0183_Set_Access2,
            FMQTT_Set_Topic,       FTopicTemplate,    FEtherCATSlave};
}

Window_Set Create_Windows(App_Context& ctx, TFDiroruzuvFirmWare& main,
                          std::function<bool()> check_version) {
    Window_Set w;
    w.FNew_Project = new TFNew_Project(ctx, &main);
    w.FOpenConf = new TFOpenConf(ctx, &main);
    w.FSoftOptions = new TFSoftOptions(
        ctx, std::move(check_version), [&main] { main.Change_Language(); }, &main);
    w.FAbout = new TFAbout(ctx, &main);
    w.FParGen = new Pending_Window(ctx, "TFParGen", &main);
    w.FNMEA_0183_Set_Access = new Pending_Window(ctx, "TFNMEA_0183_Set_Access", &main);
    w.FProfinetFileName = new Pending_Window(ctx, "TFProfinetFileName", &main);
    w.FBoot = new Pending_Window(ctx, "TFBoot", &main);
    w.FNMEA_0183_Set_Access2 = new Pending_Window(ctx, "TFNMEA_0183_Set_Access2", &main);
    w.FMQTT_Set_Topic = new Pending_Window(ctx, "TFMQTT_Set_Topic", &main);
    w.FTopicTemplate = new Pending_Window(ctx, "TFTopicTemplate", &main);
    w.FEtherCATSlave = new Pending_Window(ctx, "TFEtherCATSlave", &main);
    main.Set_Windows(w);
    return w;
}

} // namespace vantorel::ui
