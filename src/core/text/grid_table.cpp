#include "text/grid_table.h"

#include <stdexcept>

namespace vantorel {

Grid_Table::Grid_Table(Grid_Kind kind, int row_count, std::vector<Grid_Column> columns,
                       int hidden_count)
    : kind_(kind), row_count_(row_count), hidden_count_(hidden_count),
      columns_(std::move(columns)) {
    if (row_count_ < 2 || hidden_count_ < 0 || Col_Count() < 2)
        throw std::invalid_argument("a grid needs a header row, a data row and a data column");
    cells_.resize(static_cast<std::size_t>(row_count_) * columns_.size());
    Number_Rows();
}

Grid_Cell& Grid_Table::Cell(int row, int col) {
    if (row < 0 || row >= row_count_ || col < 0 || col >= All_Col_Count())
        throw std::out_of_range("grid cell outside the table");
    return cells_[static_cast<std::size_t>(row) * columns_.size() + static_cast<std::size_t>(col)];
}

const Grid_Cell& Grid_Table::Cell(int row, int col) const {
    return const_cast<Grid_Table*>(this)->Cell(row, col);
}

void Grid_Table::Add_Check(int row, int col, bool checked) {
    Grid_Cell& cell = Cell(row, col);
    cell.Has_Check = true;
    cell.Checked = checked;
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
    for (int c = 0; c < All_Col_Count(); ++c)
        Cell(0, c).Text = Column(c).Header;
    for (int r = 1; r < row_count_; ++r)
        Cell(r, 0).Text = std::to_string(r);
}

} // namespace vantorel
