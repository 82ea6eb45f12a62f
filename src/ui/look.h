#pragma once

class QApplication;

namespace vantorel::ui {

// Gives the application the common look (font, colours, the style sheet of
// buttons and bands) and makes the icons and pictures available.
void Apply_Look(QApplication& app);

} // namespace vantorel::ui
