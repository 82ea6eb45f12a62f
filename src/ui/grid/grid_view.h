#pragma once

#include "app/workspace.h"
#include "text/grid_table.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_model.h"

#include <QTableView>
#include <QTimer>
#include <functional>

namespace vantorel::ui {

// The table view of every grid window: one model over the window's
// Grid_Table, the cell delegate, the table's column widths and header hints,
// and the two table options of the workspace (Enter moves to the next cell,
// a double click on a column header fits the column to its texts).
class Grid_View : public QTableView {
    Q_OBJECT
public:
    Grid_View(Grid_Table& table, const Workspace& ws, QWidget* parent = nullptr);

    using QTableView::edit;

    Grid_Table& Table() { return model_->Table(); }
    Grid_Model& Model() { return *model_; }
    Grid_Delegate& Delegate() { return *delegate_; }

    // Shows the table again after it changed behind the view (row routine,
    // load, language change): cells, headers and column widths.
    void Refresh();
    // Makes the table's current cell the view's current cell.
    void Show_Table_Current();
    // A fresh look for a new showing: scrolled to the top, the current cell
    // in the first row and first editable column, nothing selected.
    void Show_From_Top();

    // Fits a visible column (table index) to its widest text, header
    // included, without margin; only with the auto-size option on.
    void Auto_Size_Col(int table_col);

    // Cells (table coordinates) whose double click the window handles itself:
    // the view opens no cell editor there.
    void Set_Double_Click_Owner(std::function<bool(int table_row, int table_col)> owner) {
        double_click_owner_ = std::move(owner);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void updateGeometries() override;

private:
    // Enter with the jump option on: moves the current cell; true when the
    // key is consumed.
    bool Jump_Next_Field();
    // Whether Tab (next) or Shift+Tab from the current cell would wrap
    // around the grid instead of moving on.
    bool Wraps(bool next);
    void Apply_Widths();
    bool Owned_By_Window(const QModelIndex& index) const;
    void Paint_Corner(QWidget& corner) const;

    const Workspace& ws_;
    Grid_Model* model_;
    Grid_Delegate* delegate_;
    std::function<bool(int, int)> double_click_owner_;
    // A click on the current cell of a window-owned cell opens its editor only
    // once no double click followed (the view's own delay cannot be stopped
    // from here, and would open the editor behind the window's dialog).
    QTimer owned_click_edit_;
    // Header and scroll bar geometry waits for the first showing: laying out
    // the row header measures a hundred row numbers twice under the style
    // sheet, on every column or row change of a view nobody sees yet.
    bool geometries_pending_ = false;
};

// A tab page, named name, that holds only the grid.
QWidget* Grid_Page(const char* name, Grid_View* grid);

} // namespace vantorel::ui
