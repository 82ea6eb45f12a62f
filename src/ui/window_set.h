#pragma once

#include "ui/app_context.h"

#include <functional>
#include <vector>

namespace vantorel::ui {

class Step_Window;
class TFAbout;
class TFBoot;
class TFDiroruzuvFirmWare;
class TFEtherCATSlave;
class TFMQTT_Set_Topic;
class TFNMEA_0183_Set_Access;
class TFNMEA_0183_Set_Access2;
class TFNew_Project;
class TFOpenConf;
class TFParGen;
class TFProfinetFileName;
class TFSoftOptions;
class TFTopicTemplate;

// The twelve windows beside the main window, created once each.
struct Window_Set {
    TFNew_Project* FNew_Project = nullptr;
    TFOpenConf* FOpenConf = nullptr;
    TFSoftOptions* FSoftOptions = nullptr;
    TFAbout* FAbout = nullptr;
    TFParGen* FParGen = nullptr;
    TFNMEA_0183_Set_Access* FNMEA_0183_Set_Access = nullptr;
    TFProfinetFileName* FProfinetFileName = nullptr;
    TFBoot* FBoot = nullptr;
    TFNMEA_0183_Set_Access2* FNMEA_0183_Set_Access2 = nullptr;
    TFMQTT_Set_Topic* FMQTT_Set_Topic = nullptr;
    TFTopicTemplate* FTopicTemplate = nullptr;
    TFEtherCATSlave* FEtherCATSlave = nullptr;

    // The windows with language-dependent texts, in the order they take
    // their captions after a language change (About has none).
    std::vector<Step_Window*> Language_Order() const;
};

// Creates the twelve windows in their fixed order, as modal children of the
// main window, once the main window's own set-up is complete.
Window_Set Create_Windows(App_Context& ctx, TFDiroruzuvFirmWare& main,
                          std::function<bool()> check_version);

} // namespace vantorel::ui
