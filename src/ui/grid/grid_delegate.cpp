/*
 * Draws and edits the cells of a Grid_Model view. Check-box cells are painted centred and toggled
 * here without any editor; list columns get a QComboBox; every other editable cell falls back to
 * QStyledItemDelegate. A combo box pushes each pick to the model at once. The view installs this
 * delegate as event filter on each editor it opens, and createEditor adds the typing field of an
 * editable list, so Enter and double clicks reach the handlers the view has set before the default
 * editor handling.
 */
#include "ui/grid/grid_delegate.h"

#include "ui/grid/grid_model.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace vantorel::ui {

namespace {

// Grid_Model answers CheckStateRole only for its check cells, so a valid value marks one.
bool Is_Check_Cell(const QModelIndex& index) {
    return index.data(Qt::CheckStateRole).isValid();
}

const QStyle& Style_Of(const QStyleOptionViewItem& option) {
    return option.widget != nullptr ? *option.widget->style() : *QApplication::style();
}

// The check box's place: the middle of the cell.
QRect Check_Rect(const QStyleOptionViewItem& option) {
    const QStyle& style = Style_Of(option);
    const QSize size(style.pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                     style.pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    // Shared by paint and editorEvent, so the area that toggles is exactly the box that is drawn.
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
}

} // namespace

Grid_Delegate::Grid_Delegate(QObject* parent) : QStyledItemDelegate(parent) {}

void Grid_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    if (!Is_Check_Cell(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const bool ticked = cell.checkState == Qt::Checked;
    // The item's own indicator is switched off so that only the centred box below is drawn; the
    // tick state was read before that.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    const QStyle& style = Style_Of(cell);
    style.drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    QStyleOptionViewItem check = cell;
    check.rect = Check_Rect(cell);
    // The box never draws a focus frame of its own; State_On or State_Off carries the tick.
    check.state =
        (check.state & ~QStyle::State_HasFocus) | (ticked ? QStyle::State_On : QStyle::State_Off);
    style.drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, cell.widget);
}

bool Grid_Delegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Cells that are not checkable or are disabled get the default handling. Grid_Model gives
    // read-only check cells no ItemIsUserCheckable, so they never toggle.
    if (!Is_Check_Cell(index) || !(index.flags() & Qt::ItemIsUserCheckable) ||
        !(index.flags() & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // A click with another button, or outside the drawn box, is not consumed and goes on to
        // the view.
        if (mouse->button() != Qt::LeftButton ||
            !Check_Rect(option).contains(mouse->position().toPoint()))
            return false;
        // The release toggles; the press and a double click only stay here.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        // Space or Select toggles the check cell from the keyboard.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // Toggles against the model's current state; the model's setData decides whether the write
    // happens.
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

QWidget* Grid_Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    // Models other than Grid_Model get the default editor.
    const auto* model = qobject_cast<const Grid_Model*>(index.model());
    if (model == nullptr)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const int row = Grid_Model::Table_Row(index);
    const int col = Grid_Model::Table_Col(index);
    const Grid_Table& table = model->Table();
    // nullptr opens no editor: read-only cells, and check cells, which toggle in editorEvent.
    if (!table.Is_Editable(row, col) || model->Is_Check_Cell(row, col))
        return nullptr;
    const Cell_Editor kind = table.Column(col).Editor;
    if (kind != Cell_Editor::List && kind != Cell_Editor::Editable_List)
        return QStyledItemDelegate::createEditor(parent, option, index);

    auto* combo = new QComboBox(parent);
    combo->setEditable(kind == Cell_Editor::Editable_List);
    // A source set by the view may give different items for each row; otherwise the column's fixed
    // list is used.
    const std::vector<std::string> items =
        items_source_ ? items_source_(row, col) : table.Column(col).Items;
    for (const std::string& item : items)
        combo->addItem(To_Q(item));
    // A pick is a change of the cell at once, as the windows react to it.
    auto* self = const_cast<Grid_Delegate*>(this);
    // A double click in the typing field is one in the editor.
    if (combo->isEditable())
        combo->lineEdit()->installEventFilter(self);
    // commitData makes the view call setModelData while the combo box stays open for further
    // picks.
    connect(combo, &QComboBox::activated, self, [self, combo] { emit self->commitData(combo); });
    return combo;
}

void Grid_Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    // An editable list shows the cell's text even when it is not among the items; a fixed list
    // selects the matching item, or none when findText gives -1.
    if (combo->isEditable())
        combo->setCurrentText(text);
    else
        combo->setCurrentIndex(combo->findText(text));
}

void Grid_Delegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                 const QModelIndex& index) const {
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (combo == nullptr) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // A drop-down list without a pick leaves the cell as it was.
    if (!combo->isEditable() && combo->currentIndex() < 0)
        return;
    // Only a changed text is written, so reopening and leaving a cell sends no change signals.
    if (combo->currentText() != index.data(Qt::EditRole).toString())
        model->setData(index, combo->currentText(), Qt::EditRole);
}

bool Grid_Delegate::eventFilter(QObject* object, QEvent* event) {
    // The typing field of a list editor: only its double click is ours.
    auto* list = qobject_cast<QComboBox*>(object->parent());
    if (event->type() == QEvent::MouseButtonDblClick && double_click_handler_) {
        // For the typing field the handler gets the whole combo box, the editor the view knows.
        auto* editor = list != nullptr ? list : qobject_cast<QWidget*>(object);
        if (editor != nullptr && double_click_handler_(editor))
            return true;
    }
    // The typing field's other events go on unfiltered; the combo box itself, as the editor, still
    // passes through the checks below.
    if (list != nullptr && object == list->lineEdit())
        return false;
    // When the view's Enter handler takes the key it stops here; otherwise the base filter commits
    // and closes on Enter as usual.
    if (event->type() == QEvent::KeyPress && enter_handler_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* editor = qobject_cast<QWidget*>(object);
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor != nullptr &&
            enter_handler_(editor))
            return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace vantorel::ui
