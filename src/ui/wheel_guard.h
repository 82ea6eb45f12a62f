#pragma once

class QWidget;

namespace vantorel::ui {

// Keeps the mouse wheel from changing a value nobody chose: a closed
// drop-down or a spin box of the window takes the wheel only while it has the
// focus; otherwise the wheel goes on to its parents (and scrolls a panel
// group). Safe to call again after controls were added.
void Guard_Wheel(QWidget& window);

} // namespace vantorel::ui
