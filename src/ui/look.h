#pragma once

#include <QString>

namespace vantorel::ui {

// The one style sheet of every window: background, font, buttons.
QString Style_Sheet();

} // namespace vantorel::ui
