#pragma once

#include "text/grid_table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <map>
#include <vector>

namespace vantorel::ui {

// The one item model over a Grid_Table. The table's header row and row-number
// column become the view's headers, so model cell (r, c) is table cell
// (r + 1, c + 1); hidden columns are not part of the model.
class Grid_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit Grid_Model(Grid_Table& table, QObject* parent = nullptr);

    Grid_Table& Table() { return table_; }
    const Grid_Table& Table() const { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static int Table_Row(const QModelIndex& index) { return index.row() + 1; }
    static int Table_Col(const QModelIndex& index) { return index.column() + 1; }
    QModelIndex Cell_Index(int table_row, int table_col) const;

    // Whether the cell shows a check box: a string-grid cell that carries one,
    // or any cell of a column grid's check-box column.
    bool Is_Check_Cell(int table_row, int table_col) const;

    // Cell background per table column; an invalid colour keeps the view's.
    void Set_Column_Colours(std::vector<QColor> colours) { colours_ = std::move(colours); }

    // A row drawn apart from the column colours, with a tooltip on its cells.
    struct Row_Mark {
        QColor background;
        QColor text;
        QString tip;
    };
    // The marked rows by table row; the views follow at the next Refresh.
    void Set_Row_Marks(std::map<int, Row_Mark> marks) { marks_ = std::move(marks); }

    // Tells the views that any cell or header may have changed in the table
    // (after a row routine, a load or a language change).
    void Refresh();

signals:
    // The user changed a cell through a view (table coordinates).
    void Cell_Changed(int table_row, int table_col);

private:
    Grid_Table& table_;
    std::vector<QColor> colours_;
    std::map<int, Row_Mark> marks_;
};

// A colour given as a VCL colour value (0x00BBGGRR).
inline QColor Vcl_Colour(int value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

} // namespace vantorel::ui
