#pragma once

#include "text/grid_table.h"
#include "ui/step_window.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace vantorel::ui {

class Grid_View;

// The larger editing field for a topic or template cell of the MQTT tables,
// with a legend of keywords below it. The caller sets TopicTemplate and the
// text, shows the window and on OK takes the text back.
class TFTopicTemplate : public Step_Window {
    Q_OBJECT
public:
    explicit TFTopicTemplate(App_Context& ctx, QWidget* parent = nullptr);
    ~TFTopicTemplate() override;

    void Set_Lang() override;

    int TopicTemplate = 0; // 1: a template is edited, 0: a topic
    QPlainTextEdit* RE_TopicTemplate;

protected:
    void Form_Show() override;

private:
    void Laod_Keywords();

    Grid_Table keywords_;
    Grid_View* ASG_Keywords;
    QLabel* L_List_Keywords;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace vantorel::ui
