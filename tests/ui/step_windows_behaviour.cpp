// What the step windows do with the user's entries: checks before OK, the
// files they write, the cell reactions and the keys of the address edits.
#include "comm/pargen.h"
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFEtherCATSlave.h"
#include "ui/TFMQTT_Set_Topic.h"
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/TFParGen.h"
#include "ui/TFProfinetFileName.h"
#include "ui/TFTopicTemplate.h"
#include "ui/grid/grid_view.h"
#include "ui/recording_dialog_service.h"
#include "ui_test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// Answers every echo request at once, with data or without, or refuses to send.
class Stub_Echo : public Icmp_Echo {
public:
    // Tests set mode before use. sent counts every Send_Echo call, including refused ones.
    enum class Mode { Reply, Silent, Refuse } mode = Mode::Reply;
    int sent = 0;
    // Only Refuse makes the send fail.
    bool Send_Echo(const std::string& host) override {
        last_host = host;
        ++sent;
        return mode != Mode::Refuse;
    }
    // Always reports Replied. In Reply the data size matches Echo_Data, and in Silent it is zero.
    State Poll_Reply(std::size_t& data_bytes) override {
        data_bytes = mode == Mode::Reply ? Echo_Data.size() : 0;
        return State::Replied;
    }
    std::string last_host;
};

// Both helpers look the widget up by object name anywhere under the window.
void Click(QWidget& window, const char* button) {
    window.findChild<QPushButton*>(button)->click();
}

QLineEdit* Edit(QWidget& window, const char* name) {
    return window.findChild<QLineEdit*>(name);
}

} // namespace

class Step_Windows_Behaviour_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_App> app;

