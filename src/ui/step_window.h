#pragma once

#include "ui/app_context.h"

#include <QDialog>
#include <QPointer>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace vantorel::ui {

// The base of every modal window of the program (all windows but the main
// window and About).
//
// Layout, top to bottom:
//   P_Title  69 px header band: L_SW_Code (the software code, large grey
//            letters) and L_SW_Desc (bold grey; the subclass sets its text in
//            Set_Lang, e.g. L_SW_Desc->setText(Ctx.Text(101))).
//   Body()   the window's own controls: give it a layout, or place children
//            at fixed positions.
//   P_Button 40 px button band; Add_Button() puts buttons at its right end,
//            in the order added.
//
// How a window class is written:
//   class TFExample : public Step_Window {
//   public:
//       explicit TFExample(App_Context& ctx, QWidget* parent = nullptr);
//       void Set_Lang() override;         // every caption and hint from Ctx.Text(i)
//   protected:
//       void Form_Show() override;        // show logic, runs on every showing
//   };
//   TFExample::TFExample(App_Context& ctx, QWidget* parent)
//       : Step_Window(ctx, "TFExample", parent) {
//       ... build controls in Body(), Btn_OK = Add_Button("Btn_OK") ...
//       Set_Client_Size(331, 162, Border::Fixed);
//       Set_Lang();                       // the base cannot call it for you
//   }
//
// The object name is the class name, so tests and the style sheet find the
// window by it. Windows are created once, in their fixed order, and shown
// with exec(); the base centres them on the screen at every showing. Message
// boxes and file dialogs go through Ctx.dialogs, never QMessageBox or
// QFileDialog. Keep checks and file logic in the core: the window only wires
// events to it.
class Step_Window : public QDialog {
    Q_OBJECT
public:
    enum class Border { Fixed, Resizable };

    Step_Window(App_Context& ctx, const char* class_name, QWidget* parent = nullptr);

    // Fills every text of the window from the UI text table. Runs at creation
    // (called by the subclass constructor) and on every language change.
    virtual void Set_Lang() = 0;

    QWidget* Body() const { return body_; }

protected:
    // Show logic of the window; runs each time the window is shown, before it
    // becomes visible.
    virtual void Form_Show() {}

    // Adds a push button, named name, to the right end of the button band.
    QPushButton* Add_Button(const char* name);
    // Enter anywhere in the window presses button (a dialog's OK). Table
    // windows have none: Enter there moves in the grid.
    void Set_Default_Button(QPushButton* button);

    // The client area (header and button bands included). A fixed border
    // keeps this size; a resizable window starts with it.
    void Set_Client_Size(int width, int height, Border border);

    void showEvent(QShowEvent* event) override;

    App_Context& Ctx;
    QFrame* P_Title;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QFrame* P_Button;

private:
    // The window's own button of that name (not one of a window it owns).
    QPushButton* Own_Button(const char* name) const;
    void Focus_First_Input();
    void Focus_Changed(QWidget* now);
    void Back_To_Input();

    QScrollArea* scroll_;
    QWidget* body_;
    QHBoxLayout* buttons_;
    QPointer<QWidget> last_input_;
    bool ok_followed_ = false;
};

// Makes a window larger than its screen's free area as large as that area;
// content, the part that then scrolls, keeps the room of its controls.
void Fit_To_Screen(QWidget& window, QWidget& content);

// Moves a top-level window to the centre of its screen; a window taller than
// the screen goes to its top.
void Centre_On_Screen(QWidget& window);

// Keeps a window whose content is not ours (the toolkit's file and print
// dialogs) on its screen: at every showing and whenever it grows, it is made
// no larger than the screen's free area and moved inside it.
void Keep_On_Screen(QWidget& window);

} // namespace vantorel::ui
