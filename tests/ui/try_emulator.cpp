// "Try on emulator": the window starts vantorel-device on the compiled image
// and a log, and shows what a Modbus master reads for each rule.
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFTry_Emulator.h"
#include "ui/program.h"
#include "ui_test_app.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTcpSocket>
#include <QTest>
#include <sys/stat.h>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// What the emulator window shows in words: title, header, label, status,
// column headers and buttons ("..." is a sign, not a text).
QStringList Captions(QWidget& window) {
    QStringList shown{window.windowTitle()};
    for (const char* label : {"L_SW_Desc", "L_Log", "L_Status"})
        shown << window.findChild<QLabel*>(label)->text();
    const QAbstractItemModel* model = window.findChild<QTableView*>("TV_Rules")->model();
    for (int column = 0; column < model->columnCount(); ++column)
        shown << model->headerData(column, Qt::Horizontal).toString();
    for (const char* button : {"Btn_Start", "Btn_Stop", "Btn_Status", "Btn_Close"})
        shown << window.findChild<QPushButton*>(button)->text();
    return shown;
}

// A shipped language loaded into the program's table, and every window
// recaptioned, as the options window does on a change.
void Switch_Language(Program& program, const char* language) {
    // The workspace is taken by reference, so the folder and name set next land in the program's
    // own settings, which Load_Lang then reads; setting them after the load would load the
    // previous language.
    Workspace& ws = program.Context().ws;
    // The language folder comes from the source tree, with the VANTOREL_SOURCE_DIR literal joined
    // to the suffix at compile time, so the test reads the shipped language files themselves.
    ws.Language_Dir = VANTOREL_SOURCE_DIR "/resources/LANGUAGE";
    ws.Lang_Name = language;
    Load_Lang(ws, program.Context().texts);
    // A mismatch here means Load_Lang did not keep the requested language. QCOMPARE in this helper
    // records the failure and returns from the helper only, so the calling test goes on.
    QCOMPARE(ws.Lang_Name, std::string(language));
    // The later checks on the update window's button and on the kept emulator window depend on
    // this call; Load_Lang alone changes the table but no caption already shown.
    program.Main_Window().Change_Language();
}

// Ship1 with RS232 on and the given rows as its rules.
void Write_Ship(test::Test_App& app, const std::string& rows) {
    // Ship1 is opened first, and the two files written after it replace its general parameters and
    // its listener rules.
    app.Open_Conf("Ship1");
    // Only RS232 is enabled, matching the Serial_Channel the callers' rows name.
    app.home.Write("PROJECTS/Ship1/ParGen.xml",
                   "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
    // The rows are spliced in verbatim, so callers pass complete row elements.
    app.home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
                   "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>");
}

// The window shown, started on the log.
void Start(QWidget& window, const std::filesystem::path& log) {
    window.show();
    // The path goes into the edit field rather than to a call, so Start takes it exactly as a
    // typed path.
    window.findChild<QLineEdit*>("E_Log")->setText(QString::fromStdString(log.string()));
    // The click returns before the emulator has read any line, so callers wait for results with
    // the QTRY macros.
    window.findChild<QPushButton*>("Btn_Start")->click();
}

} // namespace

