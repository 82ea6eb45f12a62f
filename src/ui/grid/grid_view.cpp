/*
 * Shows one Grid_Table in a QTableView through its own Grid_Model and Grid_Delegate, and keeps the
 * table's current cell and column widths in step with the view. Widths are stored unscaled in the
 * table, scaled when applied and unscaled when the user resizes. Enter can jump to the next field
 * through the table's routine, and Tab leaves the grid at either end. Cells claimed through
 * double_click_owner_ pass their double clicks to the window and open their editor only after a
 * delay. The corner button is repainted as the row-number column's header.
 */
#include "ui/grid/grid_view.h"

#include "text/row_routines.h"
#include "ui/look.h"
#include "ui/qt_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QVBoxLayout>
#include <algorithm>

namespace vantorel::ui {

Grid_View::Grid_View(Grid_Table& table, const Workspace& ws, QWidget* parent)
    : QTableView(parent), ws_(ws), model_(new Grid_Model(table, this)),
      delegate_(new Grid_Delegate(this)) {
    setModel(model_);
    setItemDelegate(delegate_);
    // Any typed key opens the editor, as does a double click or a click on the cell that is
    // already current.
    setEditTriggers(DoubleClicked | SelectedClicked | EditKeyPressed | AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font's line height plus 6 pixels and cannot be dragged.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    // A header click selects nothing and leaves the current row alone: the
    // row buttons act on the row the user picked.
    horizontalHeader()->setSectionsClickable(false);
    // The corner above the row numbers is the row-number column's header: it
    // shows that header's text and selects nothing.
    setCornerButtonEnabled(false);
    // The first direct QAbstractButton child is taken as the corner button; eventFilter repaints
    // it through Paint_Corner.
    if (auto* corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);
    owned_click_edit_.setSingleShot(true);
    // Waiting one double-click interval lets a second click cancel the edit, since
    // mouseDoubleClickEvent stops the timer.
    owned_click_edit_.setInterval(QApplication::doubleClickInterval());
    connect(&owned_click_edit_, &QTimer::timeout, this, [this] { edit(currentIndex()); });
    // A double click anywhere on the header row, its section borders
    // included, is the auto-size request, and only that.
    disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int section) { Auto_Size_Col(section + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int section) { Auto_Size_Col(section + 1); });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // The table keeps the unscaled width: 150 pixels at a font scale of 1.5 are stored
                // as 100.
                Table().Column(section + 1).Width = qRound(size / Font_Scale());
            });
    delegate_->Set_Enter_Handler([this](QWidget* editor) {
        // Without jump-field mode Enter is left to the delegate's default commit and close.
        if (!ws_.Enable_Jump_Field)
            return false;
        // The edit is committed and closed before the jump, so its text is in the table the jump
        // routine reads.
        emit delegate_->commitData(editor);
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
        return Jump_Next_Field();
    });
    // A double click in the open editor of a window-owned cell is the
    // window's too.
    delegate_->Set_Double_Click_Handler([this](QWidget* editor) {
        // The editor lies over its cell, so its centre finds the cell's index.
        const QModelIndex index = indexAt(editor->geometry().center());
        if (!Owned_By_Window(index))
            return false;
        emit delegate_->commitData(editor);
        emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
        // The window gets doubleClicked for the cell just as if no editor had been open.
        emit doubleClicked(index);
        return true;
    });
    Apply_Widths();
    // The view starts on the table's stored current cell.
    Show_Table_Current();
}

void Grid_View::Refresh() {
    model_->Refresh();
    // The stored widths are applied again along with the cells.
    Apply_Widths();
}

void Grid_View::Show_Table_Current() {
    const Grid_Table& table = Table();
    // Cell_Index is invalid for row or column 0, and then the view's current cell stays where it
    // was.
    const QModelIndex index = model_->Cell_Index(table.Current_Row(), table.Current_Col());
    if (index.isValid())
        setCurrentIndex(index);
}

void Grid_View::Show_From_Top() {
    clearSelection();
    // NoUpdate moves the current cell to table cell (1, 1) without selecting it; currentChanged
    // then sets the table's current cell too.
    selectionModel()->setCurrentIndex(model_->Cell_Index(1, 1), QItemSelectionModel::NoUpdate);
    scrollToTop();
    horizontalScrollBar()->setValue(0);
}

void Grid_View::Apply_Widths() {
    // Model column col - 1 gets table column col's width; table column 0 is the vertical header.
    for (int col = 1; col < Table().Col_Count(); ++col)
        setColumnWidth(col - 1, Scaled(Table().Column(col).Width));
}

void Grid_View::Auto_Size_Col(int table_col) {
    // Ignored when auto-size is off in the workspace or the column lies outside 1 to Col_Count() -
    // 1.
    if (!ws_.Enable_Auto_Size || table_col < 1 || table_col >= Table().Col_Count())
        return;
    const Grid_Table& table = Table();
    // The header and the cells with the room their texts are drawn in (the
    // cell's own padding), so that no text is cut.
    int width = horizontalHeader()->sectionSizeHint(table_col - 1);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int row = 1; row < table.Row_Count(); ++row) {
        // Check cells and empty cells are skipped, so only texts widen the column beyond the
        // header.
        if (!model_->Is_Check_Cell(row, table_col) && !table.Text(row, table_col).empty())
            width = std::max(
                width, delegate_->sizeHint(option, model_->Cell_Index(row, table_col)).width());
    }
    // Setting the width fires sectionResized, which stores it back into the table.
    setColumnWidth(table_col - 1, width);
}

