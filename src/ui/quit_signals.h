#pragma once

#include <functional>

class QObject;

namespace vantorel::ui {

// SIGTERM and SIGINT (the session's logout, a service stop, Ctrl+C in a
// terminal) end the program at once, modal windows and open message boxes
// included: last_words runs first, on the GUI thread. Nobody may be there to
// answer a box, so last_words reports on standard error. Installed before the
// windows are created, so that a signal during the start ends it too.
void Quit_On_Signals(QObject& owner, std::function<void()> last_words);

// True once a quit signal has arrived: the start-up checks it before the
// event loop, which would otherwise run on.
bool Quit_Signal_Received();

} // namespace vantorel::ui