// Each slot builds its own test app or program, so no state passes from one test to the next.
class Try_Emulator_Test : public QObject {
    Q_OBJECT
private slots:
    void ShowsTheValuesAMasterReads() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        // Two rules read the same MWV sentence: a floating-point angle scaled by "x 10" at
        // position 4, and a character field at position 9.
        app.home.Write("PROJECTS/Ship1/ParGen.xml",
                       "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE><RS232_BAUDRATE>115200"
                       "</RS232_BAUDRATE></Par_Gen>");
        app.home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
                       "<NMEA_0183><NMEA_Listener><row Enable=\"Y\" Serial_Channel=\"RS232\" "
                       "Sentence=\"MWV\" DataField=\"wind angle [floating point]\" Index=\"\" "
                       "PortOperation=\"x 10\" SwapAll=\"N\" Swap16=\"N\" Position=\"4\"/>"
                       "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"MWV\" "
                       "DataField=\"reference [character]\" Index=\"\" PortOperation=\"None\" "
                       "SwapAll=\"N\" Swap16=\"N\" Position=\"9\"/></NMEA_Listener></NMEA_0183>");
        // Worked example: the angle field 338 under "x 10" becomes 3380 in the value column, and
        // the reference field shows as "R".
        const auto log = app.home.Write("wind.log", "$IIMWV,338,R,13.41,N,A*2C\r\n");

        TFTry_Emulator window(app.ctx);
        window.show();
        window.findChild<QLineEdit*>("E_Log")->setText(QString::fromStdString(log.string()));
        window.findChild<QPushButton*>("Btn_Start")->click();
        // When there is no box, the message is an empty string, because QVERIFY2 needs a C string.
        // Otherwise the first box's text shows why Start was refused.
        QVERIFY2(app.dialogs.Boxes().empty(),
                 app.dialogs.Boxes().empty() ? "" : app.dialogs.Boxes()[0].Text.c_str());
        const QAbstractItemModel* model = window.findChild<QTableView*>("TV_Rules")->model();
        // The model has one row per rule that reaches the device. Column 1 is the sentence, column
        // 3 the position, column 4 the value and column 5 the age.
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("MWV"));
        QCOMPARE(model->index(0, 3).data().toInt(), 4);
        // The value appears only after the emulator process has started and replayed the log, so
        // the check polls for up to 10000 ms while events run.
        QTRY_COMPARE_WITH_TIMEOUT(model->index(0, 4).data().toString(), QStringLiteral("3380"),
                                  10000);
        QTRY_COMPARE_WITH_TIMEOUT(model->index(1, 4).data().toString(), QStringLiteral("R"), 10000);
        QVERIFY(!model->index(0, 5).data().toString().isEmpty()); // its age
        // The port is matched as any digits, since the emulator serves on a port chosen at run
        // time.
        QVERIFY(
            QRegularExpression(R"(^Reading the registers of 127\.0\.0\.1:\d+ over Modbus TCP\.$)")
                .match(window.findChild<QLabel*>("L_Status")->text())
                .hasMatch());
        auto* counters = window.findChild<QLabel*>("L_Counters");
        // One line was read and one rule took it. Every error counter stays at zero.
        QTRY_COMPARE_WITH_TIMEOUT(counters->text(),
                                  QStringLiteral("Lines read: 1. Taken by a rule: 1; no rule for "
                                                 "them: 0; bad checksum: 0; too long: 0; "
                                                 "malformed: 0."),
                                  10000);

        // Stopped, nothing is read any more: no value stays to look live.
        window.findChild<QPushButton*>("Btn_Stop")->click();
        // Stop keeps the rule rows but clears their value and age, and clears the counters too.
        QCOMPARE(model->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QVERIFY(model->index(row, 4).data().toString().isEmpty());
            QVERIFY(model->index(row, 5).data().toString().isEmpty());
        }
        QVERIFY(counters->text().isEmpty());
        // Close ends the window while no emulator is running.
        window.findChild<QPushButton*>("Btn_Close")->click();
    }

    // The running emulator serves its status page on a free loopback port;
    // the button opens it in the user's browser, and goes with the emulator.
    void OpensTheEmulatorsStatusPage() {
        test::Test_App app;
        Write_Ship(app, "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"MWV\" "
                        "DataField=\"reference [character]\" Index=\"\" PortOperation=\"None\" "
                        "SwapAll=\"N\" Swap16=\"N\" Position=\"9\"/>");
        TFTry_Emulator window(app.ctx);
        auto* button = window.findChild<QPushButton*>("Btn_Status");
        // Before Start there is no emulator, so the status-page button starts disabled.
        QVERIFY(!button->isEnabled());
        Start(window, app.home.Write("wind.log", "$IIMWV,338,R,13.41,N,A*2C\r\n"));
        // The button is enabled only once the emulator is running, which can take time.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 10000);
        // The click is recorded by app.dialogs as an Open_Url box, and the test reads the address
        // from that box.
        button->click();
        const std::vector<std::string> opened = app.dialogs.Texts(Box_Kind::Open_Url);
        QCOMPARE(opened.size(), std::size_t{1});
        // Capture group 1 is the port, used below to fetch the page directly.
        const auto url = QRegularExpression(R"(^http://127\.0\.0\.1:(\d+)/$)")
                             .match(QString::fromStdString(opened[0]));
        QVERIFY2(url.hasMatch(), opened[0].c_str());
        // The page is there, with the rule.
        QTcpSocket page;
        page.connectToHost(QStringLiteral("127.0.0.1"), url.captured(1).toUShort());
        QVERIFY(page.waitForConnected(5000));
        // HTTP/1.1 needs the Host header. "Connection: close" makes the server end the stream, so
        // the read loop below stops.
        page.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray reply;
        // Reading goes on until the connection closes or no data arrives for 5 s. Chunks are
        // appended because the reply may come in several pieces.
        while (page.waitForReadyRead(5000))
            reply += page.readAll();
        // On failure, the first 60 bytes of the reply are printed.
        QVERIFY2(reply.startsWith("HTTP/1.1 200"), reply.left(60).constData());
        // The page lists the rule by its DataField text.
        QVERIFY(reply.contains("reference [character]"));

        window.findChild<QPushButton*>("Btn_Stop")->click();
        // Stopping the emulator takes the button's target away, so the button is disabled again.
        QVERIFY(!button->isEnabled());
    }

    // A log none of whose lines a rule takes leaves the table empty; the
    // counters say why.
    void ShowsTheCountersWhenNoRuleTakesALine() {
        test::Test_App app;
        // The only rule listens for MWV, while the log below holds only DPT lines.
        Write_Ship(app, "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"MWV\" "
                        "DataField=\"wind angle [floating point]\" PortOperation=\"None\" "
                        "Position=\"4\"/>");
        TFTry_Emulator window(app.ctx);
        window.show();
        // The height is read only after the window is exposed, so the value is the laid-out
        // height.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* table = window.findChild<QTableView*>("TV_Rules");
        const int table_height = table->height();
        // The expected counters split the two lines: one is counted as having no rule, and the
        // other as having a bad checksum.
        Start(window, app.home.Write("depth.log", "$SDDPT,12.3,0.5*62\r\n$SDDPT,1*00\r\n"));
        // The counter label carries a second line, a hint, when no rule took any line.
        QTRY_COMPARE_WITH_TIMEOUT(
            window.findChild<QLabel*>("L_Counters")->text(),
            QStringLiteral("Lines read: 2. Taken by a rule: 0; no rule for them: 1; bad checksum: "
                           "1; too long: 0; malformed: 0.\nNo rule took a line of this log: "
                           "compare the rules' serial channels and sentences with the log."),
            10000);
        // The room for the hint was there from the start: the table keeps its size.
        QCOMPARE(table->height(), table_height);
        window.findChild<QPushButton*>("Btn_Close")->click();
    }

    // A first value equal to the cleared bytes shows, with the converter's age.
    void ShowsAFirstValueOfZero() {
        test::Test_App app;
        Write_Ship(app, "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"MWV\" "
                        "DataField=\"wind angle [floating point]\" PortOperation=\"None\" "
                        "Position=\"4\"/>");
        TFTry_Emulator window(app.ctx);
        // With PortOperation "None", the angle 0 gives the value 0. This equals the cleared
        // register, yet it must still show.
        Start(window, app.home.Write("calm.log", "$IIMWV,0,R,13.41,N,A*24\r\n"));
        const QAbstractItemModel* model = window.findChild<QTableView*>("TV_Rules")->model();
        QTRY_COMPARE_WITH_TIMEOUT(model->index(0, 4).data().toString(), QStringLiteral("0"), 10000);
        QVERIFY(model->index(0, 5).data().toDouble() >= 0.0);
        QVERIFY(!model->index(0, 5).data().toString().isEmpty());
        window.findChild<QPushButton*>("Btn_Close")->click();
    }

    // The rules the image leaves out are listed above the table.
    void ListsTheRulesTheImageLeavesOut() {
        test::Test_App app;
        // The second row has an empty serial channel, so the image leaves it out.
        Write_Ship(app, "<row Enable=\"Y\" Serial_Channel=\"RS232\" Sentence=\"MWV\" "
                        "DataField=\"wind angle [floating point]\" PortOperation=\"None\" "
                        "Position=\"4\"/><row Enable=\"Y\" Serial_Channel=\"\" Sentence=\"MWV\" "
                        "DataField=\"reference [character]\" PortOperation=\"None\" "
                        "Position=\"9\"/>");
        TFTry_Emulator window(app.ctx);
        auto* left_out = window.findChild<QLabel*>("L_Left_Out");
        // The label stays hidden until a Start has built the image and found rules it leaves out.
        QVERIFY(left_out->isHidden());
        Start(window, app.home.Write("wind.log", "$IIMWV,338,R,13.41,N,A*2C\r\n"));
        QVERIFY(!left_out->isHidden());
        // Rows are counted from 1 in the rules file, so the second row is "row 2".
        QCOMPARE(left_out->text(),
                 QStringLiteral("These rules will not reach the device:\nrow 2: no "
                                "serial channel; the rule will not reach the "
                                "device"));
        // Only the rule that reaches the device gets a row in the table.
        QCOMPARE(window.findChild<QTableView*>("TV_Rules")->model()->rowCount(), 1);
        window.findChild<QPushButton*>("Btn_Close")->click();
    }

    // Each log that cannot be replayed is named with what is wrong with it.
    void RefusesALogItCannotReplay() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        // The expected messages embed this path, so the cases are built from it.
        const std::string home = app.home.path().string();
        const std::string fifo = home + "/live.fifo";
        // mkfifo returns 0 on success. The pipe gives a path that exists but is not a regular
        // file.
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
        const struct {
            std::string log;
            std::string error;
        } cases[] = {
            {"", "Choose an NMEA log file."},
            {home + "/ship.log", "The NMEA log " + home + "/ship.log does not exist."},
            {home, home + " is a folder. Choose an NMEA log file."},
            {fifo, fifo + " is not an ordinary file (a pipe or a device never ends). Choose a "
                          "recorded NMEA log file."},
        };
        TFTry_Emulator window(app.ctx);
        window.show();
        for (const auto& c : cases) {
            // The dialogs are cleared for each case, so Texts holds only this case's error.
            app.dialogs.Clear();
            window.findChild<QLineEdit*>("E_Log")->setText(QString::fromStdString(c.log));
            window.findChild<QPushButton*>("Btn_Start")->click();
            QCOMPARE(app.dialogs.Texts(Box_Kind::Error), std::vector<std::string>{c.error});
        }
        app.dialogs.Clear();
        // The path is scripted as the next file dialog's answer. The box that gets recorded is
        // checked below to be an Open_File.
        app.dialogs.Script_Save(app.home.path() / "picked.log");
        window.findChild<QPushButton*>("Btn_Browse")->click();
        QCOMPARE(window.findChild<QLineEdit*>("E_Log")->text().toStdString(),
                 (app.home.path() / "picked.log").string());
        // at(0) throws if no box was recorded, which fails the test.
        QCOMPARE(app.dialogs.Boxes().at(0).Kind, Box_Kind::Open_File);
    }

    // A program that cannot start is named in an error box; one that ends
    // early leaves its own message after the window's.
    void ShowsWhyTheEmulatorDidNotRun() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        app.home.Write("PROJECTS/Ship1/ParGen.xml",
                       "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
        const auto log = app.home.Write("ship.log", "$IIMWV,338,R,13.41,N,A*2C\r\n");
        // The expected error names this path, so the window starts the vantorel-device found in
        // the test home.
        const auto program = app.home.Write("vantorel-device", "not a program\n");
        // The file is read-only, without execute permission, so the process cannot be started.
        std::filesystem::permissions(program, std::filesystem::perms::owner_read);
        TFTry_Emulator window(app.ctx);
        window.show();
        window.findChild<QLineEdit*>("E_Log")->setText(QString::fromStdString(log.string()));
        window.findChild<QPushButton*>("Btn_Start")->click();
        // The start failure is reported asynchronously, so the check polls with QTRY_COMPARE's
        // default timeout.
        QTRY_COMPARE(
            app.dialogs.Texts(Box_Kind::Error),
            std::vector<std::string>{"The emulator " + program.string() + " cannot be started."});

        app.dialogs.Clear();
        // The permission is widened before the rewrite, so the write succeeds and the script can
        // run.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        // The script prints to standard error and exits with status 1.
        app.home.Write("vantorel-device",
                       "#!/bin/sh\necho 'vantorel-device: no such image' >&2\nexit 1\n");
        window.findChild<QPushButton*>("Btn_Start")->click();
        // An early end is not reported in a box. The window's status label carries it, checked
        // next.
        QVERIFY(app.dialogs.Boxes().empty());
        QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QLabel*>("L_Status")->text(),
                                  QStringLiteral("The emulator has ended: vantorel-device: no "
                                                 "such image"),
                                  10000);
    }

    // Stop hands an emulator that ignores SIGTERM over to a later kill and
    // waits for nothing; a new Start runs at once.
    void StopWaitsForNoEmulator() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        app.home.Write("PROJECTS/Ship1/ParGen.xml",
                       "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
        // trap '' TERM makes the shell ignore SIGTERM, and the loop runs until the process is
        // killed.
        const auto stubborn = app.home.Write("vantorel-device", "#!/bin/sh\ntrap '' TERM\n"
                                                                "while :; do sleep 0.1; done\n");
        std::filesystem::permissions(stubborn, std::filesystem::perms::owner_all);
        TFTry_Emulator window(app.ctx);
        Start(window, app.home.Write("ship.log", "$IIMWV,338,R,13.41,N,A*2C\r\n"));
        // Exactly one QProcess child shows that the emulator has been launched.
        QTRY_COMPARE(window.findChildren<QProcess*>().size(), 1);
        QTest::qWait(200); // the shell has set its trap
        // The timer covers Stop and the following Start together.
        QElapsedTimer took;
        took.start();
        window.findChild<QPushButton*>("Btn_Stop")->click();
        window.findChild<QPushButton*>("Btn_Start")->click();
        // Under 500 ms means Stop did not wait for the process that ignores SIGTERM.
        QVERIFY(took.elapsed() < 500);
        // The stubborn process is still a child next to the new one, which makes two QProcess
        // objects.
        QCOMPARE(window.findChildren<QProcess*>().size(), 2);
        // Within 10 s the old process is killed and removed, leaving only the new one.
        QTRY_COMPARE_WITH_TIMEOUT(window.findChildren<QProcess*>().size(), 1, 10000);
        // The kill is not reported to the user as an error.
        QVERIFY(app.dialogs.Boxes().empty());
    }

    void ReachedFromTheUpdateWindow() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        // The emulator window is opened from TFBoot's button, not built directly.
        TFBoot boot(app.ctx);
        auto* button = boot.findChild<QPushButton*>("Btn_Try_Emulator");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Try on emulator"));
        QString shown;
        // The window opened by the click is inspected inside the When_Modal callback. Closing it
        // lets the click return.
        test::When_Modal([&](QWidget& w) {
            shown = w.objectName();
            w.close();
        });
        button->click();
        QCOMPARE(shown, QStringLiteral("TFTry_Emulator"));
    }

    // A language whose every text names its index shows no English constant.
    void EveryTextComesFromTheTextTable() {
        test::Test_App app;
        std::string every;
        // Each slot i gets a text whose shown form is "#i", so every caption names the slot it
        // came from.
        for (int i = 0; i < UI_Texts_Table::Slot_Count; ++i)
            every += "STR" + std::to_string(i) + " = \xC2\xB6#" + std::to_string(i) + "\xC2\xB6\n";
        // The generated bytes replace the app's text table before any window is built.
        app.texts.Read_Lang_Bytes(every);
        TFBoot boot(app.ctx);
        // Slot 1049 captions the button. The same slot is also the emulator window's title and
        // description label.
        QCOMPARE(boot.findChild<QPushButton*>("Btn_Try_Emulator")->text(), QStringLiteral("#1049"));

        TFTry_Emulator window(app.ctx);
        window.show();
        // There are 14 captions in Captions' order: title, three labels, six column headers and
        // four buttons. The status-page button uses slot 1598, outside the run of 1050 to 1062.
        QCOMPARE(Captions(window),
                 (QStringList{"#1049", "#1049", "#1050", "#1062", "#1053", "#1054", "#1055",
                              "#1056", "#1057", "#1058", "#1059", "#1060", "#1598", "#1061"}));
        // A null answer is scripted, so the file dialog is cancelled and only its title and filter
        // are checked.
        app.dialogs.Script_Save(std::nullopt);
        window.findChild<QPushButton*>("Btn_Browse")->click();
        QCOMPARE(app.dialogs.Boxes().at(0).Text, std::string("#1049"));
        // The filter joins two entries with ";;", each formed as a slot text followed by its
        // patterns.
        QCOMPARE(app.dialogs.Boxes().at(0).Filter,
                 std::string("#1051 (*.log *.txt *.nmea);;#1052 (*)"));
        // With no log chosen, Start reports the error from slot 1069.
        window.findChild<QPushButton*>("Btn_Start")->click();
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error), std::vector<std::string>{"#1069"});
    }

    // The button and the window speak the picked language, and a language
    // change recaptions the window once it exists.
    void SpeaksThePickedLanguageAndFollowsAChange() {
        test::Temp_Dir home;
        Recording_Dialog_Service dialogs;
        // The program is built on a temporary home and a recording dialog service, so every box it
        // shows can be checked.
        Program program(home.path(), dialogs, [] { return false; });
        Switch_Language(program, "Deutsch");
        // The test uses the program's own update window, which Change_Language recaptions, not a
        // separate one.
        TFBoot& boot = *program.Windows().FBoot;
        auto* button = boot.findChild<QPushButton*>("Btn_Try_Emulator");
        QCOMPARE(button->text(), QStringLiteral("Im Emulator testen"));

        QStringList shown;
        test::When_Modal([&](QWidget& w) {
            shown = Captions(w);
            w.findChild<QPushButton*>("Btn_Start")->click(); // no log chosen
            w.close();
        });
        // The German error below comes from the Start click made inside the callback with an empty
        // log.
        button->click();
        QCOMPARE(shown,
                 (QStringList{"Im Emulator testen", "Im Emulator testen", "NMEA-Aufzeichnung",
                              "Eine NMEA-Aufzeichnung wählen und Starten drücken.", "Regel", "Satz",
                              "Feld", "Position", "Wert", "Alter (s)", "Starten", "Stoppen",
                              "Statusseite öffnen", "Schließen"}));
        QCOMPARE(dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{"Eine Datei mit einer NMEA-Aufzeichnung wählen."});

        // Switching back after the emulator window exists shows that the kept window is
        // recaptioned too.
        Switch_Language(program, "English");
        QCOMPARE(button->text(), QStringLiteral("Try on emulator"));
        QCOMPARE(boot.findChildren<TFTry_Emulator*>().size(), 1); // kept from the first use
        test::When_Modal([&](QWidget& w) {
            shown = Captions(w);
            w.close();
        });
        button->click();
        // The English captions keep the same 14-entry order as the German ones, so the two lists
        // line up entry by entry.
        QCOMPARE(shown, (QStringList{"Try on emulator", "Try on emulator", "NMEA log",
                                     "Choose a recorded NMEA log and press Start.", "Rule",
                                     "Sentence", "Field", "Position", "Value", "Age (s)", "Start",
                                     "Stop", "Open status page", "Close"}));
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(Try_Emulator_Test)
#include "try_emulator.moc"
