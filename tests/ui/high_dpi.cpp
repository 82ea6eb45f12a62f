// At a scale factor of 2 on a 1366 x 768 screen every window and every dialog
// of the toolkit that the program opens fits the screen, and its OK button can
// be seen: a window larger than the screen is made as large as the screen,
// and its content scrolls, its scroll bars' thumbs moving with it.
#include "every_window.h"
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFSoftOptions.h"
#include "ui/TFTry_Emulator.h"
#include "ui/dialog_service.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"
#include "ui_test_app.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;

namespace {

QScreen* Screen_Named(const char* name) {
    for (QScreen* screen : QApplication::screens())
        if (screen->name() == QLatin1String(name))
            return screen;
    return nullptr;
}

// Whole on the screen, and not cut by a scrolling frame it sits in.
bool Seen_Whole(QWidget& w) {
    const QRect on_screen(w.mapToGlobal(QPoint(0, 0)), w.size());
    return w.isVisible() && w.screen()->availableGeometry().contains(on_screen) &&
           w.visibleRegion() == QRegion(w.rect());
}

// The window's own scroll area that fits it to its screen.
QScrollArea* Screen_Scroll(QWidget& window) {
    for (QScrollArea* area : window.findChildren<QScrollArea*>())
        if (area->window() == &window &&
            (area->parentWidget() == &window || area->objectName() == "P_Body_Scroll"))
            return area;
    return nullptr;
}

// Where the bar's thumb is drawn.
QRect Thumb(QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    option.upsideDown = bar.invertedAppearance();
    if (bar.orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider,
                                       &bar);
}

} // namespace

class High_Dpi_Test : public QObject {
    Q_OBJECT

private slots:
    void every_window_fits_a_small_screen_at_scale_two() {
        test::Every_Window every;
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(683, 384)); // 1366 x 768 pixels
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

    // On a screen too small for them, the main window and the emulator window
    // scroll: at the start the thumbs and the content are at the top left; the
    // wheel and a drag of the thumb move both the same way, and the thumb
    // stands out from its groove.
    void content_and_thumbs_move_together() {
        test::Every_Window every;
        QScreen* tiny = Screen_Named("tiny");
        QVERIFY(tiny != nullptr);
        for (QWidget* window : {static_cast<QWidget*>(&every.program.Main_Window()),
                                static_cast<QWidget*>(&every.emulator)}) {
            window->move(tiny->geometry().topLeft());
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QScrollArea* area = Screen_Scroll(*window);
            QVERIFY(area != nullptr);
            const QString name = window->objectName();
            int scrolling = 0;
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
                const bool vertical = bar->orientation() == Qt::Vertical;
                const QString what =
                    name + (vertical ? QStringLiteral(" down") : QStringLiteral(" right"));
                const auto content_at = [&] {
                    const QPoint p = area->widget()->pos();
                    return vertical ? -p.y() : -p.x();
                };
                const auto thumb_at = [&] {
                    const QRect r = Thumb(*bar);
                    return vertical ? r.top() : r.left();
                };
                // A content laid out to the window's width need not scroll sideways.
                if (!bar->isVisible())
                    continue;
                ++scrolling;
                QVERIFY(bar->maximum() > 0);
                QCOMPARE(bar->value(), bar->minimum());
                QCOMPARE(content_at(), 0);
                const int thumb_at_start = thumb_at();
                // Drawn darker than its groove, so that the groove does not
                // pass for the thumb.
                const QImage drawn = bar->grab().toImage();
                const QRect thumb = Thumb(*bar);
                const QPoint groove = vertical ? QPoint(thumb.center().x(), bar->height() - 3)
                                               : QPoint(bar->width() - 3, thumb.center().y());
                const auto shade = [&drawn](QPoint p) {
                    return drawn.pixelColor((QPointF(p) * drawn.devicePixelRatio()).toPoint())
                        .lightness();
                };
                QVERIFY2(shade(thumb.center()) + 40 < shade(groove),
                         qPrintable(what + QStringLiteral(": the thumb does not stand out")));

                // The wheel turned towards the user.
                const QPoint centre = area->viewport()->rect().center();
                QWheelEvent wheel(centre, area->viewport()->mapToGlobal(centre), QPoint(),
                                  vertical ? QPoint(0, -120) : QPoint(-120, 0), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(area->viewport(), &wheel);
                QVERIFY2(content_at() > 0, qPrintable(what));
                QCOMPARE(content_at(), bar->value());
                QVERIFY2(thumb_at() > thumb_at_start, qPrintable(what));
                bar->setValue(bar->minimum());

                // The thumb dragged down (or right).
                const QPoint grip = Thumb(*bar).center();
                const QPoint to = grip + (vertical ? QPoint(0, 10) : QPoint(10, 0));
                QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
                QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(bar, &move);
                QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
                QVERIFY2(content_at() > 0, qPrintable(what));
                QCOMPARE(content_at(), bar->value());
                QVERIFY2(thumb_at() > thumb_at_start, qPrintable(what));
                bar->setValue(bar->minimum());
            }
            QVERIFY2(scrolling > 0, qPrintable(name + QStringLiteral(" does not scroll")));
            window->hide();
        }
    }

