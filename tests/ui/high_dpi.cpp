// At a scale factor of 2 on a 1280 x 800 screen every window fits the screen
// and its OK button can be seen: a window larger than the screen is made as
// large as the screen, and its content scrolls.
#include "every_window.h"
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFTry_Emulator.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace vantorel;
using namespace vantorel::ui;

class High_Dpi_Test : public QObject {
    Q_OBJECT

private slots:
    void every_window_fits_a_small_screen_at_scale_two() {
        test::Every_Window every;
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(640, 400)); // 1280 x 800 pixels
        for (QWidget* window : every.All()) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QString name = window->objectName();
            QVERIFY2(screen.contains(window->frameGeometry()),
                     qPrintable(name + QStringLiteral(" is larger than the screen")));
            for (const char* ok_name : {"Btn_OK", "LbButton1"}) {
                for (QPushButton* ok : window->findChildren<QPushButton*>(ok_name)) {
                    if (ok->window() != window)
                        continue;
                    const QRect on_screen(ok->mapToGlobal(QPoint(0, 0)), ok->size());
                    QVERIFY2(ok->isVisible() && screen.contains(on_screen) &&
                                 !ok->visibleRegion().isEmpty(),
                             qPrintable(name + QStringLiteral(": OK cannot be seen")));
                }
            }
            window->hide();
        }
    }
};

int main(int argc, char** argv) {
    // The offscreen platform with one screen of 1280 x 800 pixels.
    test::Temp_Dir config;
    const auto file =
        config.Write("screen.json", R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1280,
                          "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + file.string().c_str());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    Apply_Look();
    High_Dpi_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "high_dpi.moc"
