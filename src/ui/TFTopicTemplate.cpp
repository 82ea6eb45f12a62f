/*
 * Shows a larger plain-text editor for a topic or template, with a keyword legend below it inside
 * a vertical splitter. The legend is a read-only Grid_Table shown through a Grid_View that holds
 * the table and the workspace. Set_Lang re-captions the window and the columns, and Form_Show
 * chooses the topic or the template wording from TopicTemplate. Both refill the keyword rows from
 * Template_Keywords, so the descriptions follow the current language.
 */
#include "ui/TFTopicTemplate.h"

#include "mqtt/publish_rules.h"
#include "ui/grid/grid_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

// Starts at 1 because column 0 is the hidden, empty fixed column of the table.
enum Keyword_Col { Col_Keyword = 1, Col_Description = 2 };

// Column 0 stands for the legend's absent fixed column: the view hides it.
// One row per keyword the converter replaces.
Grid_Table Keyword_Table() {
    // One row more than there are keywords, because Laod_Keywords fills from row 1; for example 5
    // keywords make 6 rows, filled at rows 1 to 5. The widths 0, 200 and 380 keep column 0 out of
    // sight.
    return Grid_Table(Grid_Kind::Column_Grid, static_cast<int>(Template_Keywords.size()) + 1,
                      {{"", "", Cell_Editor::Read_Only, {}, 0},
                       {"Keyword", "", Cell_Editor::Read_Only, {}, 200},
                       {"Description of Keyword", "", Cell_Editor::Read_Only, {}, 380}});
}

} // namespace

// The member order puts keywords_ ahead of ASG_Keywords, so the table exists before the view is
// built on it; moving those declarations would hand the view an unbuilt table.
TFTopicTemplate::TFTopicTemplate(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFTopicTemplate", parent), RE_TopicTemplate(new QPlainTextEdit),
      keywords_(Keyword_Table()), ASG_Keywords(new Grid_View(keywords_, ctx.ws)),
      L_List_Keywords(new QLabel) {
    RE_TopicTemplate->setObjectName(QStringLiteral("RE_TopicTemplate"));
    ASG_Keywords->setObjectName(QStringLiteral("ASG_Keywords"));
    // No row numbers on the left and a fixed header height, so only the two keyword columns show.
    ASG_Keywords->verticalHeader()->hide();
    ASG_Keywords->horizontalHeader()->setFixedHeight(22);
    L_List_Keywords->setObjectName(QStringLiteral("L_List_Keywords"));

    auto* P_Legend = new QWidget;
    P_Legend->setObjectName(QStringLiteral("P_Legend"));
    auto* legend = new QVBoxLayout(P_Legend);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->addWidget(L_List_Keywords);
    legend->addWidget(ASG_Keywords);

    auto* Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(RE_TopicTemplate);
    Splitter1->addWidget(P_Legend);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Splitter1);

    Btn_OK = Add_Button("Btn_OK");
    Btn_Cancel = Add_Button("Btn_Cancel");
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Default_Button(Btn_OK);
    Set_Client_Size(635, 396, Border::Resizable);
    // Called last, because it sets the texts of the buttons and labels made above.
    Set_Lang();
}

// The views read the table while the window closes, and the table goes
// before the base class closes the window.
TFTopicTemplate::~TFTopicTemplate() {
    delete ASG_Keywords;
}

void TFTopicTemplate::Set_Lang() {
    setWindowTitle(Ctx.Text(1400));
    L_SW_Desc->setText(Ctx.Text(1402));
    L_List_Keywords->setText(Ctx.Text(1404));
    // The header captions go straight into the table model, with no QString step, through the raw
    // text table.
    keywords_.Column(Col_Keyword).Header = Ctx.texts[1405];
    keywords_.Column(Col_Description).Header = Ctx.texts[1406];
    keywords_.Number_Rows();
    Btn_OK->setText(Ctx.Text(1407));
    Btn_Cancel->setText(Ctx.Text(1408));
    Laod_Keywords(); // the descriptions are texts of the language
}

void TFTopicTemplate::Form_Show() {
    // Any nonzero value counts as a template: 1 picks texts 1401 and 1403, and 0 picks 1400 and
    // 1402.
    const bool is_template = TopicTemplate != 0;
    setWindowTitle(Ctx.Text(is_template ? 1401 : 1400));
    L_SW_Desc->setText(Ctx.Text(is_template ? 1403 : 1402));
    // Refilled on each show, so a language change made while the window was hidden is still picked
    // up.
    Laod_Keywords();
    RE_TopicTemplate->setFocus();
}

// Writes each keyword with its language's description from row 1 down, in the order of
// Template_Keywords, then asks the view to repaint with the new cells.
void TFTopicTemplate::Laod_Keywords() {
    int row = 1;
    for (const Template_Keyword& k : Template_Keywords) {
        keywords_.Set_Text(row, Col_Keyword, std::string(k.keyword));
        keywords_.Set_Text(row++, Col_Description, Ctx.texts[k.description_text]);
    }
    ASG_Keywords->Refresh();
}

} // namespace vantorel::ui
