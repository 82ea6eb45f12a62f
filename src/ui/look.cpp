#include "ui/look.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

// The icons and pictures are compiled into the static UI library, whose
// resource initialiser the linker would otherwise drop.
static void Init_Resources() {
    Q_INIT_RESOURCE(resources);
}

namespace vantorel::ui {

namespace {

const QColor Background(248, 247, 237);
const QColor Text_Colour(51, 51, 51);
const QColor Disabled_Text(160, 160, 160);

} // namespace

QString Style_Sheet() {
    return QStringLiteral(
        "QDialog, QWidget#TFDiroruzuvFirmWare { background-color: rgb(248, 247, 237); }"
        "QLabel#L_SW_Code { color: rgb(128, 128, 128); font-size: 18pt; }"
        "QLabel#L_SW_Desc { color: rgb(128, 128, 128); font-weight: bold; }"
        "QFrame#P_Title { border-bottom: 1px solid rgb(214, 211, 196); }"
        "QFrame#P_Button { border-top: 1px solid rgb(214, 211, 196); }"
        "QPushButton { background-color: rgb(255, 255, 255); color: rgb(51, 51, 51);"
        " border: 1px solid rgb(190, 186, 170); border-radius: 3px; padding: 3px 12px;"
        " min-width: 60px; min-height: 20px; }"
        "QPushButton:hover { border-color: rgb(255, 128, 0); }"
        "QPushButton:pressed { background-color: rgb(255, 128, 0); color: rgb(255, 255, 255); }"
        "QPushButton:disabled { color: rgb(160, 160, 160); border-color: rgb(214, 211, 196); }"
        "QCheckBox:disabled, QLabel:disabled { color: rgb(160, 160, 160); }"
        "QPushButton[step=\"true\"] { text-align: left; padding-left: 6px; }"
        "QPushButton[picture=\"true\"] { padding: 0px; min-width: 0px; }"
        "QLabel[stepTitle=\"true\"] { color: rgb(128, 128, 128); font-weight: bold; }"
        "QLabel#L_Tarvex { color: rgb(255, 128, 0); font-weight: bold; font-size: 11pt; }");
}

void Apply_Look(QApplication& app) {
    Init_Resources();
    QFont font;
    font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    QApplication::setFont(font);

    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, Background);
    palette.setColor(QPalette::WindowText, Text_Colour);
    palette.setColor(QPalette::Text, Text_Colour);
    palette.setColor(QPalette::ButtonText, Text_Colour);
    // A disabled control shows a greyed caption.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, Disabled_Text);
    QApplication::setPalette(palette);

    app.setStyleSheet(Style_Sheet());
}

} // namespace vantorel::ui
