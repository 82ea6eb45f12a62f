// Ethernet_Update: sends the files named in Ethernet_Update.xml to the device
// over the boot protocol, in a window or, with --console, as lines on stdout.
#include "app/build_constants.h"
#include "updater/progress_signal.h"
#include "updater/update_run.h"
#include "updater/update_window.h"

#include <QApplication>
#include <QMessageBox>
#include <iostream>
#include <optional>

using namespace vantorel;
using namespace vantorel::updater;

namespace {

constexpr const char* Usage = "Usage: Ethernet_Update [--param FILE] [--console]\n"
                              "\n"
                              "Sends the files the parameter file names to the device over the\n"
                              "boot protocol (UDP), in a window or as lines on standard output.\n"
                              "\n"
                              "Options:\n"
                              "  --param FILE  the parameter file (default: Ethernet_Update.xml\n"
                              "                in VANTOREL_HOME, else in the program folder:\n"
                              "                ~/.local/share/vantorel when installed in a\n"
                              "                system, else the updater's own folder)\n"
                              "  --console     progress lines on standard output, no window\n"
                              "  --version     the program's version\n";

// Progress as lines: one per phase, and one per tenth of the bytes.
class Console_Progress {
public:
    // The job is held by reference, so it must outlive this object and the callbacks it hands out.
    explicit Console_Progress(const Job& job) : job_(job) {}

    // The callbacks capture this, so the object must outlive the run that calls them.
    Run_Events Events() {
        Run_Events e;
        e.started = [this](std::size_t i, const Operation&) {
            std::cout << Operation_Line(job_, i) << std::endl;
            // Forgetting the phase makes the first phase of the next operation count as new, so it
            // is shown even when the previous operation ended in the same phase.
            phase_.reset();
        };
        e.progress = [this](std::size_t, const boot::Progress& p) { Show(p); };
        e.note = [](const std::string& line) { std::cout << "  " << line << std::endl; };
        // The fuller text appears only for a confirmed operation that reads back; every other
        // result uses its own text.
        e.ended = [this](std::size_t i, const boot::Transfer_Result& r) {
            std::cout << "Operation " << i + 1 << " of " << job_.operations.size() << ": "
                      << (r.Confirmed() && job_.operations[i].read_back
                              ? "written, read back and confirmed"
                              : r.Text())
                      << std::endl;
        };
        return e;
    }

private:
    // Prints at most one line per counted tenth. For example, a Write with total 1000 stays silent
    // at done 0 and 50 and prints its 10% line at done 100 (tenth 1). A phase without counts
    // prints once when it begins.
    void Show(const boot::Progress& p) {
        const bool counted = p.phase == boot::Phase::Write || p.phase == boot::Phase::Read_Back;
        // A total of zero counts as complete, which shows 100% rather than dividing by zero.
        const int tenth = p.total == 0 ? 10 : static_cast<int>(p.done * 10 / p.total);
        if (phase_ == p.phase && (!counted || tenth == tenth_))
            return;
        if (phase_ != p.phase && counted && tenth == 0) {
            phase_ = p.phase;
            tenth_ = 0;
            return; // the first line comes at 10%
        }
        phase_ = p.phase;
        tenth_ = tenth;
        std::cout << "  " << boot::Phase_Text(p.phase);
        if (counted)
            std::cout << " " << tenth * 10 << "%";
        std::cout << std::endl;
    }

    const Job& job_;
    std::optional<boot::Phase> phase_;
    int tenth_ = 0;
};

// Loads the job, runs it with console progress and the environment's progress signal, and returns
// the run's exit code. A parameter file that fails to load returns Exit_Bad_Parameters before
// anything is sent.
int Run_Console(const std::filesystem::path& param_file) {
    Job job;
    try {
        job = Load_Job(param_file);
    } catch (const Job_Error& e) {
        std::cerr << "Ethernet_Update: " << e.what() << "\nNothing was sent." << std::endl;
        return Exit_Bad_Parameters;
    }
    std::cout << (job.title.empty() ? "Ethernet_Update" : job.title) << std::endl;
    Console_Progress progress(job);
    Progress_Signal signal = Progress_Signal::From_Environment();
    const Run_Outcome outcome = Run_Job(job, signal.Watch(progress.Events()));
    std::cout << outcome.summary << std::endl;
    // The summary always goes to stdout; anything short of a confirmed update is repeated on
    // stderr.
    if (outcome.exit_code != Exit_Confirmed)
        std::cerr << "Ethernet_Update: " << outcome.summary << std::endl;
    return outcome.exit_code;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::filesystem::path> param;
    bool console = false;
    // Arguments are read in order, and --help or --version return at once. A --param with no file
    // after it falls through to the unknown-argument error.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--console") {
            console = true;
        } else if (arg == "--param" && i + 1 < argc) {
            param = argv[++i];
        } else if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        } else if (arg == "--version") {
            std::cout << "Ethernet_Update " << build::SW_Version << '\n';
            return 0;
        } else {
            std::cerr << "Ethernet_Update: unknown argument " << arg << "\n" << Usage;
            return Exit_Bad_Parameters;
        }
    }
    const std::filesystem::path param_file = param ? *param : Default_Param_File();
    // The console run returns before any QApplication is created.
    if (console)
        return Run_Console(param_file);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ethernet_Update"));
    Job job;
    try {
        job = Load_Job(param_file);
    } catch (const Job_Error& e) {
        // The job failed to load, so the box takes the default title of an empty Job.
        QMessageBox::critical(
            nullptr, QString::fromStdString(Job{}.Title()),
            QString::fromStdString(std::string(e.what()) + "\n\nNothing was sent."));
        return Exit_Bad_Parameters;
    }
    // Before the window, so that it outlives the window's transfer thread.
    Progress_Signal signal = Progress_Signal::From_Environment();
    Update_Window window(job);
    window.Start(&signal);
    // exec returns once the dialog closes, which Update_Window refuses while the transfer runs;
    // Exit_Code then holds the run's code.
    window.exec();
    return window.Exit_Code();
}
