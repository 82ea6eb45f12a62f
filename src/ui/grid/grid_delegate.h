#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <vector>

namespace vantorel::ui {

// Cell editors by the column's editor kind: a line edit for free text, a
// combo box over the column's items for the list kinds (typing allowed only
// in the editable list). Check-box and read-only cells get no editor.
class Grid_Delegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The items of a list cell (table coordinates); by default the column's.
    using Items_Source = std::function<std::vector<std::string>(int table_row, int table_col)>;
    // Called with an open editor on Enter, or on a double click in it; true
    // when it consumed the key or click.
    using Editor_Handler = std::function<bool(QWidget* editor)>;

    explicit Grid_Delegate(QObject* parent = nullptr);

    void Set_Items_Source(Items_Source source) { items_source_ = std::move(source); }
    void Set_Enter_Handler(Editor_Handler handler) { enter_handler_ = std::move(handler); }
    void Set_Double_Click_Handler(Editor_Handler handler) {
        double_click_handler_ = std::move(handler);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    // Check boxes stand in the middle of their cell.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    Items_Source items_source_;
    Editor_Handler enter_handler_;
    Editor_Handler double_click_handler_;
};

} // namespace vantorel::ui
