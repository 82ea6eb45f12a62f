#pragma once

namespace vantorel::ui {

// Gives the application, once created, the common look (font, colours, the
// style sheet of buttons, the button band and titles) and makes the icons and
// pictures available.
void Apply_Look();

} // namespace vantorel::ui
