// The grid view: cell editors, the Enter jump and the header auto-size with
// their options on and off, and the row buttons through the dialog service.
#include "ui/grid/grid_view.h"

#include "ui/grid/grid_rows.h"
#include "ui/recording_dialog_service.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// 3 data rows; columns N, Enable (check), Channel (list), Name, Position (read-only).
Grid_Table Make_Table() {
    // The 4 is the row count, so rows 1 to 3 are the data rows that the loop below gives check
    // boxes. Each column's last number is its starting width, which the auto-size tests read back
    // as 100 for Name and 60 for Pos.
    Grid_Table t(Grid_Kind::String_Grid, 4,
                 {{"N", "", Cell_Editor::Read_Only, {}, 40},
                  {"Enable", "", Cell_Editor::Normal, {}, 50},
                  {"Channel", "", Cell_Editor::List, {"RS232", "RS485 2"}, 120},
                  {"Name", "", Cell_Editor::Normal, {}, 100},
                  {"Pos", "", Cell_Editor::Read_Only, {}, 60}});
    // Row 0 is skipped. Every data row gets an unchecked check box in column 1, which the space
    // and paste tests read through Checked and the check-state role.
    for (int r = 1; r < t.Row_Count(); ++r)
        t.Add_Check(r, 1, false);
    return t;
}

// Gives the point in viewport coordinates that mouse clicks on a cell need. Cell_Index turns table
// row and column into the model index.
QPoint Centre(Grid_View& view, int row, int col) {
    return view.visualRect(view.Model().Cell_Index(row, col)).center();
}

} // namespace

// ws is the shared workspace whose options each test sets before building its view.
class Grid_View_Test : public QObject {
    Q_OBJECT

    Workspace ws;

private slots:
    // A fresh Workspace before every test, so an option switched on by one test is off again in
    // the next.
    void init() { ws = Workspace{}; }

