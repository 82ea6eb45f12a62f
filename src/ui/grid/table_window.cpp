/*
 * Helpers the table windows share: building and captioning the six-button band, and running file
 * reads or writes so that a File_Error becomes an error box. Load_On_Show builds on File_Step,
 * which builds on File_Error_Text.
 */
#include "ui/grid/table_window.h"

#include "ui/dialog_service.h"
#include "ui/keyboard.h"
#include "util/error.h"

#include <QDialog>
#include <QPushButton>
#include <array>

namespace vantorel::ui {

Table_Buttons Table_Buttons::Create(const std::function<QPushButton*(const char*)>& add) {
    Table_Buttons b{add("Btn_DelRow"),   add("Btn_InsRow"), add("Btn_CopyRow"),
                    add("Btn_PasteRow"), add("Btn_OK"),     add("Btn_Cancel")};
    // The row buttons' keys (OK is Ctrl+Return in every window, Cancel Escape).
    Bind_Key(*b.Btn_DelRow, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete));
    Bind_Key(*b.Btn_InsRow, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Insert));
    Bind_Key(*b.Btn_CopyRow, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    Bind_Key(*b.Btn_PasteRow, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    return b;
}

void Table_Buttons::Set_Lang(const App_Context& ctx, int first, bool ok_cancel_hints) const {
    const std::array<QPushButton*, 6> in_text_order = {Btn_OK,     Btn_Cancel,  Btn_DelRow,
                                                       Btn_InsRow, Btn_CopyRow, Btn_PasteRow};
    for (int i = 0; i < 6; ++i)
        in_text_order[static_cast<std::size_t>(i)]->setText(ctx.Text(first + i));
    if (ok_cancel_hints) {
        Btn_OK->setToolTip(ctx.Text(first + 6));
        Btn_Cancel->setToolTip(ctx.Text(first + 7));
    }
    // Row-button hints: i = 2 (Delete) reads first + 8, up to i = 5 (Paste) at first + 11, past
    // the two OK and Cancel hint slots, which are skipped but not reused when ok_cancel_hints is
    // false.
    for (int i = 2; i < 6; ++i)
        in_text_order[static_cast<std::size_t>(i)]->setToolTip(ctx.Text(first + 6 + i));
}

std::string File_Error_Text(const App_Context& ctx, const File_Error& error) {
    constexpr int Text_Nothing_Saved = 1563;
    std::string text = error.what();
    // Only a refused write adds the nothing-saved sentence, after a blank line.
    if (error.Write_Refused())
        text += "\n\n" + ctx.texts[Text_Nothing_Saved];
    return text;
}

bool File_Step(const App_Context& ctx, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const File_Error& e) {
        ctx.dialogs.Error(File_Error_Text(ctx, e));
        return false;
    }
}

void Load_On_Show(QDialog& window, const App_Context& ctx, const std::function<void()>& load) {
    // The reject is queued rather than called, so it runs once control returns to the event loop,
    // after the showing in progress.
    if (!File_Step(ctx, load))
        QMetaObject::invokeMethod(&window, &QDialog::reject, Qt::QueuedConnection);
}

} // namespace vantorel::ui
