#pragma once

class QLineEdit;

namespace vantorel::ui {

// Lets the user type at most max_length characters into the edit, while a
// longer text set by the program (a value loaded from a file) stays whole:
// QLineEdit's own maximum length would cut it, and the cut value be saved.
// Edits that do not lengthen such a text stay allowed.
void Limit_Typing(QLineEdit& edit, int max_length);

} // namespace vantorel::ui
