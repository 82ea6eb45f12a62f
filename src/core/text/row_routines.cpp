/*
 * Deletes, inserts, copies and pastes whole rows of two kinds of grid: a column grid, whose cells
 * move as text, and a string grid, whose check-box cells move as checked states. Delete and insert
 * shift the rows between the given row and the last one in place, so the row count never changes.
 * Copy fills the shared Row_Clipboard, and paste writes it back after May_Paste has checked it.
 * Column 0 is never written.
 */
#include "text/row_routines.h"

#include "util/ascii.h"

namespace vantorel {

namespace {

// Slot indices into the UI texts table for the overwrite question and the two refusals.
constexpr int Text_Row_Used = 900;
constexpr int Text_Copy_Mismatch = 901;
constexpr int Text_Nothing_Copied = 902;

// Copies columns 1 up to col_end, so the caller chooses whether hidden columns move.
void Move_Texts(Grid_Table& grid, int from, int to, int col_end) {
    for (int c = 1; c < col_end; ++c)
        grid.Set_Text(to, c, grid.Text(from, c));
}

// A string grid cell between rows: a check box passes its state, any other
// cell its text.
void Move_Cells(Grid_Table& grid, int from, int to) {
    for (int c = 1; c < grid.All_Col_Count(); ++c) {
        if (grid.Has_Check(from, c))
            grid.Set_Checked(to, c, grid.Checked(from, c));
        else
            grid.Set_Text(to, c, grid.Text(from, c));
    }
}

void Clear_String_Row(Grid_Table& grid, int row, bool tick_first_col) {
    for (int c = 1; c < grid.All_Col_Count(); ++c) {
        if (grid.Has_Check(row, c))
            grid.Set_Checked(row, c, tick_first_col && c == 1);
        else
            grid.Set_Text(row, c, "");
    }
}

// The two refusals and the overwrite question shared by both pastes.
bool May_Paste(bool copied, std::size_t columns, bool row_used, const Paste_Context& ctx) {
    if (!copied) {
        ctx.prompt.Error(ctx.texts[Text_Nothing_Copied]);
        return false;
    }
    // Any difference in count refuses the paste, such as a copy made from a table with another
    // number of columns.
    if (ctx.clipboard.Copy_Row_Values.size() != columns) {
        ctx.prompt.Error(ctx.texts[Text_Copy_Mismatch]);
        return false;
    }
    // The loss question is asked only when the target row already holds content; an empty row is
    // overwritten without asking.
    return !row_used || ctx.prompt.Confirm_Loss(ctx.texts[Text_Row_Used]);
}

} // namespace

void Del_Row_ACG(int row, Grid_Table& grid) {
    // Example with Row_Count 5 and row 2: rows 3 and 4 move up to 2 and 3, then row 4 is blanked.
    // Hidden columns are neither moved nor cleared.
    const int last = grid.Row_Count() - 1;
    for (int r = row; r < last; ++r)
        Move_Texts(grid, r + 1, r, grid.Col_Count());
    for (int c = 1; c < grid.Col_Count(); ++c)
        grid.Set_Text(last, c, "");
}

void Ins_Row_ACG(int row, Grid_Table& grid, bool first_col_y) {
    // Walks up from the second-to-last row so each row is copied before it is overwritten. With
    // Row_Count 5 and row 2, rows 3 and 2 move to 4 and 3, and the old last row is lost.
    for (int r = grid.Row_Count() - 2; r >= row; --r)
        Move_Texts(grid, r, r + 1, grid.All_Col_Count());
    for (int c = 1; c < grid.All_Col_Count(); ++c)
        grid.Set_Text(row, c, "");
    if (first_col_y)
        grid.Set_Text(row, 1, "Y");
}

void Copy_Row_ACG(const Grid_Table& grid, int row, Row_Clipboard& clipboard) {
    clipboard.Copy_Row_Values.clear();
    for (int c = 1; c < grid.Col_Count(); ++c)
        clipboard.Copy_Row_Values.push_back(grid.Text(row, c));
}

bool Paste_Row_ACG(Grid_Table& grid, int row, bool copied, const Paste_Context& ctx) {
    bool used = false;
    // Check-box columns do not count as content, and cells holding only blanks count as empty.
    for (int c = 1; c < grid.Col_Count(); ++c)
        used = used || (grid.Column(c).Editor != Cell_Editor::Check_Box &&
                        !Trim(grid.Text(row, c)).empty());
    if (!May_Paste(copied, static_cast<std::size_t>(grid.Col_Count() - 1), used, ctx))
        return false;
    // Index c - 1 stays within the clipboard because May_Paste has matched its size to Col_Count -
    // 1.
    for (int c = 1; c < grid.Col_Count(); ++c)
        grid.Set_Text(row, c, ctx.clipboard.Copy_Row_Values[static_cast<std::size_t>(c - 1)]);
    return true;
}

void Del_Row_ASG(int row, Grid_Table& grid, bool tick_first_col) {
    const int last = grid.Row_Count() - 1;
    for (int r = row; r < last; ++r)
        Move_Cells(grid, r + 1, r);
    Clear_String_Row(grid, last, tick_first_col);
}

void Ins_Row_ASG(int row, Grid_Table& grid, bool tick_first_col) {
    for (int r = grid.Row_Count() - 2; r >= row; --r)
        Move_Cells(grid, r, r + 1);
    Clear_String_Row(grid, row, tick_first_col);
}

void Copy_Row_ASG(const Grid_Table& grid, int row, Row_Clipboard& clipboard) {
    clipboard.Copy_Row_Values.clear();
    clipboard.Copy_Row_Is_Check.clear();
    for (int c = 1; c < grid.All_Col_Count(); ++c) {
        const bool check = grid.Has_Check(row, c);
        clipboard.Copy_Row_Is_Check.push_back(check);
        // A check box is stored as "Y" or "N" with its flag set, so Paste_Row_ASG can tell it from
        // a text that reads "Y".
        clipboard.Copy_Row_Values.push_back(check ? (grid.Checked(row, c) ? "Y" : "N")
                                                  : grid.Text(row, c));
    }
}

bool Paste_Row_ASG(Grid_Table& grid, int row, bool copied, const Paste_Context& ctx) {
    bool used = false;
    // Unlike in the column grid, the text is not trimmed here, so a cell holding only blanks
    // counts as used.
    for (int c = 1; c < grid.All_Col_Count(); ++c)
        used = used || (!grid.Has_Check(row, c) && !grid.Text(row, c).empty());
    if (!May_Paste(copied, static_cast<std::size_t>(grid.All_Col_Count() - 1), used, ctx))
        return false;
    const Row_Clipboard& clip = ctx.clipboard;
    for (int c = 1; c < grid.All_Col_Count(); ++c) {
        const auto i = static_cast<std::size_t>(c - 1);
        // A column grid copy leaves the flags of an older string grid copy,
        // possibly fewer of them: a missing flag means text.
        if (i < clip.Copy_Row_Is_Check.size() && clip.Copy_Row_Is_Check[i])
            grid.Set_Checked(row, c, clip.Copy_Row_Values[i] == "Y");
        else
            grid.Set_Text(row, c, clip.Copy_Row_Values[i]);
    }
    return true;
}

void Jump_Next_Field(Grid_Table& grid, int& key, bool enable_jump_field) {
    if (!enable_jump_field || key != Key_Enter)
        return;
    const int row = grid.Current_Row();
    const int col = grid.Current_Col();
    // With row 0 or column 0 current, the position stays, yet the key is still consumed below.
    if (row > 0 && col > 0) {
        // Example with Col_Count 4 and Row_Count 10: from (4, 2) Enter goes to (4, 3), and from
        // (9, 3) it goes to (1, 1).
        if (col < grid.Col_Count() - 1)
            grid.Set_Current(row, col + 1);
        else
            grid.Set_Current(row < grid.Row_Count() - 1 ? row + 1 : 1, 1);
    }
    key = 0;
}

} // namespace vantorel
