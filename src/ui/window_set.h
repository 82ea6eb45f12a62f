#pragma once

#include "ui/app_context.h"

#include <functional>
#include <vector>

namespace vantorel::ui {

class Step_Window;
class TFAbout;
class TFDiroruzuvFirmWare;
class TFNew_Project;
class TFOpenConf;
class TFSoftOptions;

// The twelve windows beside the main window, created once each.
struct Window_Set {
    TFNew_Project* FNew_Project = nullptr;
    TFOpenConf* FOpenConf = nullptr;
    TFSoftOptions* FSoftOptions = nullptr;
    TFAbout* FAbout = nullptr;
    Step_Window* FParGen = nullptr;
    Step_Window* FNMEA_0183_Set_Access = nullptr;
    Step_Window* FProfinetFileName = nullptr;
    Step_Window* FBoot = nullptr;
    Step_Window* FNMEA_0183_Set_Access2 = nullptr;
    Step_Window* FMQTT_Set_Topic = nullptr;
    Step_Window* FTopicTemplate = nullptr;
    Step_Window* FEtherCATSlave = nullptr;

    // The windows with language-dependent texts, in the order they take
    // their captions after a language change (About has none).
    std::vector<Step_Window*> Language_Order() const;
};

// Creates the twelve windows in their fixed order, as modal children of the
// main window, once the main window's own set-up is complete.
Window_Set Create_Windows(App_Context& ctx, TFDiroruzuvFirmWare& main,
                          std::function<bool()> check_version);

} // namespace vantorel::ui
