// The yardstick of the start-up measurement: a Qt program that shows one
// empty window and quits once it is shown, as vantorel --quit-when-shown does.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(694, 396);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return QApplication::exec();
}
