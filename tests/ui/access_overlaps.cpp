// The access window counts what the table fills and asks before saving rules
// whose bytes overlap.
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/grid/grid_view.h"
#include "ui_test_app.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

std::string Float_Rule(int position) {
    return "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"GGA\" DataField=\"Latitude, "
           "Minutes [floating point]\" PortOperation=\"None\" Position=\"" +
           std::to_string(position) + "\"/>";
}

} // namespace

class Access_Overlaps_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_App> app;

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
    }

    void status_line_counts_rows_and_bytes_and_follows_edits() {
        Write_Rules({0, 2, 8});
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        auto* status = w.findChild<QLabel*>("L_Status");
        QCOMPARE(status->text(), QStringLiteral("Rows in use: 3    Bytes occupied: 10 of 2000"));

        auto* grid = w.findChild<Grid_View*>("ASG");
        grid->Model().setData(grid->Model().Cell_Index(2, Col_Position), QStringLiteral("4"),
                              Qt::EditRole);
        QCOMPARE(status->text(), QStringLiteral("Rows in use: 3    Bytes occupied: 12 of 2000"));

        grid->setCurrentIndex(grid->Model().Cell_Index(1, Col_Sentence));
        w.findChild<QPushButton*>("Btn_DelRow")->click(); // the recorder answers Yes
        QCOMPARE(status->text(), QStringLiteral("Rows in use: 2    Bytes occupied: 8 of 2000"));
    }

    void ok_lists_the_overlaps_and_no_keeps_the_window_open() {
        Write_Rules({0, 2, 8});
        const std::string before = Saved();
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        app->dialogs.Script(Answer::No);
        w.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(app->dialogs.Texts(Box_Kind::Confirm),
                 std::vector<std::string>{"These rules share bytes of the data array:\n"
                                          "Warning! Row 1 (bytes 0-3) overlaps row 2 (bytes 2-5)\n"
                                          "Save them all the same?"});
        QVERIFY(w.isVisible());
        QCOMPARE(Saved(), before);

        // Overlaps stay allowed: Yes saves them.
        app->dialogs.Clear();
        app->dialogs.Script(Answer::Yes);
        w.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(Saved().find("Position=\"2\"") != std::string::npos);
    }

    void ok_without_overlaps_asks_nothing() {
        Write_Rules({0, 4, 8});
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        w.findChild<QPushButton*>("Btn_OK")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(app->dialogs.Boxes().empty());
    }
};

QTEST_MAIN(Access_Overlaps_Test)
#include "access_overlaps.moc"