    // Cell (2, 2) is the Channel column. Its editor must list exactly the column's two items and
    // take no typed text.
    void list_cells_edit_with_a_combo_of_the_column_items() {
        Grid_Table table = Make_Table();
        Grid_View view(table, ws);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(view.Model().Cell_Index(2, 2));
        view.edit(view.currentIndex());
        auto* combo = view.findChild<QComboBox*>();
        QVERIFY(combo != nullptr);
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), "RS485 2");
        // A pick is written at once, before the editor closes.
        combo->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, so it is emitted by hand. The table is
        // read while the combo is still open, which shows the value is written on activation.
        emit combo->activated(1);
        QCOMPARE(table.Text(2, 2), "RS485 2");
    }

    // Space works on the current cell with no editor open, and a second press clears the check.
    void space_toggles_a_check_cell_through_the_view() {
        Grid_Table table = Make_Table();
        Grid_View view(table, ws);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(view.Model().Cell_Index(3, 1));
        QTest::keyClick(&view, Qt::Key_Space);
        QVERIFY(table.Checked(3, 1));
        QTest::keyClick(&view, Qt::Key_Space);
        QVERIFY(!table.Checked(3, 1));
    }

    // Table coordinates. Column 4 is read-only and still a stop, yet a wrap lands on column 1, so
    // column 0 is passed over. The last cell (3, 4) wraps to (1, 1), past the header row 0. With
    // the option off, Return leaves the cell where it was.
    void enter_moves_to_the_next_cell_only_with_the_option_on_data() {
        QTest::addColumn<bool>("jump");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("next_row");
        QTest::addColumn<int>("next_col");
        QTest::newRow("next column") << true << 1 << 2 << 1 << 3;
        QTest::newRow("read-only column is still a stop") << true << 2 << 3 << 2 << 4;
        QTest::newRow("last column to the next row") << true << 2 << 4 << 3 << 1;
        QTest::newRow("last cell to the first") << true << 3 << 4 << 1 << 1;
        QTest::newRow("option off") << false << 1 << 2 << 1 << 2;
    }
    void enter_moves_to_the_next_cell_only_with_the_option_on() {
        QFETCH(bool, jump);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, next_row);
        QFETCH(int, next_col);
        // The option is set before the table and view are built.
        ws.Enable_Jump_Field = jump;
        Grid_Table table = Make_Table();
        Grid_View view(table, ws);
        // The view is never shown: keyClick delivers the key to the widget directly.
        view.setCurrentIndex(view.Model().Cell_Index(row, col));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(view.currentIndex(), view.Model().Cell_Index(next_row, next_col));
        // The table's own current row and column must follow the view's cursor.
        QCOMPARE(table.Current_Row(), next_row);
        QCOMPARE(table.Current_Col(), next_col);
    }

    // Each pass builds its own table and view, so the first pass's edit cannot show in the second.
    void enter_in_an_open_editor_commits_then_jumps_or_stays() {
        for (const bool jump : {true, false}) {
            ws.Enable_Jump_Field = jump;
            Grid_Table table = Make_Table();
            Grid_View view(table, ws);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.setCurrentIndex(view.Model().Cell_Index(1, 3));
            view.edit(view.currentIndex());
            auto* editor = view.findChild<QLineEdit*>();
            QVERIFY(editor != nullptr);
            editor->setText(QStringLiteral("Pump"));
            QTest::keyClick(editor, Qt::Key_Return);
            // QTRY_COMPARE waits, since the commit from the editor may arrive through the event
            // loop.
            QTRY_COMPARE(table.Text(1, 3), "Pump");
            // From (1, 3) a jump lands on (1, 4); without it the cursor stays on the edited cell.
            QCOMPARE(view.currentIndex(), view.Model().Cell_Index(1, jump ? 4 : 3));
        }
    }

    void header_double_click_fits_the_column_only_with_the_option_on() {
        for (const bool auto_size : {true, false}) {
            ws.Enable_Auto_Size = auto_size;
            Grid_Table table = Make_Table();
            table.Set_Text(2, 3, "A much longer name than the column shows");
            Grid_View view(table, ws);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QHeaderView* header = view.horizontalHeader();
            // View columns are table columns less one. Make_Table's Name column, width 100, is
            // header section 2, and Pos is view column 3, width 60.
            const int section = 2; // table column 3
            // 10 pixels into the section at half the header's height, away from its border.
            const QPoint at(header->sectionViewportPosition(section) + 10, header->height() / 2);
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
            // The whole text fits the cell as drawn: the text and the
            // cell's padding on both sides.
            const int padding =
                2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
            const int text =
                view.fontMetrics().horizontalAdvance(QString::fromStdString(table.Text(2, 3)));
            // With auto-size off, the column must keep the 100 it was built with.
            const int fitted = auto_size ? view.columnWidth(section) : 100;
            // The fitted width may exceed text plus padding by up to 8 pixels.
            if (auto_size)
                QVERIFY(fitted >= text + padding && fitted <= text + padding + 8);
            QCOMPARE(view.columnWidth(section), fitted);
            // The new width is also written back into the table's column.
            QCOMPARE(table.Column(3).Width, fitted);
            // A double click on the section's border is the same request.
            view.setColumnWidth(section, 100);
            // Offset 99 is the last pixel of the 100-pixel-wide section, on its right border.
            const QPoint border(header->sectionViewportPosition(section) + 99, at.y());
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, border);
            QCOMPARE(view.columnWidth(section), auto_size ? fitted : 100);
        }
    }

    // Auto-size is on, yet a double click inside a data cell must leave view column 3 (table
    // column 4) at its built width of 60.
    void double_click_on_a_data_cell_keeps_the_width() {
        ws.Enable_Auto_Size = true;
        Grid_Table table = Make_Table();
        table.Set_Text(1, 4, "A much longer text");
        Grid_View view(table, ws);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, Centre(view, 1, 4));
        QCOMPARE(view.columnWidth(3), 60);
    }

    void row_buttons_copy_paste_and_delete_through_the_dialog_service() {
        UI_Texts_Table texts;
        texts.Load_Default_Texts();
        Recording_Dialog_Service dialogs;
        Row_Clipboard clipboard;
        // App_Context bundles what the row functions need: options, texts, dialogs and the row
        // clipboard.
        App_Context ctx{ws, texts, dialogs, clipboard};
        Grid_Table table = Make_Table();
        table.Set_Checked(1, 1, true);
        table.Set_Text(1, 2, "RS232");
        table.Set_Text(1, 3, "Pump");
        Grid_View view(table, ws);
        // The row functions act on the current row, so go_to moves the cursor to column 3 of that
        // row.
        const auto go_to = [&](int row) { view.setCurrentIndex(view.Model().Cell_Index(row, 3)); };

        go_to(2);
        // Nothing has been copied yet, so paste fails and shows exactly one error box.
        QVERIFY(!Paste_Current_Row(view, ctx, false));
        QCOMPARE(dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});

        go_to(1);
        // Row 1 holds a check, RS232 and Pump; copying it fills the clipboard for the pastes
        // below.
        Copy_Current_Row(view, ctx);
        go_to(2);
        QVERIFY(Paste_Current_Row(view, ctx, true)); // an empty row: no question
        QVERIFY(dialogs.Texts(Box_Kind::Confirm).empty());
        QCOMPARE(view.Model().data(view.Model().Cell_Index(2, 3)).toString(), "Pump");
        QCOMPARE(view.Model().data(view.Model().Cell_Index(2, 1), Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));

        // Script queues the answer to the next question; No here declines overwriting.
        dialogs.Script(Answer::No);
        // Row 2 now holds Pump, so the paste asks first, and the refusal makes it return false.
        QVERIFY(!Paste_Current_Row(view, ctx, true)); // now used: asked, declined
        QCOMPARE(
            dialogs.Texts(Box_Kind::Confirm),
            std::vector<std::string>{"Row Already used. Do you want to overwrite the values?"});

        go_to(1);
        dialogs.Script(Answer::No);
        // The delete question is answered No, so row 1 keeps its Pump.
        QVERIFY(!Delete_Current_Row(view, ctx, "Delete row 1?", true));
        QCOMPARE(table.Text(1, 3), "Pump");
        // Row 2 gets its own name, so the shift after the deletion can be seen.
        table.Set_Text(2, 3, "Valve");
        // No answer is queued this time and the deletion goes through. The check below shows the
        // question was still asked.
        QVERIFY(Delete_Current_Row(view, ctx, "Delete row 1?", true));
        QCOMPARE(dialogs.Texts(Box_Kind::Confirm).back(), "Delete row 1?");
        // The rows below move up: Valve is now in row 1, and the cursor stays at (1, 3).
        QCOMPARE(view.Model().data(view.Model().Cell_Index(1, 3)).toString(), "Valve");
        QCOMPARE(view.currentIndex(), view.Model().Cell_Index(1, 3));
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because Q_OBJECT sits in a .cpp file.
QTEST_MAIN(Grid_View_Test)
#include "grid_view.moc"
