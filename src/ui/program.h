#pragma once

#include "app/workspace.h"
#include "text/row_routines.h"
#include "text/ui_texts.h"
#include "ui/TFDiroruzuvFirmWare.h"
#include "ui/app_context.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace vantorel::ui {

class Dialog_Service;

// The whole program's state and windows: the workspace, the UI text table
// and the row clipboard, the main window (whose creation sets them up) and
// then the other twelve windows.
class Program {
public:
    enum class Windows_At { Start, Later };

    // With Windows_At::Later the twelve windows wait for Create_Windows, so
    // that the main window can be shown first.
    Program(const std::filesystem::path& exe_dir, Dialog_Service& dialogs,
            std::function<bool()> check_version, Windows_At windows_at = Windows_At::Start);

    // Creates the twelve windows in their order, once.
    void Create_Windows();

    TFDiroruzuvFirmWare& Main_Window() { return *main_; }
    // The main window, then the other windows in creation order (once created).
    std::vector<QWidget*> All_Windows();
    const Window_Set& Windows() const { return main_->Windows(); }
    App_Context& Context() { return ctx_; }

private:
    Workspace ws_;
    UI_Texts_Table texts_;
    Row_Clipboard clipboard_;
    App_Context ctx_;
    std::function<bool()> check_version_;
    std::unique_ptr<TFDiroruzuvFirmWare> main_;
};

} // namespace vantorel::ui
