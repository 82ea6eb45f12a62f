// The program's start-up, the main window's steps, its timer and its close.
#include "special_files.h"
#include "temp_dir.h"
#include "ui/TFDiroruzuvFirmWare.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"
#include "ui/step_window.h"
#include "ui_test_app.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;

namespace {

// A program started in a home folder, with its boxes recorded.
struct Started {
    // The version-check callback returns `newer` for every check. `dialogs` is declared before
    // `program`, so it is built first and destroyed last, outliving the program that reports
    // through it.
    explicit Started(const fs::path& home, bool newer = false)
        : program(home, dialogs, [newer] { return newer; }) {}
    QString Text_Of(const char* name) {
        return program.Main_Window().findChild<QLabel*>(name)->text();
    }
    QPushButton* Button(const char* name) {
        return program.Main_Window().findChild<QPushButton*>(name);
    }
    Recording_Dialog_Service dialogs;
    Program program;
};

// The internet flags are passed as raw text, so tests can feed values other than 0 and 1; the
// address and language are fixed.
std::string Settings(const std::string& project, const std::string& internet,
                     const std::string& update) {
    return "<Conf_Settings><lastproj><projectname>" + project +
           "</projectname></lastproj><lastipadd><ipaddress>10.0.0.7</ipaddress></lastipadd>"
           "<lastlang><language>English</language></lastlang><lastinternet><enable_internet>" +
           internet + "</enable_internet><enable_update>" + update +
           "</enable_update></lastinternet></Conf_Settings>";
}

} // namespace