private slots:
    // Unlike the map tests, no fixtures are copied, so the project's files do not exist until a
    // window writes them.
    void init() {
        app = std::make_unique<test::Test_App>();
        app->Open_Conf("Ship1");
    }

    void access_window_proposes_positions_and_saves_only_checked_rules() {
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        auto* grid = w.findChild<Grid_View*>("ASG");
        Grid_Model& model = grid->Model();
        const Grid_Table& table = w.Table().Grid();
        // Choosing sentence GGA in row 1 fills that row's data field and proposes position 1. The
        // port operation is set to the first item of its column's list.
        QVERIFY(model.setData(model.Cell_Index(1, Col_Sentence), "GGA", Qt::EditRole));
        QCOMPARE(table.Text(1, Col_DataField), "UTC of position, Hours [decimal]");
        QCOMPARE(table.Text(1, Col_Position), "1");
        QVERIFY(model.setData(model.Cell_Index(1, Col_PortOperation),
                              To_Q(table.Column(Col_PortOperation).Items.front()), Qt::EditRole));

        // Position 2000 is one above the allowed 0 to 1999. OK then shows exactly one error,
        // writes no file and keeps the window open.
        QVERIFY(model.setData(model.Cell_Index(1, Col_Position), "2000", Qt::EditRole));
        Click(w, "Btn_OK");
        QCOMPARE(app->dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{"Error row 1!! Position Must be Between 0 and 1999"});
        QVERIFY(!std::filesystem::exists(app->ws.File_NMEA_Access));
        QVERIFY(w.isVisible());

        // 1999, the upper bound, passes. OK accepts and writes it as a Position attribute.
        QVERIFY(model.setData(model.Cell_Index(1, Col_Position), "1999", Qt::EditRole));
        Click(w, "Btn_OK");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const std::string file = test::Read_All(app->ws.File_NMEA_Access);
        QVERIFY2(file.find("Position=\"1999\"") != std::string::npos, file.c_str());
    }

    void a_file_that_does_not_parse_is_reported_and_the_window_stays_closed() {
        // A truncated XML file stands at the access file's path.
        app->home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml", "<NMEA_0183><row");
        const std::string before = test::Read_All(app->ws.File_NMEA_Access);
        TFNMEA_0183_Set_Access2 w(app->ctx);
        w.show();
        QCOMPARE(app->dialogs.Texts(Box_Kind::Error).size(), std::size_t{1});
        // QTRY_VERIFY polls because the window closes itself only after the error is reported. It
        // ends Rejected, and the file on disk is left as it was.
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(test::Read_All(app->ws.File_NMEA_Access), before);
    }

    void settings_window_checks_before_it_writes() {
        TFParGen w(app->ctx);
        w.show();
        QCOMPARE(Edit(w, "E_ModbusTCPSlave_IP4")->text(), "5"); // no file: the defaults
        // Port 10000 is refused with table text 501 and no file is written. 65535, tried next, is
        // accepted.
        Edit(w, "E_ModbusTCPSlave_Port")->setText("10000");
        Click(w, "Btn_OK");
        QCOMPARE(app->dialogs.Texts(Box_Kind::Error), std::vector<std::string>{app->texts[501]});
        QVERIFY(!std::filesystem::exists(app->ws.File_ParGen));

        Edit(w, "E_ModbusTCPSlave_Port")->setText("65535");
        w.findChild<QCheckBox*>("CB_EthConn_En_DHCP_WiFi")->setChecked(true);
        w.findChild<QCheckBox*>("CB_EthConn_En_DHCP_Cable")->setChecked(true);
        // With both DHCP boxes checked, the first address part is disabled.
        QVERIFY(!Edit(w, "E_ModbusTCPSlave_IP1")->isEnabled());
        Click(w, "Btn_OK");
        QCOMPARE(w.result(), int(QDialog::Accepted));
        const TParGen_Settings saved = Load_ParGen(app->ws.File_ParGen);
        QCOMPARE(saved.Modbus_TCP_Slave_Port, "65535");
        QVERIFY(saved.Eth_Conn_DHCP_WiFi);
        // Index 3 is the fourth address part. Its default 5 is still written while the field is
        // disabled.
        QCOMPARE(saved.Modbus_TCP_Slave_IP[3], "5");
    }

    // "." moves focus to the next address field, across to the mask or to the secondary DNS. On
    // the last field of a chain, focus stays put.
    void dot_moves_along_the_address_chains_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("IP to mask") << "E_ModbusTCPSlave_IP4"
                                    << "E_ModbusTCPSlave_SM1";
        QTest::newRow("primary to secondary DNS") << "E_EthConn_Pri_DNS_IP4"
                                                  << "E_EthConn_Sec_DNS_IP1";
        QTest::newRow("end of the chain") << "E_ModbusTCPSlave_GAT4"
                                          << "E_ModbusTCPSlave_GAT4";
        QTest::newRow("end of the DNS chain") << "E_EthConn_Sec_DNS_IP4"
                                              << "E_EthConn_Sec_DNS_IP4";
    }
    void dot_moves_along_the_address_chains() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        TFParGen w(app->ctx);
        w.show();
        // The window must be active, or setFocus and the key press would not reach the edit.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit* edit = w.findChild<QLineEdit*>(from);
        edit->setText("12");
        edit->setFocus();
        QTest::keyClick(edit, '.');
        QCOMPARE(edit->text(), "12"); // never inserted
        QCOMPARE(QApplication::focusWidget()->objectName(), to);
    }

    void update_window_writes_the_parameters_after_the_device_answers() {
        // Last_IP fills the address edits, so E_IP4 shows its last part, 5.
        app->ws.Last_IP = "127.0.0.5";
        Stub_Echo echo;
        TFBoot w(app->ctx);
        // The stub stands in for network echoes, so the test needs no device.
        w.Set_Echo(echo);
        // A stand-in updater in the program folder, none beside the program.
        w.Set_Exe_Folder(app->ws.Exe_Dir / "none");
        // The test's fake_updater is copied in under the name "Ethernet_Update".
        std::filesystem::copy_file(std::filesystem::path(VANTOREL_TEST_BIN_DIR) / "fake_updater",
                                   app->ws.Exe_Dir / "Ethernet_Update");
        w.show();
        QCOMPARE(Edit(w, "E_IP4")->text(), "5");
        Click(w, "Btn_Update");
        // Busy is polled for up to 30 seconds. After the run, the stub has been sent two echoes to
        // the scripted address, the parameter XML sits beside the updater, and the updater's
        // marker file exists.
        QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, 30000));
        QCOMPARE(echo.sent, 2);
        QCOMPARE(echo.last_host, "127.0.0.5");
        QVERIFY(std::filesystem::exists(app->ws.Exe_Dir / "Ethernet_Update.xml"));
        QVERIFY(std::filesystem::exists(app->ws.Exe_Dir / "updater-ran"));
        // No dialog box of any kind was shown on success.
        QVERIFY(app->dialogs.Boxes().empty());
    }

    void update_window_reports_an_address_it_cannot_use() {
        app->ws.Last_IP = "10.0.0.9";
        Stub_Echo echo;
        // The stub refuses every send, and the second address part is emptied. The run ends with
        // exactly text 837 as its error, Last_IP unchanged and no parameter file.
        echo.mode = Stub_Echo::Mode::Refuse;
        TFBoot w(app->ctx);
        w.Set_Echo(echo);
        w.show();
        Edit(w, "E_IP2")->setText("");
        Click(w, "Btn_Update");
        QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, 30000));
        QCOMPARE(app->dialogs.Texts(Box_Kind::Error), std::vector<std::string>{app->texts[837]});
        QCOMPARE(app->ws.Last_IP, "10.0.0.9");
        QVERIFY(!std::filesystem::exists(app->ws.Exe_Dir / "Ethernet_Update.xml"));
    }

    void template_cell_opens_the_editor_and_takes_its_text_on_ok() {
        TFMQTT_Set_Topic w(app->ctx);
        TFTopicTemplate editor(app->ctx);
        // The editor is injected, so the test can drive the same instance the window opens.
        w.Set_Template_Editor(editor);
        w.show();
        auto* grid = w.findChild<Grid_View*>("ACG_Pub");
        const int col = w.Topics().Pub.Grid_Col(Pub_Template);
        w.Topics().Pub.Grid().Set_Text(1, col, "$VALUE$");
        // The first pass cancels and the second confirms.
        for (const bool ok : {false, true}) {
            // The zero-delay timer fires from the event loop that runs while the editor is open,
            // so it checks and edits the open editor. Cancel leaves "$VALUE$", and OK takes
            // "T=$VALUE$".
            QTimer::singleShot(0, &editor, [&] {
                QCOMPARE(editor.windowTitle(), To_Q(app->texts[1401]));
                QCOMPARE(editor.RE_TopicTemplate->toPlainText(), "$VALUE$");
                editor.RE_TopicTemplate->setPlainText("T=$VALUE$");
                editor.findChild<QPushButton*>(ok ? "Btn_OK" : "Btn_Cancel")->click();
            });
            const QRect cell = grid->visualRect(grid->Model().Cell_Index(1, col));
            // The single click selects the cell, and the double click opens the template editor.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(w.Topics().Pub.Grid().Text(1, col), ok ? "T=$VALUE$" : "$VALUE$");
            QVERIFY(grid->findChild<QComboBox*>() == nullptr); // no cell editor as well
        }
        // A double click in the cell's own open editor opens the template
        // editor as well.
        grid->setCurrentIndex(grid->Model().Cell_Index(1, col));
        // This opens the cell's own line edit, which the double click then targets.
        grid->edit(grid->currentIndex());
        auto* in_cell = grid->viewport()->findChild<QLineEdit*>();
        QVERIFY(in_cell != nullptr);
        bool opened = false;
        QTimer::singleShot(0, &editor, [&] {
            opened = editor.isVisible();
            editor.findChild<QPushButton*>("Btn_Cancel")->click();
        });
        QTest::mouseDClick(in_cell, Qt::LeftButton, {}, in_cell->rect().center());
        QVERIFY(opened);
    }

    void template_editor_legend_lists_the_keywords_in_the_language() {
        TFTopicTemplate editor(app->ctx);
        auto* legend = editor.findChild<Grid_View*>("ASG_Keywords");
        // Legend rows start at 1. Column 1 holds the keyword and column 2 its description.
        auto cell = [&](int row, int col) {
            return legend->Model().data(legend->Model().Cell_Index(row, col)).toString();
        };
        const QStringList keywords{"$VALUE$", "$TOPIC$", "$MNEMONIC$", "$TIME$"};
        for (int k = 0; k < keywords.size(); ++k) {
            QCOMPARE(cell(k + 1, 1), keywords[k]);
            // Descriptions are table texts 1493 to 1496, in keyword order.
            QCOMPARE(cell(k + 1, 2), To_Q(app->texts[1493 + k]));
        }
        app->texts.Read_Lang_File(VANTOREL_SOURCE_DIR "/resources/LANGUAGE/Deutsch.lng");
        editor.Set_Lang();
        // Row 2 is $TOPIC$. After Set_Lang, its description comes from the German file.
        QCOMPARE(cell(2, 2), "Das Topic der Zeile");
        // The default texts are loaded back once the check is done.
        app->texts.Load_Default_Texts();
    }

    // An empty or blank user part leaves nothing between the two hyphens. Any other text is joined
    // with one leading "_" and kept as typed, blanks included. A text that already starts with "_"
    // gets no second one, as in "_P 1 ".
    void gsdml_name_joins_the_user_part_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << ""
                               << "GSDML-V2.25-Tarvex--20250114.xml";
        QTest::newRow("blanks") << "  "
                                << "GSDML-V2.25-Tarvex--20250114.xml";
        QTest::newRow("plain") << "Pump1"
                               << "GSDML-V2.25-Tarvex-_Pump1-20250114.xml";
        QTest::newRow("underscore first") << "_P 1 "
                                          << "GSDML-V2.25-Tarvex-_P 1 -20250114.xml";
    }
    void gsdml_name_joins_the_user_part() {
        QFETCH(QString, user);
        QFETCH(QString, name);
        // The date given to the constructor becomes the last part of the name, in yyyyMMdd form.
        TFProfinetFileName w(app->ctx, nullptr, QDate(2025, 1, 14));
        Edit(w, "E_XML_User")->setText(user);
        Click(w, "Btn_OK");
        QCOMPARE(w.Name_File_XML, name);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }

    void ethercat_type_pick_sets_the_length_and_moves_the_positions() {
        TFEtherCATSlave w(app->ctx);
        w.show();
        Grid_Model& model = w.findChild<Grid_View*>("ASG_SlaveMaster")->Model();
        const Var_Columns& c = StM_Columns;
        // The init-statement counts rows 1 to 4 as the four types are picked in turn.
        for (int row = 1; const char* type : {"Bool", "Bool", "String", "Int16"})
            QVERIFY(model.setData(model.Cell_Index(row++, c.Type), type, Qt::EditRole));
        const Grid_Table& table = w.Tables().StM;
        // Picking String sets its length to 10, and the second Bool gets start bit 1. Row 4's
        // position is 11.
        QCOMPARE(table.Text(3, c.Length), "10");
        QCOMPARE(table.Text(2, c.Start_Bit), "1");
        QCOMPARE(table.Text(4, c.Position), "11");
        // Raising row 3's length from 10 to 20 moves row 4's position from 11 to 21, so later
        // positions follow the lengths before them.
        QVERIFY(model.setData(model.Cell_Index(3, c.Length), "20", Qt::EditRole));
        QCOMPARE(table.Text(4, c.Position), "21");
    }
};

QTEST_MAIN(Step_Windows_Behaviour_Test)
#include "step_windows_behaviour.moc"
