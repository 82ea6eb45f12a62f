#pragma once

#include "mqtt/mqtt_topics.h"
#include "ui/grid/table_window.h"
#include "ui/step_window.h"

class QTabWidget;

namespace vantorel::ui {

class Grid_View;
class TFTopicTemplate;

// The MQTT publish and subscribe topic tables, loaded from the topic file at
// every showing and saved after the checks pass.
class TFMQTT_Set_Topic : public Step_Window {
    Q_OBJECT
public:
    explicit TFMQTT_Set_Topic(App_Context& ctx, QWidget* parent = nullptr);
    ~TFMQTT_Set_Topic() override;

    void Set_Lang() override;

    // The template editor is created after this window; a double click on a
    // Template cell opens it once it is set.
    void Set_Template_Editor(TFTopicTemplate& editor) { template_editor_ = &editor; }

    TMQTT_Topics& Topics() { return topics_; }

protected:
    void Form_Show() override;

private:
    bool Publish_Shown() const;
    Grid_View& Active_Grid();
    int Template_Col(const Grid_View& grid) const;
    void ACG_MQTT_DblClickCell(Grid_View& grid, const QModelIndex& index);
    void Show_Form_Topic(Grid_View& grid, int row, int col, bool is_template);
    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();

    TMQTT_Topics topics_;
    TFTopicTemplate* template_editor_ = nullptr;
    QTabWidget* PageControl1;
    Grid_View* ACG_Pub;
    Grid_View* ACG_Sub;
    Table_Buttons buttons_;
    bool Do_Copy_Pub = false;
    bool Do_Copy_Sub = false;
};

} // namespace vantorel::ui