void Grid_View::updateGeometries() {
    // While hidden, a geometry update is only noted; showEvent runs the pending one.
    if (!isVisible()) {
        geometries_pending_ = true;
        return;
    }
    geometries_pending_ = false;
    QTableView::updateGeometries();
}

void Grid_View::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (geometries_pending_)
        updateGeometries();
}

bool Grid_View::Jump_Next_Field() {
    // The routine sets key to 0 when it took the Enter; the view then follows the table's new
    // current cell, and any other value leaves Enter to the caller.
    int key = Key_Enter;
    vantorel::Jump_Next_Field(Table(), key, ws_.Enable_Jump_Field);
    if (key != 0)
        return false;
    Show_Table_Current();
    return true;
}

void Grid_View::keyPressEvent(QKeyEvent* event) {
    // Enter outside an editor jumps too when the routine takes it; otherwise the view's default
    // key handling runs.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && Jump_Next_Field()) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Tab and Shift+Tab walk the cells and leave the grid at its last and first
// cell, so the keyboard reaches the window's buttons.
bool Grid_View::focusNextPrevChild(bool next) {
    // At either end focus moves to the window's next or previous widget instead of going round
    // inside the grid.
    if (Wraps(next))
        return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

void Grid_View::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    // Tab from inside an editor at the last or first cell closes the editor without moving and
    // takes focus out of the grid.
    if ((next || hint == QAbstractItemDelegate::EditPreviousItem) && Wraps(next)) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        QWidget::focusNextPrevChild(next);
        return;
    }
    QTableView::closeEditor(editor, hint);
}

bool Grid_View::Wraps(bool next) {
    const QModelIndex from = currentIndex();
    if (!from.isValid())
        return false;
    // moveCursor gives the cell Tab would reach. In a 3 by 4 grid, MoveNext from (2, 3) gives (0,
    // 0), which is not after it, so Wraps is true; an invalid result counts the same.
    const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!to.isValid())
        return true;
    const auto before = [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() < b.row() || (a.row() == b.row() && a.column() < b.column());
    };
    return next ? !before(from, to) : !before(to, from);
}

void Grid_View::mousePressEvent(QMouseEvent* event) {
    // A click on a check box toggles it inside the delegate, which keeps the
    // view from moving the current cell: move it first.
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only for a checkable cell that is not current: the current cell moves before the delegate
    // consumes the click.
    if (event->button() == Qt::LeftButton && index.isValid() && index != currentIndex() &&
        (index.flags() & Qt::ItemIsUserCheckable))
        setCurrentIndex(index);
    QTableView::mousePressEvent(event);
}

void Grid_View::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click cancels a delayed edit of a window-owned cell.
    owned_click_edit_.stop();
    QTableView::mouseDoubleClickEvent(event);
}

void Grid_View::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Each current-cell change is copied to the table, which the row buttons and the jump routine
    // read.
    if (current.isValid())
        Table().Set_Current(Grid_Model::Table_Row(current), Grid_Model::Table_Col(current));
}

bool Grid_View::Owned_By_Window(const QModelIndex& index) const {
    // Without an owner callback no cell is owned.
    return double_click_owner_ && index.isValid() &&
           double_click_owner_(Grid_Model::Table_Row(index), Grid_Model::Table_Col(index));
}

bool Grid_View::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (Owned_By_Window(index)) {
        // A double click on an owned cell opens no editor; it reaches the window as doubleClicked.
        if (trigger == DoubleClicked)
            return false;
        // A click on the already-current owned cell starts the edit only after the double-click
        // interval, so a double click can still go to the window.
        if (trigger == SelectedClicked && (editTriggers() & SelectedClicked)) {
            owned_click_edit_.start();
            return true;
        }
    }
    return QTableView::edit(index, trigger, event);
}

bool Grid_View::eventFilter(QObject* watched, QEvent* event) {
    // Only paint events of the corner button are taken over; all other events go on as usual.
    if (event->type() == QEvent::Paint && watched->parent() == this &&
        qobject_cast<QAbstractButton*>(watched) != nullptr) {
        Paint_Corner(*static_cast<QWidget*>(watched));
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

void Grid_View::Paint_Corner(QWidget& corner) const {
    QStyleOptionHeader option;
    option.initFrom(&corner);
    option.rect = corner.rect();
    option.state |= QStyle::State_Enabled; // a caption, not a disabled button
    // The active colours keep the caption looking the same whether or not the window has focus.
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.orientation = Qt::Horizontal;
    option.textAlignment = Qt::AlignCenter;
    // The caption is table cell (0, 0), the text above the row numbers.
    option.text = To_Q(model_->Table().Text(0, 0));
    QPainter painter(&corner);
    corner.style()->drawControl(QStyle::CE_Header, &option, &painter, &corner);
}

// Wraps grid in a margin-free page named name; the layout makes the page the grid's parent, and
// the caller owns the page.
QWidget* Grid_Page(const char* name, Grid_View* grid) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    return page;
}

} // namespace vantorel::ui