class App_Shell_Test : public QObject {
    Q_OBJECT
private slots:
    void first_start_in_an_empty_home() {
        test::Temp_Dir home;
        {
            Started app(home.path());
            for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"})
                QVERIFY(fs::is_directory(home / folder));
            QCOMPARE(app.Text_Of("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
            QCOMPARE(app.Text_Of("L_Name_Conf_L2"),
                     QStringLiteral("Use Step1 to open or create new configuration"));
            QCOMPARE(
                app.program.Main_Window().windowTitle(),
                QStringLiteral("Tarvex - Configurator SW40352 - NMEA 0183 / Modbus TCP Slave "));
            // Pins the main window's size and a button's position in its fixed layout.
            QCOMPARE(app.program.Main_Window().size(), QSize(694, 396));
            QCOMPARE(app.Button("Btn_CreateBin")->pos(), QPoint(80, 244));
            QVERIFY(!app.program.Main_Window().Update_Timer_Active());
            // No settings file exists until the program closes.
            QVERIFY(!fs::exists(home / "Vantorel.xml"));
            app.program.Main_Window().show();
            app.Button("Btn_Close")->click();
            QVERIFY(!app.program.Main_Window().isVisible());
            QVERIFY(app.dialogs.Boxes().empty());
        }
        // Read after the program has closed and been destroyed; the empty project is accepted in
        // either element spelling.
        const std::string saved = test::Read_All(home / "Vantorel.xml");
        QVERIFY(saved.find("<projectname></projectname>") != std::string::npos ||
                saved.find("<projectname />") != std::string::npos);
        // With no settings file, the default address, language and switches are saved.
        QVERIFY(saved.find("<ipaddress>192.168.2.205</ipaddress>") != std::string::npos);
        QVERIFY(saved.find("<language>English</language>") != std::string::npos);
        QVERIFY(saved.find("<enable_internet>0</enable_internet>") != std::string::npos);
        QVERIFY(saved.find("<Double_Click_Auto_Size>0</Double_Click_Auto_Size>") !=
                std::string::npos);
    }

    void windows_are_created_once_in_their_order() {
        test::Temp_Dir home;
        Started app(home.path());
        QStringList names;
        for (QObject* child : app.program.Main_Window().children()) {
            if (auto* dialog = qobject_cast<QDialog*>(child))
                names << dialog->objectName();
        }
        // QObject keeps children in creation order, so this list gives the order in which the
        // windows were built.
        QCOMPARE(names, (QStringList{"TFNew_Project", "TFOpenConf", "TFSoftOptions", "TFAbout",
                                     "TFParGen", "TFNMEA_0183_Set_Access", "TFProfinetFileName",
                                     "TFBoot", "TFNMEA_0183_Set_Access2", "TFMQTT_Set_Topic",
                                     "TFTopicTemplate", "TFEtherCATSlave"}));
    }

    void windows_can_follow_the_first_showing() {
        test::Temp_Dir home;
        Recording_Dialog_Service dialogs;
        // With Windows_At::Later no dialog exists after the start.
        Program program(
            home.path(), dialogs, [] { return false; }, Program::Windows_At::Later);
        QVERIFY(program.Main_Window().findChildren<QDialog*>().isEmpty());
        // The main window's own windows; a window's sub-windows are its children.
        const auto windows = [&program] {
            return program.Main_Window().findChildren<QDialog*>(Qt::FindDirectChildrenOnly).size();
        };
        // A step pressed before the windows exist does nothing and raises no box.
        program.Main_Window().findChild<QPushButton*>("Btn_Prm_Gen")->click(); // ignored
        QVERIFY(dialogs.Boxes().empty());
        program.Create_Windows();
        // The second call adds nothing: the count matches the twelve of an eager start.
        program.Create_Windows();
        QCOMPARE(windows(), qsizetype(12));
    }

    void every_step_needs_an_open_configuration_data() {
        // One row per step button, each run through the test below.
        QTest::addColumn<QString>("button");
        for (const char* name : {"Btn_Prm_Gen", "Btn_NMEA0183_Access", "Btn_CreateBin",
                                 "Btn_PROFINET_XML", "Btn_PROFINET_Map", "Btn_MQTT_Set_Topic",
                                 "Btn_EtherCAT_Set_Access", "Btn_EtherCAT_ESI_File"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void every_step_needs_an_open_configuration() {
        QFETCH(QString, button);
        test::Temp_Dir home;
        // The remembered configuration was deleted since.
        home.Write("Vantorel.xml", Settings("Gone", "0", "0"));
        Started app(home.path());
        QVERIFY(!app.program.Context().ws.Is_Conf_Open());
        app.Button(button.toLatin1().constData())->click();
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{"Error! Project not Valid"});
        // Exactly one box, the error.
        QCOMPARE(app.dialogs.Boxes().size(), std::size_t(1));
        app.program.Main_Window().close();
        // Closing rewrites the settings without the missing project's name.
        QVERIFY(test::Read_All(home / "Vantorel.xml").find("<projectname>Gone") ==
                std::string::npos);
    }

    void remembered_configuration_is_opened() {
        test::Temp_Dir home;
        home.Write("Vantorel.xml", Settings("Ship1", "0", "0"));
        // The configuration folder must exist for the remembered name to open.
        fs::create_directories(home / "PROJECTS" / "Ship1" / "bin");
        Started app(home.path());
        QCOMPARE(app.Text_Of("L_Name_Conf"),
                 QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(app.Text_Of("L_Name_Conf_L2"), QStringLiteral("Ship1"));
        QCOMPARE(app.program.Context().ws.File_NMEA_Access,
                 home / "PROJECTS" / "Ship1" / "NMEA_0183_Set_Access.xml");
        QCOMPARE(app.program.Context().ws.Last_IP, std::string("10.0.0.7"));
    }

    void update_step_compiles_the_image_before_the_update_window() {
        test::Temp_Dir home;
        home.Write("Vantorel.xml", Settings("Ship1", "0", "0"));
        fs::create_directories(home / "PROJECTS" / "Ship1" / "bin");
        Started app(home.path());
        const fs::path bank = home / "PROJECTS" / "Ship1" / "bin" / "bank.bin";
        QString shown;
        // Armed before the click, because the window's exec() holds the click until it closes; the
        // check inside proves the image was written before the window appeared.
        test::When_Modal([&](QWidget& window) {
            shown = window.objectName();
            QVERIFY(fs::exists(bank));
            static_cast<QDialog&>(window).reject();
        });
        app.Button("Btn_CreateBin")->click();
        QCOMPARE(shown, QStringLiteral("TFBoot"));
        // The image file is 3584 bytes.
        QCOMPARE(fs::file_size(bank), std::uintmax_t(3584));

        // A settings file that does not parse is reported; no image, no window.
        fs::remove(bank);
        // A general settings file that does not parse.
        home.Write("PROJECTS/Ship1/ParGen.xml", "<ParGen><unclosed>");
        shown.clear();
        {
            // Closes the window should it open; cancelled with the guard.
            QObject guard;
            // With `guard` as the context, the timer is cancelled when the scope ends, so if no
            // window opens it cannot fire during a later step.
            QTimer::singleShot(0, &guard, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    shown = modal->objectName();
                    static_cast<QDialog*>(modal)->reject();
                }
            });
            app.Button("Btn_CreateBin")->click();
        }
        QVERIFY(shown.isEmpty());
        QVERIFY(!fs::exists(bank));
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error).size(), std::size_t(1));
    }

    // Step 2 never confirmed: the image would hold no rule, and the user is
    // asked before the update window opens; No sends nothing.
    void update_step_asks_before_offering_an_image_that_leaves_rules_out() {
        test::Temp_Dir home;
        home.Write("Vantorel.xml", Settings("Ship1", "0", "0"));
        // No general settings file is written, so Set Communication was never confirmed.
        home.Write("PROJECTS/Ship1/NMEA_0183_Set_Access.xml",
                   "<NMEA_0183><NMEA_Listener><row Enable=\"Y\" Serial_Channel=\"RS232\" "
                   "Sentence=\"MTW\" DataField=\"Water temperature, Unit [character]\" "
                   "PortOperation=\"None\" Position=\"0\"/></NMEA_Listener></NMEA_0183>");
        Started app(home.path());
        const fs::path bank = home / "PROJECTS" / "Ship1" / "bin" / "bank.bin";
        QString shown;
        // Armed once for both clicks: No opens no window, so the action is still waiting when Yes
        // opens the update window.
        test::When_Modal([&](QWidget& window) {
            shown = window.objectName();
            static_cast<QDialog&>(window).reject();
        });
        app.dialogs.Script(Answer::No);
        app.Button("Btn_CreateBin")->click();
        QCOMPARE(app.dialogs.Texts(Box_Kind::Confirm),
                 std::vector<std::string>{
                     "The image for the device holds no rule at all.\nThese rules will not reach "
                     "the device:\nrow 1: Set Communication was never confirmed, so the device "
                     "gets no serial channel; the rule will not reach the device\n\nSend the "
                     "image to the device anyway?"});
        QVERIFY(app.dialogs.Boxes().back().Default_No);
        // No writes no image.
        QVERIFY(!fs::exists(bank));
        app.dialogs.Script(Answer::Yes);
        app.Button("Btn_CreateBin")->click();
        QCOMPARE(shown, QStringLiteral("TFBoot"));
        QVERIFY(fs::exists(bank));
    }

    void export_steps_of_the_sibling_variants() {
        test::Temp_Dir home;
        home.Write("Vantorel.xml", Settings("Ship1", "0", "0"));
        fs::create_directories(home / "PROJECTS" / "Ship1" / "bin");
        Started app(home.path());
        const fs::path conf = home / "PROJECTS" / "Ship1";

        // Objects map: ".csv" added, an existing file replaced only on Yes.
        app.dialogs.Script_Save(conf / "map");
        app.Button("Btn_PROFINET_Map")->click();
        QVERIFY(fs::file_size(conf / "map.csv") > 0);
        // The save dialog starts in the configuration folder.
        QCOMPARE(app.dialogs.Boxes().back().Folder, conf);
        home.Write("PROJECTS/Ship1/map.csv", "old");
        // Only Yes to the overwrite question replaces "old"; No and Cancel both leave it.
        for (Answer answer : {Answer::No, Answer::Cancel, Answer::Yes}) {
            app.dialogs.Script_Save(conf / "map.csv");
            app.dialogs.Script(answer);
            app.Button("Btn_PROFINET_Map")->click();
            QCOMPARE(test::Read_All(conf / "map.csv") == "old", answer != Answer::Yes);
        }
        QCOMPARE(app.dialogs.Texts(Box_Kind::Yes_No_Cancel).back(),
                 std::string("The File already exists! Do you want to overwrite the file?"));

        // ESI file: ".xml" added.
        app.dialogs.Script_Save(conf / "slave");
        app.Button("Btn_EtherCAT_ESI_File")->click();
        QVERIFY(fs::file_size(conf / "slave.xml") > 0);

        // A cancelled save dialog writes nothing.
        app.dialogs.Script_Save(std::nullopt);
        app.Button("Btn_EtherCAT_ESI_File")->click();
        QVERIFY(app.dialogs.Texts(Box_Kind::Error).empty());
    }

    void timer_runs_only_with_both_internet_options_data() {
        QTest::addColumn<QString>("internet");
        QTest::addColumn<QString>("update");
        QTest::addColumn<bool>("active");
        QTest::newRow("both on") << "1"
                                 << "1" << true;
        QTest::newRow("update off") << "1"
                                    << "0" << false;
        // "true" is not read as on: only the exact text 1 counts.
        QTest::newRow("not exactly 1") << "true"
                                       << "1" << false;
    }
    void timer_runs_only_with_both_internet_options() {
        QFETCH(QString, internet);
        QFETCH(QString, update);
        QFETCH(bool, active);
        test::Temp_Dir home;
        home.Write("Vantorel.xml", Settings("", internet.toStdString(), update.toStdString()));
        Started app(home.path());
        QCOMPARE(app.program.Main_Window().Update_Timer_Active(), active);
        if (active) {
            auto* timer = app.program.Main_Window().findChild<QTimer*>("Timer_Update");
            // 60000 ms, one minute.
            QCOMPARE(timer->interval(), 60000);
        }
    }

    // Confirming the options without switching the check must not put the next
    // check off: the running countdown is kept (a restarted timer gets a new id).
    void options_ok_restarts_the_countdown_only_when_switched() {
        test::Temp_Dir home;
        home.Write("Vantorel.xml", Settings("", "1", "1"));
        Started app(home.path());
        auto* timer = app.program.Main_Window().findChild<QTimer*>("Timer_Update");
        // A restarted QTimer gets a new id, so an unchanged id shows the countdown kept running.
        const int running = timer->timerId();
        QVERIFY(running > 0);
        const auto confirm = [&](bool untick_internet) {
            // Runs inside the options window's exec(), after Btn_Opz has opened it.
            test::When_Modal([untick_internet](QWidget& options) {
                if (untick_internet)
                    options.findChild<QCheckBox*>("CB_En_Con")->setChecked(false);
                options.findChild<QPushButton*>("Btn_OK")->click();
            });
            app.Button("Btn_Opz")->click();
        };
        confirm(false);
        QCOMPARE(timer->timerId(), running);
        confirm(true);
        // Unticking the internet option stops the timer altogether.
        QVERIFY(!timer->isActive());
    }

    // Every window opens centred on the screen (across, when it is not wider
    // than the screen); one taller than the screen at its top.
    void windows_open_centred_and_tall_ones_at_the_top() {
        test::Temp_Dir home;
        Started app(home.path());
        for (QWidget* window : app.program.All_Windows()) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const QRect screen = window->screen()->availableGeometry();
            const QRect frame = window->frameGeometry();
            const QString name = window->objectName();
            // Allows one pixel for halving an odd size.
            if (frame.width() <= screen.width())
                QVERIFY2(std::abs(frame.center().x() - screen.center().x()) <= 1, qPrintable(name));
            if (frame.height() > screen.height())
                QCOMPARE(frame.top(), screen.top());
            else
                QVERIFY2(std::abs(frame.center().y() - screen.center().y()) <= 1, qPrintable(name));
            window->hide();
        }
        // Taller than the screen: the top edge goes to the screen's top.
        QWidget tall;
        // 200 pixels taller than the available screen area.
        tall.resize(300, tall.screen()->availableGeometry().height() + 200);
        Centre_On_Screen(tall);
        QCOMPARE(tall.frameGeometry().top(), tall.screen()->availableGeometry().top());
    }

