/*
 * Creates the secondary windows, each given the shared context and the main window as parent,
 * wires the two that depend on each other, and hands the finished set to the main window;
 * Language_Order then lists the windows that take new captions.
 */
#include "ui/window_set.h"

#include "ui/TFAbout.h"
#include "ui/TFBoot.h"
#include "ui/TFDiroruzuvFirmWare.h"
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

// Eleven pointers in a fixed order with FAbout left out; they are null until Create_Windows has
// filled the set.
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
    // Options gets the version check by move and a callback that makes the main window change its
    // language.
    w.FSoftOptions = new TFSoftOptions(
        ctx, std::move(check_version), [&main] { main.Change_Language(); }, &main);
    w.FAbout = new TFAbout(ctx, &main);
    w.FParGen = new TFParGen(ctx, &main);
    w.FNMEA_0183_Set_Access = new TFNMEA_0183_Set_Access(ctx, &main);
    w.FProfinetFileName = new TFProfinetFileName(ctx, &main);
    w.FBoot = new TFBoot(ctx, &main);
    w.FNMEA_0183_Set_Access2 = new TFNMEA_0183_Set_Access2(ctx, &main);
    w.FMQTT_Set_Topic = new TFMQTT_Set_Topic(ctx, &main);
    w.FTopicTemplate = new TFTopicTemplate(ctx, &main);
    w.FEtherCATSlave = new TFEtherCATSlave(ctx, &main);
    // The topic window can be given the template editor only after both windows exist.
    w.FMQTT_Set_Topic->Set_Template_Editor(*w.FTopicTemplate);
    main.Set_Windows(w);
    return w;
}

} // namespace vantorel::ui
