// The device update window: prefill, the parameter file, the reachability
// check with its outcomes and its cancel, and the hand-over to the updater.
#include "fake_echo.h"
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/program.h"
#include "ui_test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <pugixml.hpp>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;
using namespace std::chrono_literals;

namespace {

// Folder of the test's helper programs, fixed when the build configures the test;
// Install_Fake_Updater copies fake_updater from here.
const fs::path Bin_Dir = VANTOREL_TEST_BIN_DIR;

} // namespace

// Each private slot is one test case, and QTest runs init before each. A slot whose name ends in
// _data supplies the rows that the slot of the same name without _data reads with QFETCH.
class Boot_Window_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_App> app;
    // Recreated empty by init before each test, and Window sets the window's exe folder to it;
    // missing_or_unusable_updater_is_reported expects its path in the not-found message.
    std::unique_ptr<test::Temp_Dir> no_updater; // a folder without the updater
    // Every window built here sends its reachability requests through this one object. Tests set
    // reply_from and refuse, and read sent to count requests.
    test::Fake_Echo echo;

    // Builds a window wired to the shared echo, the empty folder and a clock that steps 100 ms per
    // call. The caller still has to set Last_IP and call show, since prefill happens at show.
    std::unique_ptr<TFBoot> Window() {
        auto w = std::make_unique<TFBoot>(app->ctx);
        w->Set_Echo(echo);
        w->Set_Exe_Folder(no_updater->path());
        // The check's clock moves 100 ms at each look: its 5 s pass in some
        // fifty pauses of the window, however busy the machine is.
        w->Set_Clock([now = std::chrono::milliseconds(0)]() mutable { return now += 100ms; });
        w->Form_Type = 1;
        return w;
    }
    // The stand-in updater in the program folder: it leaves updater-ran there.
    void Install_Fake_Updater() {
        // With default copy options, copy_file throws when Ethernet_Update already exists, so a
        // test calls this at most once.
        fs::copy_file(Bin_Dir / "fake_updater", app->ws.Exe_Dir / "Ethernet_Update");
    }
    // Tests check whether this file exists to tell whether the window got as far as writing the
    // updater's parameters.
    fs::path Param_File() const { return app->ws.Exe_Dir / "Ethernet_Update.xml"; }
    // Tests check whether this file exists to tell whether the updater was started at all.
    fs::path Ran_Marker() const { return app->ws.Exe_Dir / "updater-ran"; }
    // findChild searches all descendants by object name, not only direct children.
    static void Click(QWidget& w, const char* name) { w.findChild<QPushButton*>(name)->click(); }
    static QLineEdit* Edit(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(name); }
    // Execute, and the check and the updater run to their end in the event
    // loop; false when they never end.
    static bool Update(TFBoot& w) {
        Click(w, "Btn_Update");
        // qWaitFor tests the condition before it processes any events. If the click leaves the
        // window idle, for example because an error was shown at once or the run ended inside
        // click, this returns true immediately. Otherwise it processes events until Busy() clears
        // or 30 s pass.
        return QTest::qWaitFor([&w] { return !w.Busy(); }, 30000);
    }

