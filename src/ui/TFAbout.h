#pragma once

#include "ui/app_context.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vantorel::ui {

class Click_Label;

// Product, software code, version and document code. Its texts are not
// translated, so it has no Set_Lang.
class TFAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFAbout(App_Context& ctx, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Label4Click();

    App_Context& Ctx;
    Click_Label* Image2;
    QLabel* Label2;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    Click_Label* Label4;
    QPushButton* LbButton1;
};

} // namespace vantorel::ui
