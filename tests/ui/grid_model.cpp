// The grid's item model over a Grid_Table: shape, headers, editing, check
// boxes of both grid kinds and refused edits.
#include "ui/grid/grid_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace vantorel;
using vantorel::ui::Grid_Model;
using vantorel::ui::Vcl_Colour;

namespace {

// 3 data rows; columns N, Enable, Channel (list), Name, Position (read-only),
// then one hidden column.
Grid_Table String_Table() {
    // The table has a header row plus 3 data rows, so a model row is the table row minus 1. Table
    // column 0 (N) serves as the row headers and column 5 is not shown, so a model column is the
    // table column minus 1.
    Grid_Table t(Grid_Kind::String_Grid, 4,
                 {{"N", "", Cell_Editor::Read_Only, {}, 40},
                  {"Enable", "Enable the row", Cell_Editor::Normal, {}, 50},
                  {"Channel", "Pick the channel", Cell_Editor::List, {"RS232", "RS485 2"}, 120},
                  {"Name", "", Cell_Editor::Normal, {}, 100},
                  {"Position", "Computed", Cell_Editor::Read_Only, {}, 60},
                  {"Hidden", "", Cell_Editor::Normal, {}, 60}},
                 1);
    // Column 1 of each data row gets a check box, and only row 1 starts ticked.
    for (int r = 1; r < t.Row_Count(); ++r)
        t.Add_Check(r, 1, r == 1);
    t.Set_Text(1, 2, "RS232");
    t.Set_Text(1, 3, "Pump");
    t.Set_Text(1, 5, "kept");
    return t;
}

// 2 data rows; columns N, Enable (check-box column), Template (editable list).
Grid_Table Column_Table() {
    Grid_Table t(Grid_Kind::Column_Grid, 3,
                 {{"N", "", Cell_Editor::Read_Only, {}, 40},
                  {"Enable", "", Cell_Editor::Check_Box, {}, 50},
                  {"Template", "", Cell_Editor::Editable_List, {"$VALUE$"}, 130}});
    // In a column grid the tick is stored as the text "Y" or "N" in the cell itself.
    t.Set_Text(1, 1, "Y");
    t.Set_Text(2, 1, "N");
    return t;
}

} // namespace

class Grid_Model_Test : public QObject {
    Q_OBJECT
private slots:
    void passes_the_model_tester_while_edited() {
        // table is a copy for each pass, so each model works over its own table.
        for (Grid_Table table : {String_Table(), Column_Table()}) {
            Grid_Model model(table);
            // The tester checks the model's consistency on every signal it sends, during the edits
            // and the refresh that follow.
            QAbstractItemModelTester tester(&model,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            QVERIFY(model.setData(model.index(1, 1), QStringLiteral("x"), Qt::EditRole));
            QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
            model.Refresh();
        }
    }

    void shows_data_columns_with_the_header_row_and_numbers_as_headers() {
        Grid_Table table = String_Table();
        Grid_Model model(table);
        // The model has 3 rows, the 4 table rows less the header row.
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 4); // the hidden column is not shown
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Channel");
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 "Pick the channel");
        QVERIFY(!model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(model.headerData(2, Qt::Vertical, Qt::DisplayRole).toString(), "3");
        // Model cell (0,2) is table cell (1,3), which String_Table set to "Pump".
        QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toString(), "Pump");

        // Column colours are VCL colour values (blue in the high byte).
        model.Set_Column_Colours({{}, {}, Vcl_Colour(11589887)});
        QCOMPARE(model.data(model.index(2, 1), Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 216, 176));
        QVERIFY(!model.data(model.index(2, 2), Qt::BackgroundRole).isValid());