private slots:
    // A fresh app, folder and echo per test keep counts and dialogs from carrying over. The
    // variables are cleared here because a failing QVERIFY returns before a test's own unsetenv.
    void init() {
        app = std::make_unique<test::Test_App>();
        app->Open_Conf("Ship1");
        no_updater = std::make_unique<test::Temp_Dir>();
        echo = test::Fake_Echo{};
        unsetenv("FAKE_UPDATER_MS");
        unsetenv("FAKE_UPDATER_EXIT");
    }

    void prefill_takes_a_remembered_address_of_four_octets() {
        auto w = Window();
        // Set after the window is built and before show: the octets come from Last_IP when the
        // window is shown, not when it is constructed.
        app->ws.Last_IP = "192.168.0.5";
        w->show();
        for (const auto& [edit, text] : {std::pair{"E_IP1", "192"}, std::pair{"E_IP2", "168"},
                                         std::pair{"E_IP3", "0"}, std::pair{"E_IP4", "5"}})
            QCOMPARE(Edit(*w, edit)->text(), QString::fromLatin1(text));
        w->hide();
        Edit(*w, "E_IP1")->setText("10");
        // "172.16.4" has only three octets, so the next show must not touch the edits: E_IP1 keeps
        // the "10" typed while the window was hidden, and E_IP4 keeps "5" from the first show.
        app->ws.Last_IP = "172.16.4";
        w->show();
        QCOMPARE(Edit(*w, "E_IP1")->text(), "10"); // left as they were
        QCOMPARE(Edit(*w, "E_IP4")->text(), "5");
    }

    // Each row gives the option index, the read-back box, the file names expected in Operations
    // order and their Ope_GoToApp_After values. With option 0 two operations are written, and only
    // the second one has "1".
    void options_and_read_back_reach_the_written_file_data() {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("read_back");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("go_to_app");
        QTest::newRow("firmware + configuration")
            << 0 << true << QStringList{"Sim40352.sim", "bank.bin"} << QStringList{"0", "1"};
        QTest::newRow("firmware, no read back")
            << 1 << false << QStringList{"Sim40352.sim"} << QStringList{"1"};
        QTest::newRow("configuration") << 2 << true << QStringList{"bank.bin"} << QStringList{"1"};
    }
    void options_and_read_back_reach_the_written_file() {
        QFETCH(int, option);
        QFETCH(bool, read_back);
        QFETCH(QStringList, files);
        QFETCH(QStringList, go_to_app);
        Install_Fake_Updater();
        // The echo is left as init reset it; the test expects no dialog, so the check has to find
        // the device.
        app->ws.Last_IP = "127.0.0.1";
        auto w = Window();
        w->show();
        w->findChild<QComboBox*>("CB_Update_Options")->setCurrentIndex(option);
        w->findChild<QCheckBox*>("CB_Update_Option_Read_Back")->setChecked(read_back);
        QVERIFY(Update(*w));
        QVERIFY(app->dialogs.Boxes().empty());
        pugi::xml_document doc;
        // load_file's result is false when the file is missing or does not parse, so this also
        // asserts that the file was written.
        QVERIFY(doc.load_file(Param_File().c_str()));
        QStringList seen_files, seen_app;
        for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children()) {
            // Only the last path part is kept, so the comparison does not depend on where the
            // configuration folder lies.
            seen_files << fs::path(op.child_value("Ope_FileName")).filename().c_str();
            seen_app << op.child_value("Ope_GoToApp_After");
            // QCOMPARE on two const char* compares the strings, not the pointers. Every operation
            // carries the checkbox's value.
            QCOMPARE(op.child_value("Ope_Read_Back"), read_back ? "1" : "0");
        }
        QCOMPARE(seen_files, files);
        QCOMPARE(seen_app, go_to_app);
        // The chosen option and read-back are stored back into the workspace after the run.
        QCOMPARE(app->ws.Upd_Option_Index, option);
        QCOMPARE(app->ws.Upd_Read_Back, read_back);
        // Started with no argument, with the program folder passed on.
        QCOMPARE(QString::fromStdString(test::Read_All(Ran_Marker())), "ran 0");
    }

    // With reply_from 3, requests 1 and 2 go unanswered and 3 and 4 are answered, so the check
    // sends exactly four before it ends.
    void device_answering_from_the_third_request_is_found() {
        Install_Fake_Updater();
        echo.reply_from = 3;
        app->ws.Last_IP = "127.0.0.9";
        auto w = Window();
        w->show();
        QVERIFY(Update(*w));
        QCOMPARE(echo.sent, 4); // two unanswered, then two answers
        // Read directly off the window: 1 once the device has been found.
        QCOMPARE(w->ping_res, 1);
        QVERIFY(app->dialogs.Boxes().empty());
        QVERIFY(fs::exists(Param_File()));
        QVERIFY(fs::exists(Ran_Marker()));
        // The checked address is kept as the last one used.
        QCOMPARE(app->ws.Last_IP, "127.0.0.9");
    }

    void silent_device_and_unusable_address_write_and_start_nothing() {
        Install_Fake_Updater();
        app->ws.Last_IP = "127.0.0.9";
        auto w = Window();
        w->show();
        // Set after show, and far beyond the count the 5 s check can reach, so no request is
        // answered. Requests at about 0, 700, …, 4900 ms of the window's clock make eight.
        echo.reply_from = 1000;
        QVERIFY(Update(*w));
        QCOMPARE(app->dialogs.Texts(Box_Kind::Warning),
                 std::vector<std::string>{"Device Not Found!"});
        // Unanswered for 5 s: a request every 700 ms of the window's clock
        // (over 400 ms of waiting and the looks around it).
        QCOMPARE(echo.sent, 8);

        app->dialogs.Clear();
        // Refusing echo together with an emptied second octet: the run must end on the address
        // error alone.
        echo.refuse = true;
        Edit(*w, "E_IP2")->setText("");
        QVERIFY(Update(*w));
        QCOMPARE(app->dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{"Error!!! Check the Ip Address"});
        // Neither run wrote anything; the silent device above stopped before the parameter file as
        // well.
        QVERIFY(!fs::exists(Param_File()));
        QVERIFY(!fs::exists(Ran_Marker()));
        // Neither failed check replaces the stored address.
        QCOMPARE(app->ws.Last_IP, "127.0.0.9");
    }

    void cancel_during_the_check_stops_it_quietly() {
        Install_Fake_Updater();
        echo.reply_from = 1000;
        app->ws.Last_IP = "127.0.0.9";
        auto w = Window();
        w->show();
        bool checked_busy = false;
        // With the window as context, the timer is dropped if the window goes first. A failing
        // QVERIFY here leaves only the lambda, so checked_busy stays false and the check below
        // fails the test.
        QTimer::singleShot(300, w.get(), [&] {
            // Under way: the progress shows and Execute is blocked.
            QVERIFY(w->Busy());
            QVERIFY(w->findChild<QProgressBar*>("PB_Check")->isVisible());
            QVERIFY(!w->findChild<QPushButton*>("Btn_Update")->isEnabled());
            QVERIFY(!w->findChild<QPushButton*>("Btn_Try_Emulator")->isEnabled());
            // The address checked stays as it is; Cancel stops the check.
            for (const char* octet : {"E_IP1", "E_IP4"})
                QVERIFY(w->findChild<QLineEdit*>(octet)->isReadOnly());
            QVERIFY(w->findChild<QPushButton*>("Btn_Cancel")->isEnabled());
            // A click on Execute while the check runs must send no further request.
            const int sent = echo.sent;
            Click(*w, "Btn_Update");
            QCOMPARE(echo.sent, sent);
            // Set only once every check above has passed.
            checked_busy = true;
            Click(*w, "Btn_Cancel");
        });
        QElapsedTimer took;
        took.start();
        QVERIFY(Update(*w));
        QVERIFY(checked_busy);
        // Cancel has to end the check well inside the fifty or so pauses its 5 s would take; after
        // Cancel the window is hidden.
        QVERIFY(took.elapsed() < 1500);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->Busy());
        // Gives any pending timers time to fire, so a warning arriving after Cancel would be
        // caught.
        QTest::qWait(100);
        QVERIFY(app->dialogs.Boxes().empty()); // no late "Device Not Found!"
        QVERIFY(!fs::exists(Param_File()));
        QVERIFY(!fs::exists(Ran_Marker()));
        QVERIFY(!w->findChild<QProgressBar*>("PB_Check")->isVisible());
        QVERIFY(w->findChild<QPushButton*>("Btn_Try_Emulator")->isEnabled());
        QVERIFY(!w->findChild<QLineEdit*>("E_IP1")->isReadOnly());
    }

    // An updater that dies or ends with a status it does not document leaves
    // no window behind: the user is told that the device may hold part of the
    // update. Its documented outcomes it shows itself.
    void updater_ending_unexpectedly_is_reported_data() {
        // exit is handed to the updater through FAKE_UPDATER_EXIT. Rows with empty texts expect no
        // box; the German text is matched only as a prefix.
        QTest::addColumn<QString>("exit");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("segmentation fault")
            << "SEGV"
            << "The updater ended unexpectedly (signal SIGSEGV). The device may hold "
               "only part of the update. Run the update again."
            << "Das Aktualisierungsprogramm wurde unerwartet beendet (Signal SIGSEGV).";
        QTest::newRow("undocumented status")
            << "9"
            << "The updater ended unexpectedly (exit status 9). The device may hold only "
               "part of the update. Run the update again."
            << "Das Aktualisierungsprogramm wurde unerwartet beendet (Exit-Status 9).";
        // Statuses 0 to 4 are documented, so the window itself shows nothing for them.
        for (const char* documented : {"0", "1", "2", "3", "4"})
            QTest::newRow(documented) << documented << QString() << QString();
    }
    void updater_ending_unexpectedly_is_reported() {
        QFETCH(QString, exit);
        QFETCH(QString, english);
        QFETCH(QString, german);
        Install_Fake_Updater();
        // Set in this process before the click, so the updater started by the window inherits it.
        setenv("FAKE_UPDATER_EXIT", exit.toUtf8().constData(), 1);
        app->ws.Last_IP = "127.0.0.1";
        auto w = Window();
        w->show();
        QVERIFY(Update(*w));
        QVERIFY(fs::exists(Ran_Marker()));
        const auto errors = app->dialogs.Texts(Box_Kind::Error);
        // A documented status: the updater ran, and the window must add no box of its own.
        if (english.isEmpty()) {
            QVERIFY(app->dialogs.Boxes().empty());
            return;
        }
        QCOMPARE(errors, std::vector<std::string>{english.toStdString()});

        // The same window runs again after the German texts are loaded from the source tree.
        // QVERIFY2 prints the actual text if the prefix does not match.
        app->ws.Language_Dir = VANTOREL_SOURCE_DIR "/resources/LANGUAGE";
        app->ws.Lang_Name = "Deutsch";
        Load_Lang(app->ws, app->texts);
        app->dialogs.Clear();
        QVERIFY(Update(*w));
        const auto again = app->dialogs.Texts(Box_Kind::Error);
        QCOMPARE(again.size(), std::size_t(1));
        QVERIFY2(again[0].find(german.toStdString()) == 0, again[0].c_str());
    }

    // An updater that shows no sign of progress (this stand-in never does)
    // is not waited for without end: it is stopped, and the user is told.
    void stalled_updater_is_stopped_and_reported() {
        Install_Fake_Updater();
        // The updater keeps running for 20 s, far past the 500 ms quiet limit set below.
        setenv("FAKE_UPDATER_MS", "20000", 1);
        app->ws.Last_IP = "127.0.0.1";
        auto w = Window();
        w->show();
        // Set after show and before the click; 500 ms shows up in the message as "0.5 seconds".
        w->Set_Updater_Quiet_Limit(std::chrono::milliseconds(500));
        QElapsedTimer took;
        took.start();
        QVERIFY(Update(*w));
        unsetenv("FAKE_UPDATER_MS");
        QVERIFY(fs::exists(Ran_Marker()));
        // Well under the 20 s run: the window stopped the updater rather than waiting for it.
        QVERIFY(took.elapsed() < 10000);
        QCOMPARE(app->dialogs.Texts(Box_Kind::Error),
                 std::vector<std::string>{
                     "The updater made no progress for 0.5 seconds and was stopped. The device "
                     "may hold only part of the update. Run the update again."});
        QVERIFY(!w->Busy());
    }

    // No updater installed, and the exe folder is the empty temp folder.
    void missing_or_unusable_updater_is_reported() {
        app->ws.Last_IP = "127.0.0.1";
        auto w = Window();
        w->show();
        QVERIFY(Update(*w));
        const auto errors = app->dialogs.Texts(Box_Kind::Error);
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY(errors[0].find("The updater Ethernet_Update was not found") == 0);
        QVERIFY(errors[0].find(no_updater->path().string()) != std::string::npos);

        // A file by that name that is no program.
        app->dialogs.Clear();
        test::Temp_Dir folder;
        folder.Write("Ethernet_Update", "not a program");
        // fs::permissions replaces the bits by default: read, write and execute for the owner
        // only, so the file can be executed but is not a program.
        fs::permissions(folder / "Ethernet_Update", fs::perms::owner_all);
        w->Set_Exe_Folder(folder.path());
        QVERIFY(Update(*w));
        const auto again = app->dialogs.Texts(Box_Kind::Error);
        QCOMPARE(again.size(), std::size_t(1));
        QVERIFY(again[0].find("could not be started") != std::string::npos);

        // Both in the user's language.
        app->ws.Language_Dir = VANTOREL_SOURCE_DIR "/resources/LANGUAGE";
        app->ws.Lang_Name = "Deutsch";
        Load_Lang(app->ws, app->texts);
        // Both failures are repeated under German texts, by switching the exe folder between the
        // empty one and the one holding the non-program.
        for (const fs::path& exe : {no_updater->path(), folder.path()}) {
            app->dialogs.Clear();
            w->Set_Exe_Folder(exe);
            QVERIFY(Update(*w));
            const auto german = app->dialogs.Texts(Box_Kind::Error);
            QCOMPARE(german.size(), std::size_t(1));
            QVERIFY2(german[0].find("Das Aktualisierungsprogramm ") == 0, german[0].c_str());
        }
    }

    void updater_run_repaints_but_takes_no_input() {
        Install_Fake_Updater();
        setenv("FAKE_UPDATER_MS", "600", 1);
        app->ws.Last_IP = "127.0.0.1";
        auto w = Window();
        w->show();
        // Waiting for exposure means the mouse click below reaches a widget that is actually on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        bool probed = false;
        // Fires while the 600 ms run is under way, which is only possible if the window keeps the
        // event loop turning.
        QTimer::singleShot(300, w.get(), [&] {
            probed = true;
            QVERIFY(w->Busy());
            QVERIFY(!w->findChild<QPushButton*>("Btn_Update")->isEnabled());
            // Cancel cannot stop the updater, and looks so.
            QVERIFY(!w->findChild<QPushButton*>("Btn_Cancel")->isEnabled());
            // A click on a disabled button does nothing, and the Escape key is sent to the window
            // itself.
            QTest::mouseClick(w->findChild<QPushButton*>("Btn_Cancel"), Qt::LeftButton);
            QTest::keyClick(w.get(), Qt::Key_Escape);
        });
        QElapsedTimer took;
        took.start();
        QVERIFY(Update(*w));
        QVERIFY(probed); // the event loop turned during the run
        QVERIFY(took.elapsed() >= 600);
        QVERIFY(w->isVisible()); // the click and the key were dropped
        QVERIFY(!w->Busy());
        QVERIFY(w->findChild<QPushButton*>("Btn_Update")->isEnabled());
        QVERIFY(w->findChild<QPushButton*>("Btn_Cancel")->isEnabled());
        // Lets any held-back click or key be delivered, to show that they were discarded and not
        // merely delayed.
        QTest::qWait(50);
        QVERIFY(w->isVisible()); // and not delivered afterwards
        unsetenv("FAKE_UPDATER_MS");
    }

    // The update step of the main window: an image that cannot be written
    // stops the step before the update window.
    void failed_image_write_stops_the_update_step() {
        // A home folder whose settings name Ship1 as the last project, with a plain file in place
        // of the project's bin folder, so the image cannot be written there.
        test::Temp_Dir home;
        home.Write("Vantorel.xml", "<Conf_Settings><lastproj><projectname>Ship1</projectname>"
                                   "</lastproj></Conf_Settings>");
        home.Write("PROJECTS/Ship1/bin", "a file where the bin folder belongs");
        Recording_Dialog_Service dialogs;
        Program program(home.path(), dialogs, [] { return false; });
        QString shown;
        {
            // Destroyed at the end of the block, which also cancels its timer if it never fired,
            // so it cannot act later.
            QObject guard; // closes the update window should it open
            // A 0 ms timer runs only when events are processed. If the button opened a modal
            // window with its own loop, the timer records that window's name and rejects it so
            // that click returns.
            QTimer::singleShot(0, &guard, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    shown = modal->objectName();
                    static_cast<QDialog*>(modal)->reject();
                }
            });
            program.Main_Window().findChild<QPushButton*>("Btn_CreateBin")->click();
        }
        // No modal window appeared, and the one error names the image file.
        QVERIFY(shown.isEmpty());
        const auto errors = dialogs.Texts(Box_Kind::Error);
        QCOMPARE(errors.size(), std::size_t(1));
        QVERIFY(errors[0].find("bank.bin") != std::string::npos);
    }
};

int main(int argc, char** argv) {
    // Widget tests need a QApplication before any widget is built; qExec runs every private slot,
    // with init before each.
    QApplication qapp(argc, argv);
    Boot_Window_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "boot_window.moc"
