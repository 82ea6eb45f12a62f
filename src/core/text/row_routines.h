#pragma once

#include "text/grid_table.h"
#include "text/prompt.h"
#include "text/ui_texts.h"

#include <string>
#include <vector>

namespace vantorel {

// The one copied row shared by every table window of the run.
struct Row_Clipboard {
    // One text per copied data column, in column order.
    std::vector<std::string> Copy_Row_Values;
    // Per data column of the last row copied from a string grid: whether the
    // cell carried a check box (its value is then "Y" or "N").
    std::vector<bool> Copy_Row_Is_Check;
};

// What a paste needs besides the grid: the clipboard, and the texts and boxes
// of its refusals.
struct Paste_Context {
    const Row_Clipboard& clipboard;
    const UI_Texts_Table& texts;
    Prompt& prompt;
};

// Column grid. Delete, copy and paste work on the visible data columns only;
// insert moves the hidden columns too.
void Del_Row_ACG(int row, Grid_Table& grid);
void Ins_Row_ACG(int row, Grid_Table& grid, bool first_col_y);
void Copy_Row_ACG(const Grid_Table& grid, int row, Row_Clipboard& clipboard);
// copied tells whether a row has been copied from this table. True when the
// row was written, false when refused or declined.
bool Paste_Row_ACG(Grid_Table& grid, int row, bool copied, const Paste_Context& ctx);

// String grid with check boxes. Every routine works on all data columns,
// hidden ones included.
void Del_Row_ASG(int row, Grid_Table& grid, bool tick_first_col);
void Ins_Row_ASG(int row, Grid_Table& grid, bool tick_first_col);
void Copy_Row_ASG(const Grid_Table& grid, int row, Row_Clipboard& clipboard);
bool Paste_Row_ASG(Grid_Table& grid, int row, bool copied, const Paste_Context& ctx);

inline constexpr int Key_Enter = 13;

// Enter moves the current cell to the next visible column, wrapping to column
// 1 of the next row and from the last row to row 1, and is consumed (key
// becomes 0). Without the option, or for another key, nothing changes.
void Jump_Next_Field(Grid_Table& grid, int& key, bool enable_jump_field);

} // namespace vantorel
