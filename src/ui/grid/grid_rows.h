#pragma once

#include "ui/app_context.h"
#include "ui/grid/grid_view.h"

#include <string>

namespace vantorel::ui {

// The Delete/Insert/Copy/Paste Row buttons of a grid window, on the view's
// current row. The table's kind picks the column-grid or string-grid routine;
// the boxes go through the window's dialog service and the row clipboard is
// the program's one; the view shows the result.

// Asks the window's question (Yes/No) and deletes the row on Yes; a string
// grid's freed last row gets its column-1 box ticked when tick_first_col.
bool Delete_Current_Row(Grid_View& view, App_Context& ctx, const std::string& question,
                        bool tick_first_col);

// Inserts an empty row; with first_col_set, column 1 of the new row is "Y"
// (column grid) or ticked (string grid).
void Insert_Current_Row(Grid_View& view, bool first_col_set);

void Copy_Current_Row(Grid_View& view, App_Context& ctx);

// copied: whether a row has been copied from this table. True when written.
bool Paste_Current_Row(Grid_View& view, App_Context& ctx, bool copied);

} // namespace vantorel::ui
