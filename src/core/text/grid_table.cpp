/*
 * Stores a grid window's cells around a shared default row. Data rows first read shared_row_, and
 * a row gets its own copy the first time its cells are reached through the non-const Cell. Column
 * 0 lives in first_col_, and row 0 holds its own cells from construction, so row numbers and
 * headers never force a copy. Reset_Rows replaces the default row and drops every data row's copy.
 */
#include "text/grid_table.h"

#include <stdexcept>

namespace vantorel {

Grid_Table::Grid_Table(Grid_Kind kind, int row_count, std::vector<Grid_Column> columns,
                       int hidden_count)
    : kind_(kind), row_count_(row_count), hidden_count_(hidden_count),
      columns_(std::move(columns)) {
    // A grid needs at least two rows and two visible columns, because row 0 and column 0 are the
    // header row and the number column.
    if (row_count_ < 2 || hidden_count_ < 0 || Col_Count() < 2)
        throw std::invalid_argument("a grid needs a header row, a data row and a data column");
    first_col_.resize(static_cast<std::size_t>(row_count_));
    shared_row_ = Blank_Row();
    rows_.resize(static_cast<std::size_t>(row_count_));
    rows_[0] = Blank_Row(); // the header row never reads another row's cells
    Number_Rows();
}

Grid_Cell& Grid_Table::Cell(int row, int col) {
    if (row < 0 || row >= row_count_ || col < 0 || col >= All_Col_Count())
        throw std::out_of_range("grid cell outside the table");
    if (col == 0)
        return first_col_[static_cast<std::size_t>(row)];
    std::vector<Grid_Cell>& cells = rows_[static_cast<std::size_t>(row)];
    // Any non-const access gives the row its own cells, even one that only reads.
    if (cells.empty())
        cells = shared_row_;
    return cells[static_cast<std::size_t>(col - 1)];
}

const Grid_Cell& Grid_Table::Cell(int row, int col) const {
    if (row < 0 || row >= row_count_ || col < 0 || col >= All_Col_Count())
        throw std::out_of_range("grid cell outside the table");
    if (col == 0)
        return first_col_[static_cast<std::size_t>(row)];
    const std::vector<Grid_Cell>& cells = rows_[static_cast<std::size_t>(row)];
    return (cells.empty() ? shared_row_ : cells)[static_cast<std::size_t>(col - 1)];
}

void Grid_Table::Set_Text(int row, int col, std::string text) {
    // Writing what a shared row already holds keeps it shared.
    if (col > 0 && Text(row, col) == text && Is_Shared_Row(row))
        return;
    Cell(row, col).Text = std::move(text);
}

void Grid_Table::Set_Checked(int row, int col, bool checked) {
    if (col > 0 && Checked(row, col) == checked && Is_Shared_Row(row))
        return;
    Cell(row, col).Checked = checked;
}

std::vector<Grid_Cell> Grid_Table::Blank_Row() const {
    return std::vector<Grid_Cell>(static_cast<std::size_t>(All_Col_Count() - 1));
}

void Grid_Table::Reset_Rows(std::vector<Grid_Cell> row) {
    // The width counts every column except column 0, hidden ones included.
    if (row.size() != static_cast<std::size_t>(All_Col_Count() - 1))
        throw std::invalid_argument("a row of another width");
    shared_row_ = std::move(row);
    // Starts at 1 so row 0 keeps its header cells.
    for (std::size_t r = 1; r < rows_.size(); ++r)
        rows_[r] = std::vector<Grid_Cell>();
}

void Grid_Table::Add_Check(int row, int col, bool checked) {
    Grid_Cell& cell = Cell(row, col);
    cell.Has_Check = true;
    cell.Checked = checked;
    // The text is cleared because a string-grid check box carries no text.
    cell.Text.clear();
}

bool Grid_Table::Is_Editable(int row, int col) const {
    return row > 0 && col > 0 && Column(col).Editor != Cell_Editor::Read_Only &&
           !Cell(row, col).Read_Only;
}

void Grid_Table::Set_Current(int row, int col) {
    current_row_ = row;
    current_col_ = col;
}

void Grid_Table::Number_Rows() {
    // Covers hidden columns too; writing row 0 and column 0 never copies a shared row.
    for (int c = 0; c < All_Col_Count(); ++c)
        Cell(0, c).Text = Column(c).Header;
    for (int r = 1; r < row_count_; ++r)
        Cell(r, 0).Text = std::to_string(r);
}

} // namespace vantorel
