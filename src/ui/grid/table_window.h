#pragma once

#include "ui/app_context.h"
#include "util/error.h"

#include <functional>

class QDialog;
class QPushButton;

namespace vantorel::ui {

// The button band every table window shares: the four row buttons, then OK
// and Cancel.
struct Table_Buttons {
    QPushButton* Btn_DelRow;
    QPushButton* Btn_InsRow;
    QPushButton* Btn_CopyRow;
    QPushButton* Btn_PasteRow;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

    // add puts a named button into the window's button band.
    static Table_Buttons Create(const std::function<QPushButton*(const char*)>& add);

    // The windows keep their button texts in one block from first: the
    // captions of OK, Cancel, Delete, Insert, Copy and Paste Row, then the
    // hints of OK and Cancel (only where ok_cancel_hints), then those of the
    // four row buttons from first + 8.
    void Set_Lang(const App_Context& ctx, int first, bool ok_cancel_hints) const;
};

// The message of a file error as the user reads it: a save refused for
// want of the right to write says that nothing was saved, and what to do.
std::string File_Error_Text(const App_Context& ctx, const File_Error& error);

// Runs a read or write of the window's file; a File_Error is shown in an
// error box. True when it went through.
bool File_Step(const App_Context& ctx, const std::function<void()>& step);

// The load of a window's showing: on a file it cannot read the window
// reports the error and does not open.
void Load_On_Show(QDialog& window, const App_Context& ctx, const std::function<void()>& load);

} // namespace vantorel::ui
