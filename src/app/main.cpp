// vantorel: the configurator's desktop program.
#include "ui/look.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setStyleSheet(vantorel::ui::Style_Sheet());
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantorel"));
    window.show();
    return QApplication::exec();
}
