#pragma once

#include <string>

namespace vantorel::ui {

// Gives the toolkit's own texts (the buttons of message boxes, the file
// dialogs) the language of the UI text table; English needs none.
void Use_Qt_Translation(const std::string& language);

} // namespace vantorel::ui
