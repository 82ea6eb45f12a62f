/*
 * Asks for the name of a new configuration and has Create_Configuration make it in the workspace.
 * The window accepts only when that call returns 0. Any other result is used as a text number for
 * the error shown, and the window stays open so the name can be changed.
 */
#include "ui/TFNew_Project.h"

#include "ui/dialog_service.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantorel::ui {

TFNew_Project::TFNew_Project(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFNew_Project", parent), Label1(new QLabel(Body())),
      E_New_Proj(new QLineEdit(Body())), Btn_OK(Add_Button("Btn_OK")),
      Btn_Cancel(Add_Button("Btn_Cancel")) {
    Label1->setObjectName(QStringLiteral("Label1"));
    E_New_Proj->setObjectName(QStringLiteral("E_New_Proj"));
    auto* body = new QVBoxLayout(Body());
    body->setContentsMargins(16, 4, 16, 4);
    body->setSpacing(2);
    body->addWidget(Label1);
    body->addWidget(E_New_Proj);

    connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the name field confirms through OK.
    Set_Default_Button(Btn_OK);
    Set_Client_Size(331, 162, Border::Fixed);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    setWindowTitle(Ctx.Text(100));
    L_SW_Desc->setText(Ctx.Text(101));
    Label1->setText(Ctx.Text(102));
    Btn_OK->setText(Ctx.Text(103));
    Btn_Cancel->setText(Ctx.Text(104));
    E_New_Proj->setToolTip(Ctx.Text(108));
    Btn_OK->setToolTip(Ctx.Text(109));
    Btn_Cancel->setToolTip(Ctx.Text(110));
}

void TFNew_Project::Form_Show() {
    // Each showing starts with an empty name field that has the focus.
    E_New_Proj->clear();
    E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    // A nonzero return is both the refusal and the index of its message: a return of N shows
    // Ctx.texts[N].
    const int refusal = Create_Configuration(Ctx.ws, From_Q(E_New_Proj->text()));
    if (refusal != 0) {
        Ctx.dialogs.Error(Ctx.texts[refusal]);
        return;
    }
    accept();
}

} // namespace vantorel::ui
