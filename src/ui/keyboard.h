#pragma once

#include <QKeySequence>

class QPushButton;
class QWidget;

namespace vantorel::ui {

// Presses a button as a click would: the focus moves to it first, so that an
// open cell editor or edit hands over its text, then it is clicked when it
// can be.
void Press(QPushButton& button);

// key presses button from anywhere in its window.
void Bind_Key(QPushButton& button, const QKeySequence& key);

// Enter or Return on a focused push button of window presses it, as Space
// does: pressed on the key's press, clicked on its release.
void Enter_Presses_Buttons(QWidget& window);

} // namespace vantorel::ui
