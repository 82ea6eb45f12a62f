// vantorel: the configurator's desktop program.
#include "ui/look.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vantorel::ui::Apply_Look(app);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantorel"));
    window.show();
    return QApplication::exec();
}
