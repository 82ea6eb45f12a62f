/*
 * Edits the MQTT publish and subscribe topic tables, each a Grid_View over topics_ on its own tab.
 * Form_Show reloads both from the topic file and clears the copy flags, and OK saves only after
 * Controllo_dati accepts. A double click on a grid's Template column opens the template editor,
 * once Set_Template_Editor has supplied it, and an accepted edit is written back to the cell. The
 * row buttons act on the grid of the shown tab, and no row change triggers a recompute here.
 */
#include "ui/TFMQTT_Set_Topic.h"

#include "mqtt/mqtt_topic_check.h"
#include "mqtt/mqtt_topic_file.h"
#include "ui/TFTopicTemplate.h"
#include "ui/dialog_service.h"
#include "ui/grid/grid_rows.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

constexpr int Page_Publish = 0;
constexpr int Page_Subscribe = 1;

} // namespace

// topics_ is declared before the views, so its Pub and Sub grids exist when the views are built on
// them.
TFMQTT_Set_Topic::TFMQTT_Set_Topic(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFMQTT_Set_Topic", parent), topics_(Make_MQTT_Topics(ctx.texts)),
      PageControl1(new QTabWidget(Body())), ACG_Pub(new Grid_View(topics_.Pub.Grid(), ctx.ws)),
      ACG_Sub(new Grid_View(topics_.Sub.Grid(), ctx.ws)) {
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ACG_Pub->setObjectName(QStringLiteral("ACG_Pub"));
    ACG_Sub->setObjectName(QStringLiteral("ACG_Sub"));
    PageControl1->addTab(Grid_Page("TS_MQTT_Publish", ACG_Pub), QString());
    PageControl1->addTab(Grid_Page("TS_MQTT_Subscribe", ACG_Sub), QString());
    // The subscribe table is filled only from a file: its tab stays hidden.
    PageControl1->setTabVisible(Page_Subscribe, false);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
    // Each lambda captures its own grid, so one handler serves both tables. The owner predicate
    // marks the same Template column that ACG_MQTT_DblClickCell checks.
    for (Grid_View* grid : {ACG_Pub, ACG_Sub}) {
        connect(grid, &QAbstractItemView::doubleClicked, this,
                [this, grid](const QModelIndex& index) { ACG_MQTT_DblClickCell(*grid, index); });
        grid->Set_Double_Click_Owner(
            [this, grid](int, int col) { return col == Template_Col(*grid); });
    }

    buttons_ = Table_Buttons::Create([this](const char* name) { return Add_Button(name); });
    connect(buttons_.Btn_DelRow, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_DelRowClick);
    connect(buttons_.Btn_InsRow, &QPushButton::clicked, this,
            [this] { Insert_Current_Row(Active_Grid(), false); });
    connect(buttons_.Btn_CopyRow, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_CopyRowClick);
    connect(buttons_.Btn_PasteRow, &QPushButton::clicked, this,
            &TFMQTT_Set_Topic::Btn_PasteRowClick);
    connect(buttons_.Btn_OK, &QPushButton::clicked, this, &TFMQTT_Set_Topic::Btn_OKClick);
    connect(buttons_.Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Client_Size(1200, 420, Border::Resizable);
    Set_Lang();
}

// The views read the table while the window closes, and the table goes
// before the base class closes the window.
TFMQTT_Set_Topic::~TFMQTT_Set_Topic() {
    delete ACG_Pub;
    delete ACG_Sub;
}

void TFMQTT_Set_Topic::Set_Lang() {
    setWindowTitle(Ctx.Text(1300));
    L_SW_Desc->setText(Ctx.Text(1301));
    buttons_.Set_Lang(Ctx, 1302, true);
    PageControl1->setTabText(Page_Publish, Ctx.Text(1333));
    PageControl1->setTabText(Page_Subscribe, Ctx.Text(1334));
    Set_MQTT_Texts(topics_, Ctx.texts);
    ACG_Pub->Refresh();
    ACG_Sub->Refresh();
}

void TFMQTT_Set_Topic::Form_Show() {
    PageControl1->setCurrentIndex(Page_Publish);
    Load_On_Show(*this, Ctx, [this] { Load_MQTT_Topics(Ctx.ws.File_MQTT_Topic, topics_); });
    ACG_Pub->Refresh();
    ACG_Sub->Refresh();
    // Copies made in an earlier showing no longer count for pasting.
    Do_Copy_Pub = false;
    Do_Copy_Sub = false;
}

bool TFMQTT_Set_Topic::Publish_Shown() const {
    return PageControl1->currentIndex() == Page_Publish;
}

Grid_View& TFMQTT_Set_Topic::Active_Grid() {
    return Publish_Shown() ? *ACG_Pub : *ACG_Sub;
}

void TFMQTT_Set_Topic::ACG_MQTT_DblClickCell(Grid_View& grid, const QModelIndex& index) {
    // The view's index is mapped to a table row and column before the column test.
    const int row = Grid_Model::Table_Row(index);
    const int col = Grid_Model::Table_Col(index);
    if (col == Template_Col(grid))
        Show_Form_Topic(grid, row, col, true);
}

// The grid is told apart by address, and each table looks up its own Template column.
int TFMQTT_Set_Topic::Template_Col(const Grid_View& grid) const {
    return &grid == ACG_Pub ? topics_.Pub.Grid_Col(Pub_Template)
                            : topics_.Sub.Grid_Col(Sub_Template);
}

// With no editor set, the double click does nothing. The editor is cleared and loaded with the
// cell's text; only an accepted edit is written back and redrawn, so cancelling keeps the cell.
void TFMQTT_Set_Topic::Show_Form_Topic(Grid_View& grid, int row, int col, bool is_template) {
    if (template_editor_ == nullptr)
        return;
    // TopicTemplate is 1 for a template cell and 0 otherwise; the double-click path always passes
    // true.
    template_editor_->TopicTemplate = is_template ? 1 : 0;
    template_editor_->RE_TopicTemplate->clear();
    template_editor_->RE_TopicTemplate->setPlainText(To_Q(grid.Table().Text(row, col)));
    if (template_editor_->exec() != QDialog::Accepted)
        return;
    grid.Table().Set_Text(row, col, From_Q(template_editor_->RE_TopicTemplate->toPlainText()));
    grid.Refresh();
}

void TFMQTT_Set_Topic::Btn_OKClick() {
    if (!Controllo_dati(topics_, Ctx.texts, Ctx.dialogs))
        return;
    if (File_Step(Ctx, [this] { Save_MQTT_Topics(Ctx.ws.File_MQTT_Topic, topics_); }))
        accept();
}

void TFMQTT_Set_Topic::Btn_DelRowClick() {
    Grid_View& grid = Active_Grid();
    const int row = grid.Table().Current_Row();
    // The question is text 1323 followed by the row number; for example, row 4 appends "4".
    Delete_Current_Row(grid, Ctx, Ctx.texts[1323] + std::to_string(row), false);
}

void TFMQTT_Set_Topic::Btn_CopyRowClick() {
    Copy_Current_Row(Active_Grid(), Ctx);
    Do_Copy_Pub = Publish_Shown();
    // After a copy exactly one flag is true, naming the table the row came from. Btn_PasteRowClick
    // hands the shown table's flag to Paste_Current_Row.
    Do_Copy_Sub = !Do_Copy_Pub;
}

void TFMQTT_Set_Topic::Btn_PasteRowClick() {
    Paste_Current_Row(Active_Grid(), Ctx, Publish_Shown() ? Do_Copy_Pub : Do_Copy_Sub);
}

} // namespace vantorel::ui
