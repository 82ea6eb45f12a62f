#pragma once

class QWidget;

namespace vantorel::ui {

// SIGTERM and SIGINT (the session's logout, Ctrl+C in a terminal) close the
// window as its Close button does, which saves the settings, and end the
// program, modal windows included.
void Close_On_Quit_Signals(QWidget& window);

} // namespace vantorel::ui
