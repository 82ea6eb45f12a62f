/*
 * Carries out a grid window's row buttons on the table's current row. Each picks the _ACG routine
 * when the table is a column grid and the _ASG routine otherwise, then refreshes the view when
 * cells may have changed.
 */
#include "ui/grid/grid_rows.h"

#include "text/row_routines.h"
#include "ui/dialog_service.h"

namespace vantorel::ui {

namespace {

bool Is_Column_Grid(Grid_View& view) {
    return view.Table().Kind() == Grid_Kind::Column_Grid;
}

} // namespace

bool Delete_Current_Row(Grid_View& view, App_Context& ctx, const std::string& question,
                        bool tick_first_col) {
    // No changes nothing and leaves the view untouched; false tells the caller so.
    if (!ctx.dialogs.Confirm_Loss(question))
        return false;
    // The row comes from the table, which Grid_View keeps in step with its current cell.
    const int row = view.Table().Current_Row();
    if (Is_Column_Grid(view))
        Del_Row_ACG(row, view.Table());
    else
        Del_Row_ASG(row, view.Table(), tick_first_col);
    view.Refresh();
    return true;
}

void Insert_Current_Row(Grid_View& view, bool first_col_set) {
    const int row = view.Table().Current_Row();
    if (Is_Column_Grid(view))
        Ins_Row_ACG(row, view.Table(), first_col_set);
    else
        Ins_Row_ASG(row, view.Table(), first_col_set);
    view.Refresh();
}

void Copy_Current_Row(Grid_View& view, App_Context& ctx) {
    const int row = view.Table().Current_Row();
    if (Is_Column_Grid(view))
        Copy_Row_ACG(view.Table(), row, ctx.clipboard);
    else
        Copy_Row_ASG(view.Table(), row, ctx.clipboard);
}

bool Paste_Current_Row(Grid_View& view, App_Context& ctx, bool copied) {
    const int row = view.Table().Current_Row();
    // Bundles the shared row clipboard, the texts and the dialog service for the paste routine.
    const Paste_Context paste{ctx.clipboard, ctx.texts, ctx.dialogs};
    const bool written = Is_Column_Grid(view) ? Paste_Row_ACG(view.Table(), row, copied, paste)
                                              : Paste_Row_ASG(view.Table(), row, copied, paste);
    // Only a paste that wrote the row refreshes; otherwise the view stays as it was.
    if (written)
        view.Refresh();
    return written;
}

} // namespace vantorel::ui
