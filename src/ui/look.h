#pragma once

#include <QString>

class QApplication;

namespace vantorel::ui {

// The one style sheet of every window: header and button bands, buttons.
QString Style_Sheet();

// Gives the application the common look (font, colours, the style sheet)
// and makes the icons and pictures available.
void Apply_Look(QApplication& app);

} // namespace vantorel::ui
