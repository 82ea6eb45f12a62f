/*
 * Declares the software options window, a Step_Window whose three tab pages (language, connection
 * and table settings) are each built by their own builder. The language page shows the names in
 * SL_Languages a page at a time across six picture-and-caption slots, stepped by Prev and Next
 * through Btn_NextClick. Show_Page starts at 1. The connection page pairs the update checkbox with
 * a manual check through the Version_Checker, whose answer comes back to Show_Check_Answer.
 */
#pragma once

#include "ui/step_window.h"
#include "ui/version_checker.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace vantorel::ui {

class Click_Label;

// The software options: language, internet and table options. OK stores the
// choices in the workspace; the caller saves them and switches the timer.
class TFSoftOptions : public Step_Window {
    Q_OBJECT
public:
    // change_language re-captions every window (the main window's
    // Change_Language).
    TFSoftOptions(App_Context& ctx, Version_Check check_version,
                  std::function<void()> change_language, QWidget* parent = nullptr);
    void Set_Lang() override;

protected:
    void Form_Show() override;

private:
    // One place on a language page: a clickable picture and a clickable caption, so that a click
    // on either can reach LangClick with the same slot number.
    struct Lang_Slot {
        Click_Label* Picture;
        Click_Label* Label;
    };

    void Build_Language_Page(QWidget* page);
    void Build_Connection_Page(QWidget* page);
    void Build_Settings_Page(QWidget* page);
    void Create_Lang_List();
    void Update_Lang_Page(int num_page);
    void Show_Page_Labels();
    void Btn_NextClick(bool forward);
    void LangClick(int slot);
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void Show_Check_Answer(bool newer);
    void Btn_OKClick();

    Version_Checker* checker_;
    std::function<void()> change_language_;

    QTabWidget* PC_Options;
    QWidget* TS_Language;
    QWidget* TS_Con_Options;
    QWidget* TS_Soft_Settings;
    QLabel* L_Sel_Lang;
    QLabel* L_Page_Lang;
    QPushButton* Btn_Prev;
    QPushButton* Btn_Next;
    // A fixed count of six, so one language page shows at most six languages.
    std::array<Lang_Slot, 6> slots_;
    QCheckBox* CB_En_Con;
    QCheckBox* CB_Update;
    QPushButton* Btn_Check_Update;
    QLabel* LL_Check_Update;
    QCheckBox* CB_Soft_Set_Jump_Table;
    QCheckBox* CB_DoubleClick_Auto_Size;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;

    std::vector<std::string> SL_Languages;
    // Starts at 1 for the first language page, with pages_ still 0 until the list is made.
    int Show_Page = 1;
    int pages_ = 0;
    std::string Language_In_Use;
};

} // namespace vantorel::ui
