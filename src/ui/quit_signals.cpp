#include "ui/quit_signals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vantorel::ui {

namespace {

// The handler may only write: the window is closed on the GUI thread when
// the byte arrives.
int signal_pipe[2] = {-1, -1};

void On_Signal(int) {
    const char byte = 1;
    (void)!::write(signal_pipe[0], &byte, 1);
}

} // namespace

void Close_On_Quit_Signals(QWidget& window) {
    if (signal_pipe[0] < 0 &&
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte = 0;
        (void)!::read(signal_pipe[1], &byte, 1);
        window.close();
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = On_Signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace vantorel::ui
