// Faults found driving the windows with mouse and keyboard: the wheel over
// closed lists, the grid's current row under header and check-box clicks, the
// template cell's double click, long device names and the open window's
// smallest size.
#include "comm/pargen.h"
#include "temp_dir.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/TFOpenConf.h"
#include "ui/TFParGen.h"
#include "ui/TFTopicTemplate.h"
#include "ui/grid/grid_view.h"
#include "ui/recording_dialog_service.h"
#include "ui_test_app.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// A wheel turn as the system delivers it (spontaneous, so Qt passes it on to
// the parents when the widget under the mouse leaves it); steps < 0 turn
// towards the user.
void Turn_Wheel(QWidget& over, int steps) {
    const QPointF centre = QRectF(over.rect()).center();
    QWheelEvent wheel(centre, over.mapToGlobal(centre), QPoint(), QPoint(0, 120 * steps),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(&over, &wheel); // sendEvent would take the spontaneity away
}

QPoint Cell_Centre(Grid_View& view, int row, int col) {
    return view.visualRect(view.Model().Cell_Index(row, col)).center();
}

// Where the delegate draws the check box of a check cell: in its middle.
QPoint Check_Box_Centre(Grid_View& view, int row, int col) {
    return view.visualRect(view.Model().Cell_Index(row, col)).center();
}

} // namespace

class User_Driving_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_App> app;

