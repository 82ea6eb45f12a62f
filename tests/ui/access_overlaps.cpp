// The access window counts what the table fills, marks the rows whose bytes
// overlap and asks before saving them.
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/grid/grid_view.h"
#include "ui/mark_colour.h"
#include "ui_test_app.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// A GGA rule on RS232 reading a floating-point field; the window counts it as four bytes from its
// position, so position 0 covers bytes 0-3, as the tooltips below expect.
std::string Float_Rule(int position) {
    return "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" DataField=\"Latitude, "
           "Minutes [floating point]\" PortOperation=\"None\" Position=\"" +
           std::to_string(position) + "\"/>";
}

} // namespace

class Access_Overlaps_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_App> app;

    // Rows are written in the order given, so the window's row n holds positions[n-1].
    void Write_Rules(const std::vector<int>& positions) {
        std::string rows;
        for (int p : positions)
            rows += Float_Rule(p);
        app->home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
                        "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>");
    }
    std::string Saved() const { return test::Read_All(app->ws.File_NMEA_Access); }

private slots:
    void init() {
        app = std::make_unique<test::Test_App>();
        app->Open_Conf("Ship1");
        // Switches RS232 on in the general settings, the channel every rule here uses.
        app->home.Write("PROJECTS/Ship1/ParGen.xml",
                        "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
    }

    void overlapping_rows_are_marked_with_the_other_row_named() {
        // Positions 0, 2 and 8 give bytes 0-3, 2-5 and 8-11: rows 1 and 2 share bytes 2-3, and row
        // 3 touches neither.
        Write_Rules({0, 2, 8});
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        auto* grid = w.findChild<Grid_View*>("ASG");
        Grid_Model& model = grid->Model();
        const auto cell = [&model](int row, int role) {
            return model.data(model.Cell_Index(row, Col_Mnemonic), role);
        };
        // The expected colours are derived from the grid's own palette, so the comparison holds
        // under whatever theme the test machine applies.
        const Mark_Colours mark = Warning_Mark(grid->palette());
        QCOMPARE(cell(1, Qt::BackgroundRole).value<QColor>(), mark.background);
        QCOMPARE(cell(2, Qt::BackgroundRole).value<QColor>(), mark.background);
        QCOMPARE(cell(1, Qt::ForegroundRole).value<QColor>(), mark.text);
        // The tooltip names both rows of the pair, numbered from 1, with inclusive byte ranges.
        QCOMPARE(cell(2, Qt::ToolTipRole).toString(),
                 QStringLiteral("Warning! Row 1 (bytes 0-3) overlaps row 2 (bytes 2-5)"));
        QVERIFY(cell(3, Qt::BackgroundRole).value<QColor>() != mark.background);
        QVERIFY(cell(3, Qt::ToolTipRole).isNull());

        // A row that no longer overlaps loses its mark; a disabled one has none.
        model.setData(model.Cell_Index(2, Col_Position), QStringLiteral("4"), Qt::EditRole);
        // Row 2 at 4 now covers 4-7 and clears row 1's 0-3, so marks are recalculated on each
        // edit.
        QVERIFY(cell(1, Qt::ToolTipRole).isNull());
        // Row 3 at 6 spans 6-9 and meets row 2's 4-7.
        model.setData(model.Cell_Index(3, Col_Position), QStringLiteral("6"), Qt::EditRole);
        QCOMPARE(cell(3, Qt::ToolTipRole).toString(),
                 QStringLiteral("Warning! Row 2 (bytes 4-7) overlaps row 3 (bytes 6-9)"));
        model.setData(model.Cell_Index(3, Col_Enable), Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(cell(3, Qt::ToolTipRole).isNull());

        // A dark theme arriving while the window is open recolours the marks.
        model.setData(model.Cell_Index(3, Col_Enable), Qt::Checked, Qt::CheckStateRole);
        // Re-enabling row 3 brings the pair back, so the theme change below starts from a marked
        // row.
        QCOMPARE(cell(2, Qt::BackgroundRole).value<QColor>(), mark.background);
        QPalette dark = w.palette();
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        // The palette set on the window reaches the grid through Qt's palette propagation to child
        // widgets.
        w.setPalette(dark);
        const Mark_Colours dark_mark = Warning_Mark(grid->palette());
        // Without this, the checks below could pass with the light colours unchanged.
        QVERIFY(dark_mark.background != mark.background);
        QCOMPARE(cell(2, Qt::BackgroundRole).value<QColor>(), dark_mark.background);
        QCOMPARE(cell(2, Qt::ForegroundRole).value<QColor>(), dark_mark.text);
    }

    void the_mark_stays_readable_under_light_and_dark_palettes() {
        struct Case {
            const char* name;
            QColor base, text;
        };
        // The third case has dark text on a dark base, so the text colour cannot simply be reused;
        // the mid grey sits exactly at lightness 128.
        const Case cases[] = {{"light", Qt::white, Qt::black},
                              {"dark", QColor(30, 30, 30), QColor(230, 230, 230)},
                              {"dark base, dark text", QColor(20, 20, 20), QColor(60, 60, 60)},
                              {"mid grey", QColor(128, 128, 128), Qt::black}};
        for (const Case& c : cases) {
            QPalette palette;
            palette.setColor(QPalette::Base, c.base);
            palette.setColor(QPalette::Text, c.text);
            const Mark_Colours mark = Warning_Mark(palette);
            QVERIFY2(Contrast_Ratio(mark.text, mark.background) >= 4.5, c.name);
            QVERIFY2(mark.background != c.base, c.name);
            QVERIFY2(mark.background.red() > mark.background.green(), c.name); // a red tint
            // The tint keeps the base's lightness side, so a dark theme stays dark.
            QVERIFY2((mark.background.lightness() < 128) == (c.base.lightness() < 128) ||
                         c.base.lightness() == 128,
                     c.name);
        }
        // Black on white gives the scale's maximum of 21, which anchors the 4.5 floor used above.
        QCOMPARE(Contrast_Ratio(Qt::black, Qt::white), 21.0);
    }

    void status_line_counts_rows_and_bytes_and_follows_edits() {
        Write_Rules({0, 2, 8});
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        auto* status = w.findChild<QLabel*>("L_Status");
        // Bytes 0-3 and 2-5 join to 0-5, six bytes counted once, plus 8-11, four more: 10.
        QCOMPARE(status->text(), QStringLiteral("Rows in use: 3    Bytes occupied: 10 of 2000"));

        auto* grid = w.findChild<Grid_View*>("ASG");
        grid->Model().setData(grid->Model().Cell_Index(2, Col_Position), QStringLiteral("4"),
                              Qt::EditRole);
        // With row 2 moved to 4 the spans are 0-3, 4-7 and 8-11, with no shared byte: 12.
        QCOMPARE(status->text(), QStringLiteral("Rows in use: 3    Bytes occupied: 12 of 2000"));

        grid->setCurrentIndex(grid->Model().Cell_Index(1, Col_Sentence));
        w.findChild<QPushButton*>("Btn_DelRow")->click(); // the recorder answers Yes
        // Deleting row 1 leaves 4-7 and 8-11: two rows, 8 bytes.
        QCOMPARE(status->text(), QStringLiteral("Rows in use: 2    Bytes occupied: 8 of 2000"));
    }

    void ok_lists_the_overlaps_and_no_keeps_the_window_open() {
        Write_Rules({0, 2, 8});
        const std::string before = Saved();
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        // The scripted No answers the overlap question that OK raises.
        app->dialogs.Script(Answer::No);
        w.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(app->dialogs.Texts(Box_Kind::Confirm),
                 std::vector<std::string>{"These rules share bytes of the data array:\n"
                                          "Warning! Row 1 (bytes 0-3) overlaps row 2 (bytes 2-5)\n"
                                          "Save them all the same?"});
        QVERIFY(w.isVisible());
        // No writes nothing: the file's text is unchanged.
        QCOMPARE(Saved(), before);

        // Overlaps stay allowed: Yes saves them.
        app->dialogs.Clear();
        app->dialogs.Script(Answer::Yes);
        w.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // The overlapping position is written as it stands.
        QVERIFY(Saved().find("Position=\"2\"") != std::string::npos);
    }

    void ok_without_overlaps_asks_nothing() {
        // Spans 0-3, 4-7 and 8-11 touch but share no byte.
        Write_Rules({0, 4, 8});
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        w.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // No box of any kind is raised.
        QVERIFY(app->dialogs.Boxes().empty());
    }
};

QTEST_MAIN(Access_Overlaps_Test)
#include "access_overlaps.moc"
