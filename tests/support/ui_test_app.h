#pragma once

// Support for the Qt Test programs: a workspace in a temporary home, the UI
// texts in English, a recording dialog service and a way to act on a modal
// window while it runs.

#include "app/build_constants.h"
#include "app/workspace.h"
#include "temp_dir.h"
#include "text/row_routines.h"
#include "text/ui_texts.h"
#include "ui/app_context.h"
#include "ui/recording_dialog_service.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

namespace vantorel::test {

// Everything a window needs, around a fresh temporary home folder.
struct Test_App {
    Temp_Dir home;
    Workspace ws;
    UI_Texts_Table texts;
    ui::Recording_Dialog_Service dialogs;
    Row_Clipboard clipboard;
    ui::App_Context ctx{ws, texts, dialogs, clipboard};

    Test_App() {
        Set_Working_Folders(ws, home.path());
        Set_Build_Constants(ws);
        ws.Lang_Name = std::string(build::Default_Language);
        ws.Last_IP = std::string(build::Default_IP);
        texts.Load_Default_Texts();
        Set_Files(ws);
    }

    // Creates the configuration and opens it; fails the test otherwise.
    void Open_Conf(const std::string& name) {
        if (Create_Configuration(ws, name) != 0)
            throw std::runtime_error("cannot create configuration " + name);
    }
};

// Runs action with the next modal window once it runs (inside its exec()).
// Call it just before the step that opens the window.
inline void When_Modal(std::function<void(QWidget&)> action, int tries = 200) {
    QTimer::singleShot(tries == 200 ? 0 : 10, [action = std::move(action), tries]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget())
            action(*modal);
        else if (tries > 0)
            When_Modal(std::move(action), tries - 1);
    });
}

} // namespace vantorel::test