private slots:
    void init() {
        app = std::make_unique<test::Test_App>();
        app->Open_Conf("Ship1");
    }

    // The wheel over a closed baud, parity or stop-bits list scrolls the panel
    // group and leaves the value; OK then writes the file as it was.
    void wheel_over_closed_lists_scrolls_the_group_and_changes_nothing() {
        TFParGen w(app->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QPushButton*>("Btn_OK")->click();
        const std::string saved = test::Read_All(app->ws.File_ParGen);
        QVERIFY(!saved.empty());

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* group = w.findChild<QScrollArea*>("CPG");
        QScrollBar* bar = group->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        for (const char* name : {"CB_RS232_Baud", "CB_RS485_1_Parity", "CB_RS485_1_Stop_Bits",
                                 "CB_RS485_2_Stop_Bits"}) {
            auto* list = w.findChild<QComboBox*>(name);
            QVERIFY2(list != nullptr, name);
            group->ensureWidgetVisible(list);
            QCoreApplication::processEvents();
            const int value = list->currentIndex();
            const int scrolled = bar->value();
            const int steps = scrolled < bar->maximum() ? -1 : 1; // towards the room left
            Turn_Wheel(*list, steps);
            QCOMPARE(list->currentIndex(), value);
            QVERIFY2(steps < 0 ? bar->value() > scrolled : bar->value() < scrolled, name);
            QVERIFY(!list->hasFocus()); // nor does the wheel give it the focus
        }
        w.findChild<QPushButton*>("Btn_OK")->click();
        QVERIFY(app->dialogs.Boxes().empty());
        QCOMPARE(test::Read_All(app->ws.File_ParGen), saved);

        // A list the user is working in (it has the focus) takes the wheel.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* stop_bits = w.findChild<QComboBox*>("CB_RS232_Stop_Bits");
        group->ensureWidgetVisible(stop_bits);
        stop_bits->setCurrentIndex(0);
        w.activateWindow();
        stop_bits->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(stop_bits->hasFocus());
        Turn_Wheel(*stop_bits, -1);
        QCOMPARE(stop_bits->currentIndex(), 1);
        w.reject();
    }

    // A device name longer than the 31 characters one may type is loaded and
    // saved whole; typing cannot make a name longer than 31.
    void long_device_name_is_kept_and_typing_stops_at_31() {
        const std::string name(40, 'n');
        TParGen_Settings s;
        s.Eth_Conn_Device_Name = name;
        Save_ParGen(s, app->ws.File_ParGen);
        TFParGen w(app->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* edit = w.findChild<QLineEdit*>("E_EthConn_Device_Name");
        QCOMPARE(edit->text().size(), qsizetype(40));
        w.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(Load_ParGen(app->ws.File_ParGen).Eth_Conn_Device_Name, name);

        w.show();
        edit->setText(QString(31, 'a'));
        edit->setFocus();
        edit->end(false);
        QTest::keyClick(edit, Qt::Key_B);
        QCOMPARE(edit->text(), QString(31, 'a'));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_B);
        QCOMPARE(edit->text(), QString(30, 'a') + 'b');
        edit->setText(QString::fromStdString(name)); // a long name can still be shortened
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text().size(), qsizetype(39));
        w.reject();
    }

    // Header clicks leave the current row alone, so Delete asks about the row
    // the user picked; a click on a check box makes its row current.
    void header_and_check_box_clicks_keep_or_set_the_current_row() {
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = w.findChild<Grid_View*>("ASG");
        grid->verticalScrollBar()->setValue(2); // the top visible row is not row 1
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          Cell_Centre(*grid, 6, Col_Mnemonic));
        QCOMPARE(grid->Table().Current_Row(), 6);

        QHeaderView* header = grid->horizontalHeader();
        const QPoint on_header(header->sectionViewportPosition(Col_Sentence - 1) + 10,
                               header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, on_header);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, on_header);
        QCOMPARE(grid->Table().Current_Row(), 6);
        QVERIFY(!grid->selectionModel()->isColumnSelected(Col_Sentence - 1));

        app->dialogs.Script(Answer::No);
        w.findChild<QPushButton*>("Btn_DelRow")->click();
        QCOMPARE(app->dialogs.Texts(Box_Kind::Confirm).back(), app->texts[1039] + "6");

        const bool ticked = grid->Table().Checked(4, Col_Enable);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          Check_Box_Centre(*grid, 4, Col_Enable));
        QCOMPARE(grid->Table().Checked(4, Col_Enable), !ticked);
        QCOMPARE(grid->Table().Current_Row(), 4);
        app->dialogs.Script(Answer::No);
        w.findChild<QPushButton*>("Btn_DelRow")->click();
        QCOMPARE(app->dialogs.Texts(Box_Kind::Confirm).back(), app->texts[1039] + "4");
        w.reject();
    }

    // The row-number column's header shows its text ("N") and selects nothing.
    void row_number_column_shows_its_header() {
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = w.findChild<Grid_View*>("ASG");
        QVERIFY(!grid->isCornerButtonEnabled());
        QCOMPARE(grid->Model().Table().Text(0, 0), app->texts[1014]);
        w.reject();
    }

    // A double click on the current template cell opens the template editor
    // and no cell editor, not even once the double-click time has passed.
    void template_double_click_leaves_no_cell_editor() {
        TFMQTT_Set_Topic w(app->ctx);
        TFTopicTemplate editor(app->ctx);
        w.Set_Template_Editor(editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = w.findChild<Grid_View*>("ACG_Pub");
        const int col = w.Topics().Pub.Grid_Col(Pub_Template);
        const QPoint cell = Cell_Centre(*grid, 1, col);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(grid->currentIndex(), grid->Model().Cell_Index(1, col));
        bool opened = false;
        QTimer::singleShot(0, &editor, [&] {
            opened = editor.isVisible();
            QTest::qWait(QApplication::doubleClickInterval() + 100);
            editor.findChild<QPushButton*>("Btn_Cancel")->click();
        });
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY(opened);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        QVERIFY(grid->findChild<QComboBox*>() == nullptr);
        QVERIFY(grid->indexWidget(grid->Model().Cell_Index(1, col)) == nullptr);

        // A single click on it still opens its list once no double click
        // follows. The grid may have scrolled to show the whole cell.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, Cell_Centre(*grid, 1, col));
        QTRY_VERIFY(grid->indexWidget(grid->Model().Cell_Index(1, col)) != nullptr);
        w.reject();
    }

    // Shrunk as far as it goes, the open window still shows its list and
    // buttons side by side.
    void open_window_has_a_smallest_size_without_overlap() {
        TFOpenConf w(app->ctx);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.size(), QSize(377, 351));
        w.resize(1, 1);
        QCoreApplication::processEvents();
        QVERIFY(w.width() > 1 && w.height() > 1);
        auto* ok = w.findChild<QPushButton*>("Btn_OK");
        auto* cancel = w.findChild<QPushButton*>("Btn_Cancel");
        const auto in_window = [&](QWidget* child) {
            return QRect(child->mapTo(&w, QPoint()), child->size());
        };
        QVERIFY(!in_window(ok).intersects(in_window(cancel)));
        QVERIFY(w.rect().contains(in_window(ok)) && w.rect().contains(in_window(cancel)));
        QVERIFY(w.findChild<QListWidget*>("ListBox1")->height() > 0);
        QVERIFY(ok->width() >= ok->sizeHint().width());
        w.reject();
    }
};

QTEST_MAIN(User_Driving_Test)
#include "user_driving.moc"
