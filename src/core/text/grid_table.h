#pragma once

#include <string>
#include <vector>

namespace vantorel {

// The plain table behind every grid window. Row 0 is the header row and
// column 0 the row-number column, as on screen; data rows are 1..Row_Count-1.
// Hidden columns follow the visible ones: their values belong to the rows but
// are not shown.
enum class Grid_Kind {
    Column_Grid, // every cell holds a text; a check-box column keeps "Y"/"N" as text
    String_Grid  // a cell may carry a check box with a ticked state and no text
};

enum class Cell_Editor {
    Normal,        // free text
    List,          // drop-down list: only its items
    Editable_List, // drop-down list whose text may also be typed
    Check_Box,     // a column grid's data check box: the cell text is "Y" or "N"
    Read_Only      // never edited
};

struct Grid_Column {
    std::string Header;
    std::string Hint;
    Cell_Editor Editor = Cell_Editor::Normal;
    std::vector<std::string> Items; // for the list editors
    int Width = 64;                 // pixels
};

struct Grid_Cell {
    std::string Text;
    bool Has_Check = false;
    bool Checked = false;
    bool Read_Only = false;
};

class Grid_Table {
public:
    // columns holds the visible columns, column 0 included, then the hidden ones.
    Grid_Table(Grid_Kind kind, int row_count, std::vector<Grid_Column> columns,
               int hidden_count = 0);

    Grid_Kind Kind() const { return kind_; }
    int Row_Count() const { return row_count_; }
    // Visible columns, column 0 included.
    int Col_Count() const { return static_cast<int>(columns_.size()) - hidden_count_; }
    int Hidden_Count() const { return hidden_count_; }
    // Every column, hidden ones included.
    int All_Col_Count() const { return static_cast<int>(columns_.size()); }

    Grid_Column& Column(int col) { return columns_.at(static_cast<std::size_t>(col)); }
    const Grid_Column& Column(int col) const { return columns_.at(static_cast<std::size_t>(col)); }

    Grid_Cell& Cell(int row, int col);
    const Grid_Cell& Cell(int row, int col) const;

    const std::string& Text(int row, int col) const { return Cell(row, col).Text; }
    void Set_Text(int row, int col, std::string text);
    bool Has_Check(int row, int col) const { return Cell(row, col).Has_Check; }
    bool Checked(int row, int col) const { return Cell(row, col).Checked; }
    void Set_Checked(int row, int col, bool checked);
    // Gives the cell a check box (string grid).
    void Add_Check(int row, int col, bool checked);

    // A data row of empty cells: the cells of columns 1.., for Reset_Rows.
    std::vector<Grid_Cell> Blank_Row() const;
    // Every data row holds the given cells of columns 1.. afterwards; row 0
    // and column 0 stay. A row keeps no cells of its own until one of its
    // cells changes, so a table of a thousand unused rows stays small.
    void Reset_Rows(std::vector<Grid_Cell> row);

    // Whether the user may edit the cell: not row 0 or column 0, not a
    // read-only column and not a read-only cell.
    bool Is_Editable(int row, int col) const;

    int Current_Row() const { return current_row_; }
    int Current_Col() const { return current_col_; }
    void Set_Current(int row, int col);

    // Writes the row numbers 1..Row_Count-1 into column 0 and the headers into row 0.
    void Number_Rows();

private:
    Grid_Kind kind_;
    int row_count_;
    int hidden_count_;
    // Whether the row still reads its cells from shared_row_.
    bool Is_Shared_Row(int row) const { return rows_[static_cast<std::size_t>(row)].empty(); }

    std::vector<Grid_Column> columns_;
    std::vector<Grid_Cell> first_col_;         // column 0 of every row
    std::vector<Grid_Cell> shared_row_;        // columns 1.. of the rows without their own
    std::vector<std::vector<Grid_Cell>> rows_; // columns 1.. of each row, empty when shared
    int current_row_ = 1;
    int current_col_ = 1;
};

} // namespace vantorel
