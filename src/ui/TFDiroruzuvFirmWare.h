#pragma once

#include "ui/app_context.h"
#include "ui/version_checker.h"
#include "ui/window_set.h"

#include <QWidget>
#include <filesystem>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace vantorel::ui {

class Click_Label;

// The main window: the open configuration and the numbered steps of the
// built variant. Its creation does the program-wide set-up; the other
// windows are created after it and handed over with Set_Windows.
class TFDiroruzuvFirmWare : public QWidget {
    Q_OBJECT
public:
    TFDiroruzuvFirmWare(App_Context& ctx, const std::filesystem::path& exe_dir,
                        Version_Check check_version);

    void Set_Windows(const Window_Set& windows) { windows_ = windows; }
    const Window_Set& Windows() const { return windows_; }

    void Set_Lang();
    // Re-captions every window after the UI text table was rebuilt.
    void Change_Language();
    void Open_Project();
    // Unpacks a .vcfg archive under PROJECTS and opens it (a file the desktop
    // hands over); a refusal is reported.
    void Open_Archive(const std::filesystem::path& archive);
    void Create_New_Project();
    void PROFINET_XML();
    void Update_Device();

    // The version check, run by Timer_Update; the answer comes later.
    void Timer_UpdateTimer();
    bool Update_Timer_Active() const;

    // The end by a quit signal: the settings are saved as Close saves them,
    // and a failure is reported on standard error, where no one need answer.
    void Quit_By_Signal();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* Step_Button(const char* name, const char* icon);
    QPushButton* Picture_Button(const char* name, const char* icon, int left);
    void Lay_Out_352();
    void Lay_Out_Hidden_Steps();
    // The window's size, at which its canvas of controls shows whole.
    void Set_Canvas_Size(QSize size);
    void Btn_Click(QPushButton* button);
    void Show_Conf_Labels();
    void Switch_Timer();
    void Show_Version_Answer(bool newer);
    // Saves the settings; the reason when they could not be kept.
    std::string Save_Settings();

    App_Context& Ctx;
    Version_Checker* checker_;
    Window_Set windows_;

    QWidget* canvas_;
    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* LL_Update;
    QFrame* Shape2;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    QLabel* L_Begin;
    QLabel* L_Step[8];
    QFrame* Shape1;
    Click_Label* L_Tarvex;
    QPushButton* Btn_New;
    QPushButton* Btn_Open;
    QPushButton* Btn_Prm_Gen;
    QPushButton* Btn_NMEA0183_Access;
    QPushButton* Btn_CreateBin;
    QPushButton* Btn_PROFINET_XML;
    QPushButton* Btn_PROFINET_Map;
    QPushButton* Btn_MQTT_Set_Topic;
    QPushButton* Btn_EtherCAT_Set_Access;
    QPushButton* Btn_EtherCAT_ESI_File;
    QPushButton* Btn_NMEA0183_Sentences; // the sibling variants' sentence window
    QPushButton* Btn_Info;
    QPushButton* Btn_Opz;
    QPushButton* Btn_Close;
    QTimer* Timer_Update;
};

} // namespace vantorel::ui