    void version_check_shows_the_link_and_rearms_for_two_hours() {
        test::Temp_Dir home;
        home.Write("Vantorel.xml", Settings("", "1", "1"));
        for (bool newer : {true, false}) {
            Started app(home.path(), newer);
            TFDiroruzuvFirmWare& main = app.program.Main_Window();
            main.show();
            // Calls the timer's slot directly instead of waiting a minute.
            main.Timer_UpdateTimer();
            auto* link = main.findChild<QLabel*>("LL_Update");
            // The answer comes from the check's own thread.
            QTRY_VERIFY(main.Update_Timer_Active());
            QCOMPARE(link->isVisible(), newer);
            if (newer) {
                QVERIFY(link->text().contains(
                    "/Home/download/download.asp#HD40352\">New Version Available."));
                // A local address; the recorder logs it as an opened URL.
                emit link->linkActivated(QStringLiteral("http://127.0.0.1:9/x"));
                QCOMPARE(app.dialogs.Texts(Box_Kind::Open_Url),
                         std::vector<std::string>{"http://127.0.0.1:9/x"});
            }
            // 7200000 ms, two hours, whichever answer came back.
            QCOMPARE(main.findChild<QTimer*>("Timer_Update")->interval(), 7200000);
            QVERIFY(main.Update_Timer_Active());
        }
    }

