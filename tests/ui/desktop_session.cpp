// The program in a desktop session: the session's end (SIGTERM) saves as
// Close does and ends the program at once, a program folder the user cannot
// write is reported at the start, by New Configuration and by Close in words
// that say so, and the toolkit's own texts follow the chosen language.
#include "app/settings_file.h"
#include "platform/program_folder.h"
#include "temp_dir.h"
#include "ui/TFNew_Project.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/qt_translation.h"
#include "ui/quit_signals.h"
#include "ui/recording_dialog_service.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;

namespace {

// Returns the whole file as one string. A file that does not exist yet gives an empty string,
// because the stream fails to open and nothing is copied, so a "not found" check passes before the
// first save.
std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs check in a child process as a user that cannot write where root can;
// true when it returns true there.
bool As_Normal_User(const std::function<bool()>& check) {
    // The child runs check and leaves through _exit, so the parent's atexit handlers and static
    // destructors do not run a second time in the copy.
    const pid_t child = fork();
    if (child == 0) {
        // Only when started as root, the group is dropped before the user, because once the user
        // id is dropped the process may no longer change its group; exit code 2 marks a failed
        // drop.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(2);
        _exit(check() ? 0 : 1);
    }
    // A child that dies by a signal, or exits with 1 or 2, counts as false; only a normal exit
    // with code 0 counts as true.
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class Desktop_Session_Test : public QObject {
    Q_OBJECT
private slots:
    void sigterm_saves_the_settings_as_close_does() {
        test::Temp_Dir home;
        Recording_Dialog_Service dialogs;
        Program program(home.path(), dialogs, [] { return false; });
        // Without a handler, SIGTERM's default action would end the test process itself, so the
        // raise calls below depend on this hook reaching Quit_By_Signal.
        Quit_On_Signals(program.Main_Window(),
                        [&program] { program.Main_Window().Quit_By_Signal(); });
        program.Main_Window().show();
        // The address is changed only in memory. The next check proves the file does not hold it
        // yet, so finding it later shows that the signal caused the write.
        program.Context().ws.Last_IP = "10.9.8.7";
        const fs::path settings = home / "Vantorel.xml";
        QVERIFY(Read(settings).find("10.9.8.7") == std::string::npos);
        QCOMPARE(raise(SIGTERM), 0);
        // QTRY_VERIFY keeps the event loop turning until its timeout, so work that the handler
        // leaves to the loop still gets a chance to write the file.
        QTRY_VERIFY(Read(settings).find("10.9.8.7") != std::string::npos);
        QVERIFY(Quit_Signal_Received());
        // SIGINT the same.
        program.Context().ws.Last_IP = "10.9.8.6";
        // A second signal after the first shows that the hook still saves, and that the first
        // signal did not end the program.
        QCOMPARE(raise(SIGINT), 0);
        QTRY_VERIFY(Read(settings).find("10.9.8.6") != std::string::npos);
        QVERIFY(dialogs.Texts(Box_Kind::Error).empty());
    }

    // The program itself, its settings file unwritable: SIGTERM ends it at
    // once, with the reason on standard error and no box waiting for OK.
    void sigterm_with_an_unwritable_settings_file_ends_at_once() {
        test::Temp_Dir home;
        // A folder where the file should be: no one can replace it, root neither.
        fs::create_directories(home / "Vantorel.xml" / "in-the-way");
        // The pipe catches the child's standard error, so the reason it prints can be checked
        // after it ends.
        int err[2];
        QCOMPARE(pipe(err), 0);
        const std::string program = (Executable_Folder() / "vantorel").string();
        const std::string home_arg = home.path().string();
        const pid_t child = fork();
        if (child == 0) {
            dup2(err[1], STDERR_FILENO);
            execl(program.c_str(), program.c_str(), "--home", home_arg.c_str(), nullptr);
            // This line is reached only when execl fails.
            _exit(127);
        }
        // The parent closes its write end, so the read loop below sees end of file once the child,
        // the last writer, is gone; otherwise that read would block.
        close(err[1]);
        // Ready once it catches SIGTERM.
        const auto catches_term = [child] {
            // SigCgt in /proc/<pid>/status is a hex mask of caught signals, where signal n is bit
            // n-1. SIGTERM is 15, so bit 14, which is mask 0x4000.
            std::ifstream status("/proc/" + std::to_string(child) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("SigCgt:", 0) == 0)
                    return (std::stoull(line.substr(7), nullptr, 16) & (1ULL << (SIGTERM - 1))) !=
                           0;
            return false;
        };
        // The signal is sent only once the handler is installed; sent earlier, the default action
        // would kill the program without the save path under test.
        QVERIFY(QTest::qWaitFor(catches_term, 20000));
        QTest::qWait(300); // its main window shows
        QCOMPARE(kill(child, SIGTERM), 0);
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child still runs, so this polls every 20 ms
        // for at most about 2 s.
        while (waitpid(child, &status, WNOHANG) == 0 && clock.elapsed() < 2000)
            QTest::qSleep(20);
        const bool ended = clock.elapsed() < 2000;
        // A program that is still running is killed and reaped, so the test leaves no process
        // behind and the read below still reaches end of file.
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<std::size_t>(n));
        close(err[0]);
        QVERIFY2(ended, "the program still runs 2 s after SIGTERM");
        // WIFEXITED holds only for a normal exit, not for death by a signal, so the program must
        // have ended by its own handling of SIGTERM.
        QVERIFY(WIFEXITED(status));
        QVERIFY2(said.find("vantorel: " + (home / "Vantorel.xml").string()) != std::string::npos,
                 said.c_str());
    }

    void a_program_folder_that_cannot_be_written_is_reported() {
        test::Temp_Dir home;
        // The folders are made while home can still be written; once its write bits go, no new
        // entry could be created in it.
        for (const char* folder : {"PROJECTS", "MASTER", "LANGUAGE"})
            fs::create_directory(home / folder);
        fs::permissions(home / "PROJECTS",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        fs::permissions(home.path(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // Root ignores permission bits and would write anyway, so the check runs as a normal user.
        const bool reported = As_Normal_User([&home] {
            Recording_Dialog_Service dialogs;
            // The first question the program asks is answered Yes; questions after it get the
            // recorder's default.
            dialogs.Script(Answer::Yes);
            Program program(home.path(), dialogs, [] { return false; });
            const auto warnings = dialogs.Texts(Box_Kind::Warning);
            const bool at_start =
                warnings.size() == 1 &&
                warnings[0].find(home.path().string() + " cannot be written") != std::string::npos;
            TFNew_Project& create = *program.Windows().FNew_Project;
            create.show();
            create.findChild<QLineEdit*>("E_New_Proj")->setText("Ship1");
            create.findChild<QPushButton*>("Btn_OK")->click();
            const auto errors = dialogs.Texts(Box_Kind::Error);
            // Close cannot keep the settings: the box says nothing was saved.
            program.Main_Window().close();
            const auto on_close = dialogs.Texts(Box_Kind::Error);
            // on_close also holds the earlier New Configuration error, so it has two entries and
            // index 1 is the box from Close.
            return at_start && errors.size() == 1 &&
                   errors[0] == "Error! The configuration cannot be created: the folder "
                                "PROJECTS cannot be written" &&
                   on_close.size() == 2 &&
                   on_close[1] == (home / "Vantorel.xml").string() +
                                      ": Permission denied\n\nNothing was saved: you may not "
                                      "write in this folder. Ask for write access to it, or "
                                      "start the program with --home and a folder of your own.";
        });
        // The parent gives the write bits back before QVERIFY, which returns from the test on
        // failure, so the folders are writable again whatever the result.
        fs::permissions(home.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::permissions(home / "PROJECTS", fs::perms::owner_all, fs::perm_options::add);
        QVERIFY(reported);
    }

    void the_toolkit_texts_follow_the_language() {
        test::Temp_Dir home;
        Workspace ws;
        Set_Working_Folders(ws, home.path());
        Set_Build_Constants(ws);
        ws.Lang_Name = "Deutsch";
        // The settings file is written before Program starts, so the language must come from
        // reading that file.
        Save_Setting(ws);
        Recording_Dialog_Service dialogs;
        Program program(home.path(), dialogs, [] { return false; });
        QCOMPARE(program.Context().ws.Lang_Name, std::string("Deutsch"));
        const auto yes_no = [] {
            // A fresh box is built on each call, so its button texts come from whichever
            // translation is installed at that moment.
            QMessageBox box(QMessageBox::Question, QStringLiteral("t"), QStringLiteral("q"),
                            QMessageBox::Yes | QMessageBox::No);
            return box.button(QMessageBox::Yes)->text() + QLatin1Char('/') +
                   box.button(QMessageBox::No)->text();
        };
        QCOMPARE(yes_no(), QStringLiteral("&Ja/&Nein"));
        Use_Qt_Translation("English");
        QCOMPARE(yes_no(), QStringLiteral("&Yes/&No"));
    }
};

int main(int argc, char** argv) {
    // QApplication must exist before any widget is made, and Apply_Look runs once, so every test
    // sees the same look.
    QApplication app(argc, argv);
    Apply_Look();
    Desktop_Session_Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "desktop_session.moc"
