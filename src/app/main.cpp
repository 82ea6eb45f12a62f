// vantorel: the configurator's desktop program.
#include "app/build_constants.h"
#include "app/version_check.h"
#include "platform/curl_http_get.h"
#include "platform/program_folder.h"
#include "ui/dialog_service.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/quit_signals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <iostream>
#include <stop_token>
#include <vector>

namespace {

// The unattended starts (timing, a screenshot) have no one to press OK: what
// a start would show in a box, such as the newer shipped languages after an
// upgrade, goes to standard error.
class Unattended_Dialogs : public vantorel::ui::Dialog_Service {
public:
    void Error(const std::string& text) override { std::cerr << "vantorel: " << text << '\n'; }
    void Warning(const std::string& text) override { std::cerr << "vantorel: " << text << '\n'; }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("vantorel"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(vantorel::build::SW_Version));
    // No display name: the toolkit would append it to every window title.

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The configurator of the 40352 NMEA 0183 to Modbus TCP converter."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption home({QStringLiteral("home")},
                                  QStringLiteral("Program folder (settings, PROJECTS, LANGUAGE)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption screenshot(
        {QStringLiteral("screenshot")},
        QStringLiteral("Save a picture of the main window once shown, then quit."),
        QStringLiteral("FILE"));
    QCommandLineOption quit_when_shown(
        {QStringLiteral("quit-when-shown")},
        QStringLiteral("Quit as soon as the main window is shown (start-up timing)."));
    QCommandLineOption quit_when_ready(
        {QStringLiteral("quit-when-ready")},
        QStringLiteral("Quit once every window has been created (start-up timing)."));
    // The timing options are for the benchmarks, not for users.
    for (QCommandLineOption* timing : {&quit_when_shown, &quit_when_ready})
        timing->setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({home, screenshot, quit_when_shown, quit_when_ready});
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A configuration archive (.vcfg) to add under PROJECTS and open."),
        QStringLiteral("[FILE]"));
    // Help, the version and usage errors are answered without a display.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(args) || parser.isSet(help) || parser.isSet(version) ||
        parser.isSet(QStringLiteral("help-all"))) {
        // The usage line names the command, not the folder it was started from.
        std::vector<char*> named(argv, argv + argc);
        named[0] = const_cast<char*>("vantorel");
        int count = argc;
        QCoreApplication text_only(count, named.data());
        parser.process(text_only); // prints and exits
    }
    QApplication app(argc, argv);

    vantorel::ui::Apply_Look();
    // Before the windows: a quit signal ends a start-up box too.
    vantorel::ui::TFDiroruzuvFirmWare* main_window = nullptr;
    vantorel::ui::Quit_On_Signals(app, [&main_window] {
        if (main_window != nullptr)
            main_window->Quit_By_Signal();
    });
    const bool unattended =
        parser.isSet(quit_when_shown) || parser.isSet(quit_when_ready) || parser.isSet(screenshot);
    vantorel::ui::Dialog_Service boxes;
    Unattended_Dialogs to_stderr;
    vantorel::ui::Dialog_Service& dialogs = unattended ? to_stderr : boxes;
    // A version check still waiting for the web host ends with the program.
    std::stop_source stop_checks;
    QObject::connect(&app, &QCoreApplication::aboutToQuit,
                     [&stop_checks] { stop_checks.request_stop(); });
    vantorel::Curl_Http_Get http(std::chrono::seconds(10), stop_checks.get_token());
    vantorel::ui::Program program(
        vantorel::Program_Folder(parser.value(home).toStdString()), dialogs,
        [&http] { return vantorel::Check_Version(http); },
        vantorel::ui::Program::Windows_At::Later);
    auto& window = program.Main_Window();
    if (vantorel::ui::Quit_Signal_Received())
        return 0;
    main_window = &window;
    window.show();
    if (parser.isSet(quit_when_shown)) {
        QTimer::singleShot(0, &app, &QApplication::quit);
        return QApplication::exec();
    }
    // The other windows are created in the first turn of the event loop, so
    // that the main window shows without waiting for them.
    QTimer::singleShot(0, &window, [&program] { program.Create_Windows(); });
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty())
        QTimer::singleShot(0, &window, [&window, file = files.first().toStdString()] {
            window.Open_Archive(file);
        });

    if (parser.isSet(screenshot)) {
        QTimer::singleShot(300, &window, [&window, file = parser.value(screenshot)] {
            window.grab().save(file);
            QApplication::quit();
        });
    } else if (parser.isSet(quit_when_ready)) {
        QTimer::singleShot(0, &app, &QApplication::quit);
    }
    return QApplication::exec();
}
