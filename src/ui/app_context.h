#pragma once

#include "app/developer_options.h"
#include "app/workspace.h"
#include "text/row_routines.h"
#include "text/ui_texts.h"
#include "ui/qt_text.h"

#include <QString>

namespace vantorel::ui {

class Dialog_Service;

// What every window shares for the whole run: the workspace state, the UI
// text table, the message boxes and the row clipboard of the table windows. The program owns one of
// each and hands every window the same context; tests build their own around a recorder.
struct App_Context {
    Workspace& ws;
    UI_Texts_Table& texts;
    Dialog_Service& dialogs;
    Row_Clipboard& clipboard;
    // The developer views, read once at start-up (Program); tests set them.
    Developer_Options dev = {};

    // UI text i as a QString (fetched now, so it follows the current language).
    QString Text(int index) const { return To_Q(texts[index]); }
};

} // namespace vantorel::ui
