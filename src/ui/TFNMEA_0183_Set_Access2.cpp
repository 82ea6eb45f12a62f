/*
 * Edits the conversion-rule access table in a grid, with a status line below it and a register-map
 * dialog. The table is reloaded from the access and general-parameter files at each showing. Cell
 * edits pass through ASGComboChange to the table's pick routines, and row buttons end in
 * Follow_Moved_Rules, so index states, grid and status stay in step with the rules. Update_Status
 * recomputes the status text and the rows marked for overlapping bytes; it also runs on a palette
 * change. OK goes through a chain of checks and confirmations before the access file is saved.
 */
#include "ui/TFNMEA_0183_Set_Access2.h"

#include "convert/plc_map.h"
#include "nmea/overlaps.h"
#include "ui/TFRegister_Map.h"
#include "ui/dialog_service.h"
#include "ui/grid/grid_rows.h"
#include "ui/mark_colour.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

constexpr int Text_Register_Map = 1263;

} // namespace

TFNMEA_0183_Set_Access2::TFNMEA_0183_Set_Access2(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFNMEA_0183_Set_Access2", parent),
      ASG(new Grid_View(table_.Grid(), ctx.ws, Body())), L_Status(new QLabel(Body())),
      map_(new TFRegister_Map(ctx, this)) {
    L_Status->setObjectName(QStringLiteral("L_Status"));
    ASG->setObjectName(QStringLiteral("ASG"));
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(ASG);
    layout->addWidget(L_Status);
    // The Data Field column takes its choices per row from the table; every other column uses the
    // fixed item list of its grid column.
    ASG->Delegate().Set_Items_Source([this](int row, int col) {
        return col == Col_DataField ? table_.Data_Field_Items(row)
                                    : table_.Grid().Column(col).Items;
    });
    // Columns of one role share a colour: one channel column, three sentence columns and three
    // operation columns, eleven entries in all.
    const QColor channel = Vcl_Colour(11075496), sentence = Vcl_Colour(16710368),
                 operation = Vcl_Colour(11075583);
    ASG->Model().Set_Column_Colours({{},
                                     Vcl_Colour(11589887),
                                     channel,
                                     sentence,
                                     sentence,
                                     sentence,
                                     operation,
                                     operation,
                                     operation,
                                     Vcl_Colour(16045820),
                                     Qt::white});
    // Every cell change ends in ASGComboChange, which refreshes the status for any column.
    connect(&ASG->Model(), &Grid_Model::Cell_Changed, this,
            &TFNMEA_0183_Set_Access2::ASGComboChange);

    Btn_RegMap = Add_Button("Btn_RegMap");
    connect(Btn_RegMap, &QPushButton::clicked, this, &TFNMEA_0183_Set_Access2::Btn_RegMapClick);
    buttons_ = Table_Buttons::Create([this](const char* name) { return Add_Button(name); });
    connect(buttons_.Btn_DelRow, &QPushButton::clicked, this,
            &TFNMEA_0183_Set_Access2::Btn_DelRowClick);
    connect(buttons_.Btn_InsRow, &QPushButton::clicked, this,
            &TFNMEA_0183_Set_Access2::Btn_InsRowClick);
    connect(buttons_.Btn_CopyRow, &QPushButton::clicked, this,
            &TFNMEA_0183_Set_Access2::Btn_CopyRowClick);
    connect(buttons_.Btn_PasteRow, &QPushButton::clicked, this,
            &TFNMEA_0183_Set_Access2::Btn_PasteRowClick);
    connect(buttons_.Btn_OK, &QPushButton::clicked, this, &TFNMEA_0183_Set_Access2::Btn_OKClick);
    connect(buttons_.Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Client_Size(1200, 337, Border::Resizable);
    Set_Lang();
}

// The views read the table while the window closes, and the table goes
// before the base class closes the window.
TFNMEA_0183_Set_Access2::~TFNMEA_0183_Set_Access2() {
    delete ASG;
}

void TFNMEA_0183_Set_Access2::Set_Lang() {
    setWindowTitle(Ctx.Text(1000));
    L_SW_Desc->setText(Ctx.Text(1001));
    buttons_.Set_Lang(Ctx, 1002, false);
    Btn_RegMap->setText(Ctx.Text(Text_Register_Map));
    // The register-map dialog is retranslated along with this window, even while it is closed.
    map_->Set_Lang();
    table_.Set_Lang(Ctx.texts);
    ASG->Refresh();
    // The status comes last, once the table holds its new texts.
    Update_Status();
}

void TFNMEA_0183_Set_Access2::Form_Show() {
    Load_On_Show(*this, Ctx, [this] { table_.Load(Ctx.ws.File_NMEA_Access, Ctx.ws.File_ParGen); });
    ASG->Refresh();
    Update_Status();
    ASG->Show_From_Top();
    if (const std::string warning = table_.Over_Table_Warning(Ctx.texts); !warning.empty())
        Ctx.dialogs.Warning(warning);
}

void TFNMEA_0183_Set_Access2::changeEvent(QEvent* event) {
    // The base class handles the event first; only a palette change needs the marks recoloured,
    // because Warning_Mark derives their colours from the palette.
    Step_Window::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        Update_Status();
}

void TFNMEA_0183_Set_Access2::ASGComboChange(int row, int col) {
    if (col == Col_Sentence || col == Col_DataField) {
        // A copy: the pick routines rewrite the cell the text comes from.
        const std::string picked = table_.Grid().Text(row, col);
        // For example, a sentence picked in row 2 goes to Sentence_Picked, which may rewrite cells
        // of row 2; so the grid is refreshed before the status.
        if (col == Col_Sentence)
            table_.Sentence_Picked(row, picked);
        else
            table_.Data_Field_Picked(row, picked);
        ASG->Refresh();
    }
    Update_Status();
}

void TFNMEA_0183_Set_Access2::Update_Status() {
    L_Status->setText(To_Q(Status_Text(Ctx.texts, table_)));
    // The window's palette: the grid takes a new one only after the window.
    const Mark_Colours colours = Warning_Mark(palette());
    std::map<int, Grid_Model::Row_Mark> marks;
    // Each overlap tip becomes a mark on its row, and a row named twice keeps its last tip. The
    // marks come from Rules_To_Save, which is what OK would write.
    for (const auto& [row, tip] : Overlap_Tips(Ctx.texts, table_.Rules_To_Save()))
        marks[row] = {colours.background, colours.text, To_Q(tip)};
    ASG->Model().Set_Row_Marks(std::move(marks));
    ASG->Model().Refresh();
}

void TFNMEA_0183_Set_Access2::Btn_RegMapClick() {
    // The table as it stands, with the settings the image will read.
    std::vector<emu::Register_Line> lines;
    // The map is built from the rules as they would be saved, not from the file on disk. If the
    // parameter read fails, File_Step reports it and the dialog does not open.
    if (!File_Step(Ctx, [this, &lines] {
            lines =
                emu::Build_Register_Map(Read_ParGen(Ctx.ws.File_ParGen), table_.Rules_To_Save());
        }))
        return;
    map_->Set_Lines(std::move(lines));
    // exec blocks until the map dialog is closed.
    map_->exec();
}

void TFNMEA_0183_Set_Access2::Btn_OKClick() {
    // Four gates run in order, each able to stop the save: data errors, the fewer-rules question,
    // the save question against the parameters read now, then overlaps. Only the overlap question
    // uses plain Confirm rather than Confirm_Loss.
    const std::string error = table_.Controllo_dati(Ctx.texts);
    if (!error.empty()) {
        Ctx.dialogs.Error(error);
        return;
    }
    if (const std::string question = table_.Fewer_Rules_Question(Ctx.texts);
        !question.empty() && !Ctx.dialogs.Confirm_Loss(question))
        return;
    // The communication settings as the image will read them, at this moment.
    std::string question;
    // The parameter file is read inside File_Step, so a read failure ends OK without saving.
    if (!File_Step(Ctx, [this, &question] {
            question = table_.Save_Question(Ctx.texts, Read_ParGen(Ctx.ws.File_ParGen));
        }))
        return;
    if (!question.empty() && !Ctx.dialogs.Confirm_Loss(question))
        return;
    // Overlaps stay allowed: a user may mean them.
    if (const std::string question = Overlap_Question(Ctx.texts, table_);
        !question.empty() && !Ctx.dialogs.Confirm(question))
        return;
    if (File_Step(Ctx, [this] { table_.Save(Ctx.ws.File_NMEA_Access); }))
        accept();
}

void TFNMEA_0183_Set_Access2::Btn_DelRowClick() {
    const int row = table_.Grid().Current_Row();
    // The confirmation is text 1039 followed by the row number; the rows are refreshed only after
    // a deletion that returned true.
    if (Delete_Current_Row(*ASG, Ctx, Ctx.texts[1039] + std::to_string(row), true))
        Follow_Moved_Rules();
}

void TFNMEA_0183_Set_Access2::Btn_InsRowClick() {
    Insert_Current_Row(*ASG, true);
    Follow_Moved_Rules();
}

void TFNMEA_0183_Set_Access2::Btn_CopyRowClick() {
    Copy_Current_Row(*ASG, Ctx);
    Do_Copy = true;
}

void TFNMEA_0183_Set_Access2::Btn_PasteRowClick() {
    // The rows are refreshed only when the paste reports success.
    if (Paste_Current_Row(*ASG, Ctx, Do_Copy))
        Follow_Moved_Rules();
}

void TFNMEA_0183_Set_Access2::Follow_Moved_Rules() {
    // The order matters: the index states first, then the grid redraws them, then the status
    // recounts rows and overlaps.
    table_.Set_Index_States();
    ASG->Refresh();
    Update_Status();
}

} // namespace vantorel::ui
