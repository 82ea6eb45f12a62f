/*
 * Computes contrast ratios from relative luminance and builds a warning mark by mixing a fixed red
 * into the palette's base, keeping the palette's text colour only while it stays readable.
 */
#include "ui/mark_colour.h"

#include <algorithm>
#include <cmath>

namespace vantorel::ui {

namespace {

constexpr double Readable = 4.5; // the guidelines' least ratio for body text
constexpr double Tint = 0.4;     // how much red goes into the base

// The sRGB transfer curve: linear below the knee, a 2.4 power above it.
double Channel_Luminance(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
    return 0.2126 * Channel_Luminance(c.redF()) + 0.7152 * Channel_Luminance(c.greenF()) +
           0.0722 * Channel_Luminance(c.blueF());
}

// Example: a white base channel 255 with red 220 gives 255 × 0.6 + 220 × 0.4 = 241.
int Mix(int base, int tint) {
    return static_cast<int>(std::lround(base * (1 - Tint) + tint * Tint));
}

} // namespace

double Contrast_Ratio(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Mark_Colours Warning_Mark(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor red(220, 40, 40);
    const QColor background(Mix(base.red(), red.red()), Mix(base.green(), red.green()),
                            Mix(base.blue(), red.blue()));
    QColor text = palette.color(QPalette::Active, QPalette::Text);
    // Otherwise black or white, whichever contrasts more; a tie goes to black.
    if (Contrast_Ratio(text, background) < Readable)
        text = Contrast_Ratio(Qt::black, background) >= Contrast_Ratio(Qt::white, background)
                   ? QColor(Qt::black)
                   : QColor(Qt::white);
    return {background, text};
}

} // namespace vantorel::ui