    // The toolkit's file and print dialogs, the print dialog with its options
    // open, lie inside the screen.
    void the_toolkit_dialogs_fit_the_screen() {
        test::Temp_Dir folder;
        Dialog_Service dialogs;
        const QRect screen = QApplication::primaryScreen()->availableGeometry();
        QStringList outside;
        const auto look = [&](const char* what, bool open_options) {
            test::When_Modal([&, what, open_options](QWidget& dialog) {
                if (open_options)
                    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
                        if (b->objectName() == "optionsButton" && b->isVisible())
                            b->click();
                QTest::qWait(50);
                if (!screen.contains(dialog.frameGeometry()))
                    outside << QStringLiteral("%1 at %2,%3 %4x%5")
                                   .arg(QLatin1String(what))
                                   .arg(dialog.frameGeometry().x())
                                   .arg(dialog.frameGeometry().y())
                                   .arg(dialog.frameGeometry().width())
                                   .arg(dialog.frameGeometry().height());
                qobject_cast<QDialog*>(&dialog)->reject();
            });
        };
        look("Save", false);
        QVERIFY(!dialogs.Save_File_Name("Save", folder.path(), "CSV (*.csv)", "map.csv"));
        look("Open", false);
        QVERIFY(!dialogs.Open_File_Name("Open", folder.path(), "XML (*.xml)"));
        QPrinter printer;
        look("Print", true);
        QVERIFY(!dialogs.Print_Setup(printer));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
    }

    // With more languages than one page holds, Next is whole on a screen
    // lower than the window, and the last language can be reached.
    void the_options_reach_the_last_language() {
        test::Every_Window every;
        test::Temp_Dir languages;
        const fs::path english = fs::path(VANTOREL_SOURCE_DIR) / "resources/LANGUAGE/English.lng";
        for (int i = 1; i <= 7; ++i)
            fs::copy_file(english, languages / ("Language" + std::to_string(i) + ".lng"));
        every.program.Context().ws.Language_Dir = languages.path();
        TFSoftOptions& options = *every.program.Windows().FSoftOptions;
        // A screen lower than the window, as one with a title bar is.
        options.move(Screen_Named("tiny")->geometry().topLeft());
        options.show();
        QVERIFY(QTest::qWaitForWindowActive(&options));
        auto* next = options.findChild<QPushButton*>("Btn_Next");
        next->setFocus(Qt::TabFocusReason);
        QVERIFY2(Seen_Whole(*next), "Next is cut");
        QTest::keyClick(next, Qt::Key_Return);
        QLabel* first_of_page = options.findChild<QLabel*>("L_L1");
        QCOMPARE(first_of_page->text(), QStringLiteral("Language7"));
        // Scrolled back up, as the user would.
        auto* scroll = Screen_Scroll(options);
        scroll->verticalScrollBar()->setValue(0);
        QVERIFY2(Seen_Whole(*first_of_page), "the seventh language is cut");
        options.reject();
    }
};

int main(int argc, char** argv) {
    // The offscreen platform with a screen of 1366 x 768 pixels, and a
    // smaller one on its right.
    test::Temp_Dir config;
    const auto file = config.Write("screen.json", R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1366, "height": 768,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
        {"name": "tiny", "x": 1366, "y": 0, "width": 1024, "height": 576,
         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + file.string().c_str());
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    Apply_Look();
    High_Dpi_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "high_dpi.moc"
