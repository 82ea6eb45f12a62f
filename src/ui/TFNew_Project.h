#pragma once

#include "ui/step_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantorel::ui {

// Step 1: creates a new configuration folder and opens it. Returns OK only
// once the configuration exists and is open.
class TFNew_Project : public Step_Window {
    Q_OBJECT
public:
    explicit TFNew_Project(App_Context& ctx, QWidget* parent = nullptr);
    void Set_Lang() override;

protected:
    void Form_Show() override;

private:
    void Btn_OKClick();

    QLabel* Label1;
    QLineEdit* E_New_Proj;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace vantorel::ui
