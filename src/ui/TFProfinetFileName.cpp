/*
 * Shows a dialog in which the user types the middle part of a GSDML file name, placed between two
 * fixed parts shown as labels. The last fixed part is built from start_date. On OK, the typed part
 * and the last part's label text are composed into Name_File_XML. The grid has three rows: row 0
 * holds the prompt across all three columns, row 1 holds a heading above each part, and row 2
 * holds the parts themselves.
 */
#include "ui/TFProfinetFileName.h"

#include "profinet/gsdml_name.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vantorel::ui {

namespace {

// Every label gets an object name equal to its member name, just as the edit does in the
// constructor.
QLabel* Named_Label(const char* name, const QString& text = {}) {
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// The last part's text is computed once here from start_date and is never recomputed while the
// window lives.
TFProfinetFileName::TFProfinetFileName(App_Context& ctx, QWidget* parent, QDate start_date)
    : Step_Window(ctx, "TFProfinetFileName", parent), L_Select_Name(Named_Label("L_Select_Name")),
      L_FixPart_1(Named_Label("L_FixPart_1")),
      L_XML_Fix1(Named_Label("L_XML_Fix1", QString::fromStdString(std::string(GSDML_First_Part)))),
      L_UsedPart(Named_Label("L_UsedPart")), E_XML_User(new QLineEdit),
      L_FixPart_2(Named_Label("L_FixPart_2")),
      L_XML_Fix2(Named_Label("L_XML_Fix2",
                             QString::fromStdString(GSDML_Last_Part(
                                 start_date.year(), start_date.month(), start_date.day())))) {
    E_XML_User->setObjectName(QStringLiteral("E_XML_User"));
    auto* grid = new QGridLayout(Body());
    grid->setContentsMargins(16, 12, 16, 12);
    grid->addWidget(L_Select_Name, 0, 0, 1, 3);
    grid->addWidget(L_FixPart_1, 1, 0);
    grid->addWidget(L_UsedPart, 1, 1);
    grid->addWidget(L_FixPart_2, 1, 2);
    grid->addWidget(L_XML_Fix1, 2, 0);
    grid->addWidget(E_XML_User, 2, 1);
    grid->addWidget(L_XML_Fix2, 2, 2);
    // Row 3 takes all the spare height, so the three rows stay packed at the top of a taller body.
    grid->setRowStretch(3, 1);

    Btn_OK = Add_Button("Btn_OK");
    Btn_Cancel = Add_Button("Btn_Cancel");
    connect(Btn_OK, &QPushButton::clicked, this, &TFProfinetFileName::Btn_OK_Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Default_Button(Btn_OK);
    Set_Client_Size(540, 205, Border::Fixed);
    // This must come last, because Set_Lang writes to the buttons that Add_Button created just
    // above.
    Set_Lang();
}

void TFProfinetFileName::Set_Lang() {
    setWindowTitle(Ctx.Text(700));
    L_SW_Desc->setText(Ctx.Text(701));
    L_Select_Name->setText(Ctx.Text(702));
    L_FixPart_1->setText(Ctx.Text(703));
    L_UsedPart->setText(Ctx.Text(704));
    L_FixPart_2->setText(Ctx.Text(705));
    Btn_OK->setText(Ctx.Text(706));
    Btn_Cancel->setText(Ctx.Text(707));
    Btn_OK->setToolTip(Ctx.Text(708));
    Btn_Cancel->setToolTip(Ctx.Text(709));
    E_XML_User->setToolTip(Ctx.Text(710));
}

// The name is built from the label text the user saw, not recomputed from the date.
void TFProfinetFileName::Btn_OK_Click() {
    Name_File_XML = QString::fromStdString(
        Compose_GSDML_Name(E_XML_User->text().toStdString(), L_XML_Fix2->text().toStdString()));
    accept();
}

} // namespace vantorel::ui
