#include "ui/TFEtherCATSlave.h"

#include "ethercat/ethercat_file.h"
#include "ui/dialog_service.h"
#include "ui/grid/grid_rows.h"
#include "util/error.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vantorel::ui {

namespace {

constexpr int Page_StM = 0;
constexpr int Page_MtS = 1;

} // namespace

TFEtherCATSlave::TFEtherCATSlave(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFEtherCATSlave", parent), tables_(Make_EtherCAT_Tables(ctx.texts)),
      PageControl1(new QTabWidget(Body())), ASG_SlaveMaster(new Grid_View(tables_.StM, ctx.ws)),
      ASG_MasterSlave(new Grid_View(tables_.MtS, ctx.ws)) {
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    ASG_SlaveMaster->setObjectName(QStringLiteral("ASG_SlaveMaster"));
    ASG_MasterSlave->setObjectName(QStringLiteral("ASG_MasterSlave"));
    PageControl1->addTab(Grid_Page("TS_SlaveToMaster", ASG_SlaveMaster), QString());
    PageControl1->addTab(Grid_Page("TS_MasterToSlave", ASG_MasterSlave), QString());
    // The Master To Slave table is filled only from a file: its tab stays hidden.
    PageControl1->setTabVisible(Page_MtS, false);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(PageControl1);
    for (Grid_View* grid : {ASG_SlaveMaster, ASG_MasterSlave})
        connect(&grid->Model(), &Grid_Model::Cell_Changed, this,
                [this, grid](int row, int col) { Cell_Changed(*grid, row, col); });

    Btn_DelRow = Add_Button("Btn_DelRow");
    Btn_InsRow = Add_Button("Btn_InsRow");
    Btn_CopyRow = Add_Button("Btn_CopyRow");
    Btn_PasteRow = Add_Button("Btn_PasteRow");
    Btn_OK = Add_Button("Btn_OK");
    Btn_Cancel = Add_Button("Btn_Cancel");
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_DelRowClick);
    // An inserted row has no Type yet and ends the table: nothing to recompute.
    connect(Btn_InsRow, &QPushButton::clicked, this,
            [this] { Insert_Current_Row(Active_Grid(), true); });
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_PasteRowClick);
    connect(Btn_OK, &QPushButton::clicked, this, &TFEtherCATSlave::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Client_Size(1000, 420, Border::Resizable);
    Set_Lang();
    // Init_Table follows Set_Lang at creation and gives both tables the
    // Slave To Master headers.
    tables_ = Make_EtherCAT_Tables(ctx.texts);
    ASG_SlaveMaster->Refresh();
    ASG_MasterSlave->Refresh();
}

void TFEtherCATSlave::Set_Lang() {
    setWindowTitle(Ctx.Text(1500));
    L_SW_Desc->setText(Ctx.Text(1501));
    Btn_OK->setText(Ctx.Text(1502));
    Btn_Cancel->setText(Ctx.Text(1503));
    Btn_DelRow->setText(Ctx.Text(1504));
    Btn_InsRow->setText(Ctx.Text(1505));
    Btn_CopyRow->setText(Ctx.Text(1506));
    Btn_PasteRow->setText(Ctx.Text(1507));
    Btn_DelRow->setToolTip(Ctx.Text(1510));
    Btn_InsRow->setToolTip(Ctx.Text(1511));
    Btn_CopyRow->setToolTip(Ctx.Text(1512));
    Btn_PasteRow->setToolTip(Ctx.Text(1513));
    PageControl1->setTabText(Page_StM, Ctx.Text(1534));
    PageControl1->setTabText(Page_MtS, Ctx.Text(1535));
    Set_EtherCAT_Texts(tables_, Ctx.texts);
    ASG_SlaveMaster->Refresh();
    ASG_MasterSlave->Refresh();
}

void TFEtherCATSlave::Form_Show() {
    PageControl1->setCurrentIndex(Page_StM);
    try {
        Load_EtherCAT_Tables(Ctx.ws.File_EtherCAT, tables_);
    } catch (const File_Error& e) {
        // The window does not open on a file it cannot read.
        Ctx.dialogs.Error(e.what());
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    ASG_SlaveMaster->Refresh();
    ASG_MasterSlave->Refresh();
    Do_Copy_StM = false;
    Do_Copy_MtS = false;
}

bool TFEtherCATSlave::Slave_To_Master_Shown() const {
    return PageControl1->currentIndex() == Page_StM;
}

Grid_View& TFEtherCATSlave::Active_Grid() {
    return Slave_To_Master_Shown() ? *ASG_SlaveMaster : *ASG_MasterSlave;
}

void TFEtherCATSlave::Recalc(Grid_View& grid) {
    Calc_Position_Bit(grid.Table(), Slave_To_Master_Shown());
    grid.Refresh();
}

void TFEtherCATSlave::Cell_Changed(Grid_View& grid, int row, int col) {
    const Var_Columns& layout = Var_Layout(Slave_To_Master_Shown());
    if (col == layout.Type) {
        // A copy: the length rule may rewrite cells of the row.
        const std::string type = grid.Table().Text(row, col);
        VarSetLength(grid.Table(), row, type);
    }
    if (col == layout.Enable || col == layout.Type || col == layout.Length)
        Recalc(grid);
}

void TFEtherCATSlave::Btn_OKClick() {
    if (!Controllo_dati(tables_))
        return;
    try {
        Save_EtherCAT_Tables(Ctx.ws.File_EtherCAT, tables_);
    } catch (const File_Error& e) {
        Ctx.dialogs.Error(e.what());
        return;
    }
    accept();
}

void TFEtherCATSlave::Btn_DelRowClick() {
    Grid_View& grid = Active_Grid();
    const QString question =
        Ctx.Text(1533).replace(QStringLiteral("%d"), QString::number(grid.Table().Current_Row()));
    Delete_Current_Row(grid, Ctx, From_Q(question), true);
    Recalc(grid); // whichever the answer
}

void TFEtherCATSlave::Btn_CopyRowClick() {
    Copy_Current_Row(Active_Grid(), Ctx);
    Do_Copy_StM = Slave_To_Master_Shown();
    Do_Copy_MtS = !Do_Copy_StM;
}

void TFEtherCATSlave::Btn_PasteRowClick() {
    Grid_View& grid = Active_Grid();
    Paste_Current_Row(grid, Ctx, Slave_To_Master_Shown() ? Do_Copy_StM : Do_Copy_MtS);
    const int row = grid.Table().Current_Row();
    const std::string type = grid.Table().Text(row, Var_Layout(Slave_To_Master_Shown()).Type);
    VarSetLength(grid.Table(), row, type);
    Recalc(grid);
}

} // namespace vantorel::ui
