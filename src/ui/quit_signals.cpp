#include "ui/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::ui {

namespace {

// The handler may only write: the program ends on the GUI thread when the
// byte arrives.
int signal_pipe[2] = {-1, -1};
bool received = false;

void On_Signal(int) {
    const char byte = 1;
    (void)!::write(signal_pipe[0], &byte, 1);
}

} // namespace

void Quit_On_Signals(QObject& owner, std::function<void()> last_words) {
    if (signal_pipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, &owner);
    QObject::connect(notifier, &QSocketNotifier::activated, &owner,
                     [last_words = std::move(last_words)] {
                         char byte = 0;
                         (void)!::read(signal_pipe[1], &byte, 1);
                         received = true;
                         last_words();
                         // Ends every event loop, those of modal windows and
                         // boxes too, without asking the windows to close.
                         QCoreApplication::exit(0);
                     });
    struct sigaction action = {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool Quit_Signal_Received() {
    return received;
}

} // namespace vantorel::ui
