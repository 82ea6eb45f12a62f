#pragma once

#include <QColor>
#include <QPalette>

namespace vantorel::ui {

// A row that needs the user's attention: a red tint of the palette's base, so
// that it suits a light and a dark theme alike, and the text colour that
// reads best on it.
struct Mark_Colours {
    QColor background;
    QColor text;
};
Mark_Colours Warning_Mark(const QPalette& palette);

// The contrast ratio of two colours as the accessibility guidelines define it,
// from 1 (none) to 21 (black on white).
double Contrast_Ratio(const QColor& a, const QColor& b);

} // namespace vantorel::ui
