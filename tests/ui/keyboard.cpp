// Every window can be worked with the keyboard alone: the table windows'
// grids are left with Tab, OK is Ctrl+Return everywhere, Enter presses the
// focused button, dialogs have a default button, the open window opens with
// Enter or a double click, the main window starts at step 1 and every window
// at its first input with a focus that can be seen.
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFNew_Project.h"
#include "ui/TFOpenConf.h"
#include "ui/dialog_service.h"
#include "ui/grid/grid_view.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"
#include "ui_test_app.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;

namespace {

struct Started {
    explicit Started(const fs::path& home) : program(home, dialogs, [] { return false; }) {
        if (Create_Configuration(program.Context().ws, "Ship1") != 0)
            throw std::runtime_error("no configuration");
        program.Main_Window().show();
    }
    Recording_Dialog_Service dialogs;
    Program program;
};

QPushButton* Button(QWidget& window, const char* name) {
    for (QPushButton* b : window.findChildren<QPushButton*>(QString::fromLatin1(name)))
        if (b->window() == &window)
            return b;
    return nullptr;
}

// Tabs from the focused widget until button has the focus; false when it
// never does within tries.
bool Tab_To(QWidget& window, QPushButton* button, int tries = 20) {
    for (int i = 0; i < tries && QApplication::focusWidget() != button; ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window,
                        Qt::Key_Tab);
    return QApplication::focusWidget() == button;
}

QDialog* Table_Window(Program& program, const QString& name) {
    for (QWidget* w : program.All_Windows())
        if (w->objectName() == name)
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

} // namespace

class Keyboard_Test : public QObject {
    Q_OBJECT
private slots:
    void table_windows_are_left_with_tab_and_confirmed_from_the_keyboard_data() {
        QTest::addColumn<QString>("window");
        for (const char* name : {"TFNMEA_0183_Set_Access2", "TFNMEA_0183_Set_Access",
                                 "TFMQTT_Set_Topic", "TFEtherCATSlave"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void table_windows_are_left_with_tab_and_confirmed_from_the_keyboard() {
        QFETCH(QString, window);
        test::Temp_Dir home;
        Started app(home.path());
        QDialog* w = Table_Window(app.program, window);
        QVERIFY(w != nullptr);
        QVERIFY(w->isModal());
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        Grid_View* grid = nullptr;
        for (Grid_View* g : w->findChildren<Grid_View*>())
            if (g->isVisible())
                grid = g;
        QVERIFY(grid != nullptr);
        // Every showing starts in the grid.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));

        // Tab walks the cells and leaves at the last one, to the buttons.
        const QAbstractItemModel& model = *grid->model();
        grid->setCurrentIndex(model.index(0, 0));
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        QCOMPARE(grid->currentIndex().row(), 0);
        int last_col = model.columnCount() - 1;
        while (grid->isColumnHidden(last_col))
            --last_col;
        grid->setCurrentIndex(model.index(model.rowCount() - 1, last_col));
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != grid);
        QVERIFY(Tab_To(*w, Button(*w, "Btn_OK")));
        // Shift+Tab at the first cell leaves the grid backwards.
        grid->setFocus();
        grid->setCurrentIndex(model.index(0, 0));
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != grid);

        // Enter on the focused Cancel closes the window without saving.
        grid->setFocus();
        grid->setCurrentIndex(model.index(model.rowCount() - 1, last_col));
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(Tab_To(*w, Button(*w, "Btn_Cancel")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Rejected));

        // Ctrl+Return is OK, from the grid too.
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }

    void row_buttons_have_keys() {
        test::Temp_Dir home;
        Started app(home.path());
        QDialog* w = Table_Window(app.program, QStringLiteral("TFNMEA_0183_Set_Access2"));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* grid = w->findChild<Grid_View*>();
        grid->Table().Set_Text(1, 9, "7");
        grid->Refresh();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // Insert Row moves the first rule down one row.
        QTest::keyClick(grid, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(grid->Table().Text(2, 9), std::string("7"));
        w->reject();
    }

    void enter_presses_the_focused_button_and_dialogs_have_a_default() {
        test::Temp_Dir home;
        Started app(home.path());
        TFOpenConf& open = *app.program.Windows().FOpenConf;
        // Enter in the name field of the create window runs OK once.
        test::When_Modal([](QWidget& w) {
            QTest::keyClick(w.findChild<QLineEdit*>("E_New_Proj"), Qt::Key_Return);
            QVERIFY(w.isVisible());
            w.findChild<QPushButton*>("Btn_Cancel")->click();
        });
        app.program.Windows().FNew_Project->exec();
        QCOMPARE(app.dialogs.Boxes().size(), std::size_t(1));

        // Enter on a focused button presses that button, not the default.
        test::When_Modal([](QWidget& w) {
            auto* cancel = w.findChild<QPushButton*>("Btn_Cancel");
            cancel->setFocus();
            QTest::keyClick(cancel, Qt::Key_Enter);
        });
        QCOMPARE(open.exec(), int(QDialog::Rejected));
        // Enter anywhere else presses OK.
        test::When_Modal([](QWidget& w) {
            QTest::keyClick(w.findChild<QListWidget*>("ListBox1"), Qt::Key_Return);
        });
        QCOMPARE(open.exec(), int(QDialog::Accepted));
    }

    void the_open_window_lists_in_order_and_opens_with_enter_or_a_double_click() {
        test::Temp_Dir home;
        Started app(home.path());
        for (const char* name : {"tug", "Alpha", "bravo", "10-second", "9-first", "Ärger", "zeta"})
            fs::create_directory(home / "PROJECTS" / name);
        TFOpenConf& open = *app.program.Windows().FOpenConf;
        QStringList listed;
        test::When_Modal([&listed](QWidget& w) {
            auto* list = w.findChild<QListWidget*>("ListBox1");
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            // Down from the open Ship1, then Enter.
            list->setCurrentRow(listed.indexOf(QStringLiteral("Ship1")));
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
        });
        QCOMPARE(open.exec(), int(QDialog::Accepted));
        QCOMPARE(listed, (QStringList{"9-first", "10-second", "Alpha", "Ärger", "bravo", "Ship1",
                                      "tug", "zeta"}));
        QCOMPARE(open.Name_Conf(), std::string("tug"));

        test::When_Modal([](QWidget& w) {
            auto* list = w.findChild<QListWidget*>("ListBox1");
            const QRect alpha = list->visualItemRect(list->item(2));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, alpha.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, alpha.center());
        });
        QCOMPARE(open.exec(), int(QDialog::Accepted));
        QCOMPARE(open.Name_Conf(), std::string("Alpha"));
    }

    // Each window starts at its first input, and the focus frame shows from
    // the start: the focused control looks different once the focus leaves.
    void every_window_starts_at_its_first_input_with_a_visible_focus_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("first");
        const struct {
            const char *window, *first;
        } cases[] = {{"TFDiroruzuvFirmWare", "Btn_New"}, {"TFNew_Project", "E_New_Proj"},
                     {"TFOpenConf", "ListBox1"},         {"TFParGen", "E_EthConn_Device_Name"},
                     {"TFNMEA_0183_Set_Access2", "ASG"}, {"TFBoot", "E_IP1"}};
        for (const auto& c : cases)
            QTest::newRow(c.window)
                << QString::fromLatin1(c.window) << QString::fromLatin1(c.first);
    }
    void every_window_starts_at_its_first_input_with_a_visible_focus() {
        QFETCH(QString, window);
        QFETCH(QString, first);
        test::Temp_Dir home;
        Started app(home.path());
        QWidget* w = window == QStringLiteral("TFDiroruzuvFirmWare")
                         ? static_cast<QWidget*>(&app.program.Main_Window())
                         : Table_Window(app.program, window);
        QVERIFY(w != nullptr);
        if (auto* boot = qobject_cast<TFBoot*>(w))
            boot->Form_Type = 1;
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(QApplication::focusWidget() != nullptr
                         ? QApplication::focusWidget()->objectName()
                         : QString(),
                     first);
        QWidget* focused = QApplication::focusWidget();
        const QImage with_focus = focused->grab().toImage();
        focused->clearFocus();
        QVERIFY2(focused->grab().toImage() != with_focus,
                 qPrintable(first + QStringLiteral(" looks the same without the focus")));
        w->hide();
    }

