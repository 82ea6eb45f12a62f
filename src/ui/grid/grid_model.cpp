/*
 * Presents a Grid_Table to Qt views, shifting every index by one so that the table's row 0 and
 * column 0 serve as headers. Reads and writes go straight to the referenced table. A check cell
 * stores a flag in a string grid and the text "Y" or "N" in a column grid. Row marks take over
 * colours and tooltips for their table rows, and column colours fill the background elsewhere. A
 * write from a view emits Cell_Changed in table coordinates.
 */
#include "ui/grid/grid_model.h"

#include <utility>

namespace vantorel::ui {

namespace {

QString To_Q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

Grid_Model::Grid_Model(Grid_Table& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

int Grid_Model::rowCount(const QModelIndex& parent) const {
    // A table of 5 rows, header row included, gives 4 model rows; child indexes have none, as the
    // model is flat.
    return parent.isValid() ? 0 : table_.Row_Count() - 1;
}

int Grid_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.Col_Count() - 1;
}

QModelIndex Grid_Model::Cell_Index(int table_row, int table_col) const {
    // Table cell (1, 1) is model cell (0, 0); row 0 or column 0 maps to an invalid index.
    return index(table_row - 1, table_col - 1);
}

bool Grid_Model::Is_Check_Cell(int table_row, int table_col) const {
    // A string grid decides per cell, a column grid per column, by the column's editor kind.
    if (table_.Kind() == Grid_Kind::String_Grid)
        return table_.Has_Check(table_row, table_col);
    return table_.Column(table_col).Editor == Cell_Editor::Check_Box;
}

QVariant Grid_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = Table_Row(index);
    const int col = Table_Col(index);
    // table_ is a non-const reference even in this const method, so as_const is needed to reach
    // the const Cell overload.
    const Grid_Cell& cell = std::as_const(table_).Cell(row, col);
    const bool check = Is_Check_Cell(row, col);
    // A marked row's colours and tip win over everything else for those three roles, column
    // colours included; all other roles fall through.
    if (const auto mark = marks_.find(row); mark != marks_.end()) {
        if (role == Qt::BackgroundRole)
            return mark->second.background;
        if (role == Qt::ForegroundRole)
            return mark->second.text;
        if (role == Qt::ToolTipRole)
            return mark->second.tip;
    }
    switch (role) {
    case Qt::DisplayRole:
        // Check cells show no text beside their box; EditRole still gives the raw text.
        return check ? QVariant() : QVariant(To_Q(cell.Text));
    case Qt::EditRole:
        return To_Q(cell.Text);
    case Qt::CheckStateRole:
        if (!check)
            return {};
        if (table_.Kind() == Grid_Kind::String_Grid)
            return cell.Checked ? Qt::Checked : Qt::Unchecked;
        // In a column grid only the exact text "Y" is ticked; any other text, the empty one
        // included, shows unticked.
        return cell.Text == "Y" ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        // colours_ is indexed by table column, so entry 0 belongs to the row-number column and is
        // never read here; a short vector leaves the later columns uncoloured.
        if (static_cast<std::size_t>(col) < colours_.size() &&
            colours_[static_cast<std::size_t>(col)].isValid())
            return colours_[static_cast<std::size_t>(col)];
        return {};
    default:
        return {};
    }
}

bool Grid_Model::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid())
        return false;
    const int row = Table_Row(index);
    const int col = Table_Col(index);
    // Read-only cells refuse every write, check or text.
    if (!table_.Is_Editable(row, col))
        return false;
    const bool check = Is_Check_Cell(row, col);
    // A check cell takes only CheckStateRole and a text cell only EditRole; any other mix returns
    // false without a signal.
    if (role == Qt::CheckStateRole && check) {
        const bool ticked = value.toInt() == Qt::Checked;
        if (table_.Kind() == Grid_Kind::String_Grid)
            table_.Set_Checked(row, col, ticked);
        else
            table_.Set_Text(row, col, ticked ? "Y" : "N");
    } else if (role == Qt::EditRole && !check) {
        table_.Set_Text(row, col, value.toString().toStdString());
    } else {
        return false;
    }
    // Views repaint the one cell; Cell_Changed then lets the window react in table coordinates.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole});
    emit Cell_Changed(row, col);
    return true;
}

Qt::ItemFlags Grid_Model::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int row = Table_Row(index);
    const int col = Table_Col(index);
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!table_.Is_Editable(row, col))
        return result;
    // Editable check cells are checkable rather than editable, so the delegate toggles them and
    // opens no editor.
    return result | (Is_Check_Cell(row, col) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant Grid_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        // Horizontal section s is table column s + 1; its text comes from table row 0 and the
        // column's hint, when set, is its tooltip.
        if (section < 0 || section >= columnCount())
            return {};
        if (role == Qt::DisplayRole)
            return To_Q(table_.Text(0, section + 1));
        if (role == Qt::ToolTipRole && !table_.Column(section + 1).Hint.empty())
            return To_Q(table_.Column(section + 1).Hint);
        return {};
    }
    if (section < 0 || section >= rowCount() || role != Qt::DisplayRole)
        return {};
    // Row headers show table column 0 and have no tooltip.
    return To_Q(table_.Text(section + 1, 0));
}

void Grid_Model::Refresh() {
    // One range from (0, 0) to the last cell makes the views re-read every cell.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

} // namespace vantorel::ui