    void maker_label_opens_the_home_page() {
        test::Temp_Dir home;
        Started app(home.path());
        auto* label = app.program.Main_Window().findChild<QLabel*>("L_Tarvex");
        app.program.Main_Window().show();
        QTest::mouseClick(label, Qt::LeftButton);
        // The host comes from VANTOREL_MAKER_URL, set in main.
        QCOMPARE(app.dialogs.Texts(Box_Kind::Open_Url),
                 std::vector<std::string>{"http://127.0.0.1:9/HOME/default.asp?frompg=SW40352"});
    }

    void close_reports_a_settings_file_it_cannot_write_and_still_closes() {
        test::Temp_Dir home;
        Started app(home.path());
        // A directory in place of the settings file makes the write on close fail.
        fs::create_directories(home / "Vantorel.xml" / "in-the-way");
        app.program.Main_Window().show();
        // close() returns true: the error is reported and the window still closes.
        QVERIFY(app.program.Main_Window().close());
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error).size(), std::size_t(1));
        QVERIFY(!app.program.Main_Window().isVisible());
    }

    void fifos_in_place_of_the_settings_and_language_files_do_not_stop_the_start() {
        test::Temp_Dir home;
        fs::create_directories(home / "LANGUAGE");
        // Opening a FIFO for reading normally waits for a writer, so these check that the start
        // looks at the file type before reading.
        test::Make_Special(test::Special::Fifo, home / "Vantorel.xml");
        test::Make_Special(test::Special::Link_To_Fifo, home / "LANGUAGE" / "English.lng");
        Started app(home.path()); // returns: nothing waits for a writer
        const auto errors = app.dialogs.Texts(Box_Kind::Error);
        QCOMPARE(errors.size(), std::size_t(1));
        // Only the language file is reported, and it is named as a FIFO through its link; the
        // settings FIFO raises no box.
        QVERIFY(errors[0].find("English.lng: not a regular file but a FIFO") != std::string::npos);
        // The built-in English texts stay in use.
        QCOMPARE(app.Button("Btn_New")->text(), QStringLiteral("New Configuration"));
    }

    // A language copy of the user's that differs from the shipped one: the
    // start keeps it, puts the shipped one beside it and says so once, in
    // the user's language.
    void a_changed_language_copy_is_kept_and_the_newer_one_named_once() {
        test::Temp_Dir home;
        home.Write("Vantorel.xml",
                   "<Conf_Settings><lastlang><language>Deutsch</language></lastlang>"
                   "</Conf_Settings>");
        // The shipped German file plus one extra entry, so the copy differs from the shipped one
        // and its STR9 text shows on the label.
        const std::string mine =
            test::Read_All(VANTOREL_SOURCE_DIR "/resources/LANGUAGE/Deutsch.lng") +
            "STR9 = \xC2\xB6Meine Sprache \xC2\xB6\r\n";
        home.Write("LANGUAGE/Deutsch.lng", mine);
        {
            Started app(home.path());
            const auto warnings = app.dialogs.Texts(Box_Kind::Warning);
            QCOMPARE(warnings.size(), std::size_t(1));
            QVERIFY(warnings[0].starts_with("Eine neuere Version einer Sprachdatei"));
            // The warning ends with the path of the shipped file placed beside the user's copy.
            QVERIFY(warnings[0].ends_with((home / "LANGUAGE" / "Deutsch.lng.new").string()));
            QCOMPARE(test::Read_All(home / "LANGUAGE" / "Deutsch.lng"), mine);
            QCOMPARE(app.Text_Of("L_Name_Conf"),
                     QStringLiteral("Meine Sprache ")); // the user's file
        }
        Started again(home.path());
        // A second start raises no warning.
        QVERIFY(again.dialogs.Texts(Box_Kind::Warning).empty());
    }

    void unreadable_language_file_is_reported_and_english_kept() {
        test::Temp_Dir home;
        home.Write("Vantorel.xml", "<Conf_Settings><lastlang><language>Broken</language></lastlang>"
                                   "</Conf_Settings>");
        // A directory in place of the language file cannot be read.
        fs::create_directories(home / "LANGUAGE" / "Broken.lng");
        Started app(home.path());
        QCOMPARE(app.dialogs.Texts(Box_Kind::Error).size(), std::size_t(1));
        QCOMPARE(app.Button("Btn_New")->text(), QStringLiteral("New Configuration"));
    }
};

int main(int argc, char** argv) {
    // Set before QApplication and the tests, so every link the program builds points at this local
    // address.
    qputenv("VANTOREL_MAKER_URL", "http://127.0.0.1:9");
    QApplication app(argc, argv);
    Apply_Look();
    App_Shell_Test test;
    // qExec runs the private slots in declaration order, each `_data` slot feeding the test of the
    // same name.
    return QTest::qExec(&test, argc, argv);
}

#include "app_shell.moc"