    // Enter pressed at once in the opened communication window does not
    // confirm defaults the user has not seen; Enter on a focused OK and
    // Ctrl+Return do.
    void enter_at_once_never_confirms_set_communication() {
        test::Temp_Dir home;
        Started app(home.path());
        QDialog* w = Table_Window(app.program, QStringLiteral("TFParGen"));
        const fs::path file = app.program.Context().ws.File_ParGen;
        QVERIFY(!fs::exists(file));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                    QApplication::focusWidget()->objectName() == "E_EthConn_Device_Name");
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(QApplication::focusWidget(), key);
        // Every kind of input takes Enter without confirming.
        for (const char* input : {"CB_EthConn_En_DHCP_Cable", "E_ModbusTCPSlave_IP1",
                                  "CB_RS232_Baud", "E_ModbusTCPSlave_Port"}) {
            auto* control = w->findChild<QWidget*>(input);
            QVERIFY2(control != nullptr, input);
            control->setFocus();
            QTest::keyClick(control, Qt::Key_Return);
        }
        QVERIFY(w->isVisible());
        QVERIFY(!fs::exists(file));
        // Shift+Tab from OK lands on a control the user can see.
        QPushButton* ok = Button(*w, "Btn_OK");
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget* back = QApplication::focusWidget();
        auto* panels = w->findChild<QScrollArea*>("CPG");
        const QRect seen(panels->viewport()->mapToGlobal(QPoint(0, 0)), panels->viewport()->size());
        QVERIFY2(seen.contains(QRect(back->mapToGlobal(QPoint(0, 0)), back->size())),
                 qPrintable(back->objectName() + QStringLiteral(" is out of view")));
        QVERIFY(Tab_To(*w, ok));
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(!w->isVisible());
        QVERIFY(fs::exists(file));
        fs::remove(file);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!w->isVisible());
        QVERIFY(fs::exists(file));
    }

    // No to the access window's question on OK gives the focus back to the
    // cell the user was editing, so that Enter or Tab go on from there.
    void after_no_the_edited_cell_has_the_focus() {
        test::Temp_Dir home;
        Started app(home.path());
        QDialog* w = Table_Window(app.program, QStringLiteral("TFNMEA_0183_Set_Access2"));
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* grid = w->findChild<Grid_View*>();
        // A rule without a serial channel: OK asks whether to write it anyway.
        grid->Table().Set_Text(1, 2, "");
        grid->Table().Set_Text(1, 3, "MTW");
        grid->Refresh();
        const QModelIndex cell = grid->model()->index(0, 9);
        grid->setCurrentIndex(cell);
        grid->setFocus();
        app.dialogs.Script(Answer::No);
        app.dialogs.Script(Answer::No);
        QTest::keyClick(grid, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!app.dialogs.Boxes().empty());
        QVERIFY(w->isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid));
        QCOMPARE(grid->currentIndex(), cell);
        w->reject();
    }

    // In a question whose Enter means No, No looks different from Yes: the
    // default button's edge is not the other's.
    void the_default_answer_can_be_seen() {
        Dialog_Service dialogs;
        QColor yes_edge, no_edge;
        test::When_Modal([&](QWidget& box) {
            auto* message = qobject_cast<QMessageBox*>(&box);
            QVERIFY(message != nullptr);
            QPushButton* yes = qobject_cast<QPushButton*>(message->button(QMessageBox::Yes));
            QPushButton* no = qobject_cast<QPushButton*>(message->button(QMessageBox::No));
            QVERIFY(no->isDefault() && !yes->isDefault());
            // Both without the focus, so that only being the default differs.
            message->setFocus();
            yes_edge = yes->grab().toImage().pixelColor(1, yes->height() / 2);
            no_edge = no->grab().toImage().pixelColor(1, no->height() / 2);
            yes->click();
        });
        QVERIFY(dialogs.Confirm_Loss("Write the file anyway?"));
        QVERIFY2(yes_edge != no_edge,
                 qPrintable(yes_edge.name() + QLatin1Char('/') + no_edge.name()));
    }

    void the_main_window_starts_at_step_one() {
        test::Temp_Dir home;
        Started app(home.path());
        QWidget& main = app.program.Main_Window();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, (QStringList{"Btn_New", "Btn_Open", "Btn_Prm_Gen", "Btn_NMEA0183_Access",
                                     "Btn_CreateBin", "Btn_Info", "Btn_Opz", "Btn_Close"}));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Apply_Look();
    Keyboard_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "keyboard.moc"
