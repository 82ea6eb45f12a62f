#pragma once

#include "ui/step_window.h"

#include <QDate>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel::ui {

// Composes the GSDML file name from its fixed parts and the user's part.
class TFProfinetFileName : public Step_Window {
    Q_OBJECT
public:
    // start_date: the date of program start, which the last part carries.
    TFProfinetFileName(App_Context& ctx, QWidget* parent = nullptr,
                       QDate start_date = QDate::currentDate());

    void Set_Lang() override;

    // The composed name, set when the window closes with OK.
    QString Name_File_XML;

private:
    void Btn_OK_Click();

    QLabel* L_Select_Name;
    QLabel* L_FixPart_1;
    QLabel* L_XML_Fix1;
    QLabel* L_UsedPart;
    QLineEdit* E_XML_User;
    QLabel* L_FixPart_2;
    QLabel* L_XML_Fix2;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace vantorel::ui
