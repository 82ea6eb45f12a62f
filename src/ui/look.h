#pragma once

#include <QtGlobal>

class QWidget;

namespace vantorel::ui {

// Gives the application, once created, the common look (font, colours, the
// style sheet of buttons, the button band and titles) and makes the icons and
// pictures available.
void Apply_Look();

// How much larger than the look's 8 pt at 96 dpi the application's font is
// drawn (a larger desktop font, or a larger font DPI); 1 at the look's own
// size, never less. The windows placed in pixels grow by it, so that no
// caption is cut.
qreal Font_Scale();
int Scaled(int pixels);

// Scales the places and sizes of container's children that no layout places,
// and its own fixed size, by Font_Scale().
void Scale_Placed(QWidget& container);

} // namespace vantorel::ui