        // A renamed header shows after a refresh, the hidden value stays.
        table.Column(3).Header = "Nome";
        table.Number_Rows();
        QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
        model.Refresh();
        QVERIFY(!headers.isEmpty());
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Nome");
        // The refresh leaves column 5, which is not shown, unchanged.
        QCOMPARE(table.Text(1, 5), "kept");
    }

    void edits_reach_the_table_and_are_reported_in_table_coordinates() {
        Grid_Table table = String_Table();
        Grid_Model model(table);
        QSignalSpy changed(&model, &Grid_Model::Cell_Changed);
        // Model cell (2,2) maps to table cell (3,3), so the text lands there and Cell_Changed
        // carries 3 and 3.
        QVERIFY(model.setData(model.index(2, 2), QStringLiteral("Valve 2"), Qt::EditRole));
        QCOMPARE(table.Text(3, 3), "Valve 2");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 3);
        QCOMPARE(changed.at(0).at(1).toInt(), 3);
    }

    void check_cells_toggle_by_grid_kind_data() {
        QTest::addColumn<bool>("string_grid");
        QTest::addColumn<int>("model_row");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("text");
        // Each row flips the state it starts with: model row 0 is table row 1, which starts
        // ticked, and model row 1 is table row 2, which starts unticked. In a column grid, Checked
        // stays false and the tick shows only as "Y" or "N".
        QTest::newRow("string grid tick") << true << 1 << int(Qt::Checked) << true << "";
        QTest::newRow("string grid untick") << true << 0 << int(Qt::Unchecked) << false << "";
        QTest::newRow("column grid tick") << false << 1 << int(Qt::Checked) << false << "Y";
        QTest::newRow("column grid untick") << false << 0 << int(Qt::Unchecked) << false << "N";
    }
    void check_cells_toggle_by_grid_kind() {
        QFETCH(bool, string_grid);
        QFETCH(int, model_row);
        QFETCH(int, state);
        QFETCH(bool, ticked);
        QFETCH(QString, text);
        Grid_Table table = string_grid ? String_Table() : Column_Table();
        Grid_Model model(table);
        // Model column 0 is table column 1, the Enable column, which holds the check box in both
        // table kinds.
        const QModelIndex cell = model.index(model_row, 0);
        QVERIFY(model.flags(cell).testFlag(Qt::ItemIsUserCheckable));
        QVERIFY(!model.flags(cell).testFlag(Qt::ItemIsEditable));
        QVERIFY(model.setData(cell, state, Qt::CheckStateRole));
        QCOMPARE(model.data(cell, Qt::CheckStateRole).toInt(), state);
        QVERIFY(!model.data(cell, Qt::DisplayRole).isValid()); // the box, no text
        QCOMPARE(table.Checked(model_row + 1, 1), ticked);
        QCOMPARE(QString::fromStdString(table.Text(model_row + 1, 1)), text);
    }

    void refuses_edits_the_cell_does_not_take_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("role");
        // These rows give table coordinates, since the test turns them into an index with
        // Cell_Index. Column 4 is read-only for the whole column, while cells (2,3) and (3,1) are
        // made read-only below.
        QTest::newRow("read-only column") << 1 << 4 << int(Qt::EditRole);
        QTest::newRow("read-only cell") << 2 << 3 << int(Qt::EditRole);
        QTest::newRow("text into a check box") << 1 << 1 << int(Qt::EditRole);
        QTest::newRow("tick on a text cell") << 1 << 3 << int(Qt::CheckStateRole);
        QTest::newRow("read-only check box") << 3 << 1 << int(Qt::CheckStateRole);
    }
    void refuses_edits_the_cell_does_not_take() {
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(int, role);
        Grid_Table table = String_Table();
        table.Cell(2, 3).Read_Only = true;
        table.Cell(3, 1).Read_Only = true;
        // A copy taken before any edit, so each cell can be compared after the edit is refused.
        const Grid_Table before = table;
        Grid_Model model(table);
        QSignalSpy changed(&model, &Grid_Model::Cell_Changed);
        const QModelIndex cell = model.Cell_Index(row, col);
        // The value's type follows the role: text for EditRole and a tick for CheckStateRole.
        QVERIFY(!model.setData(cell, role == Qt::EditRole ? QVariant("x") : QVariant(Qt::Checked),
                               role));
        QVERIFY(changed.isEmpty());
        QCOMPARE(table.Text(row, col), before.Text(row, col));
        QCOMPARE(table.Checked(row, col), before.Checked(row, col));
        // The flags are checked only for cells that take nothing at all; a check-box cell that
        // refuses text still stays checkable.
        if (!table.Is_Editable(row, col))
            QVERIFY(!(model.flags(cell) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));
    }
};

QTEST_MAIN(Grid_Model_Test)
#include "grid_model.moc"
