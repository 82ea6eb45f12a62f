#include "ui/grid/grid_delegate.h"

#include "ui/grid/grid_model.h"
#include "ui/qt_text.h"

#include <QComboBox>
#include <QKeyEvent>

namespace vantorel::ui {

Grid_Delegate::Grid_Delegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* Grid_Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    const auto* model = qobject_cast<const Grid_Model*>(index.model());
    if (model == nullptr)
        return QStyledItemDelegate::createEditor(parent, option, index);
    const int row = Grid_Model::Table_Row(index);
    const int col = Grid_Model::Table_Col(index);
    const Grid_Table& table = model->Table();
    if (!table.Is_Editable(row, col) || model->Is_Check_Cell(row, col))
        return nullptr;
    const Cell_Editor kind = table.Column(col).Editor;
    if (kind != Cell_Editor::List && kind != Cell_Editor::Editable_List)
        return QStyledItemDelegate::createEditor(parent, option, index);

    auto* combo = new QComboBox(parent);
    combo->setEditable(kind == Cell_Editor::Editable_List);
    const std::vector<std::string> items =
        items_source_ ? items_source_(row, col) : table.Column(col).Items;
    for (const std::string& item : items)
        combo->addItem(To_Q(item));
    // A pick is a change of the cell at once, as the windows react to it.
    auto* self = const_cast<Grid_Delegate*>(this);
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
    if (combo->currentText() != index.data(Qt::EditRole).toString())
        model->setData(index, combo->currentText(), Qt::EditRole);
}

bool Grid_Delegate::eventFilter(QObject* object, QEvent* event) {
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
