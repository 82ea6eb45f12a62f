/*
 * Builds a fixed-size modal About dialog from labels at absolute positions and fills in the texts
 * that can change each time it is shown. The logo and the maker's host name are clickable labels
 * that both open the home page through the dialog service, while OK accepts. The logo pixmap is
 * drawn only once.
 */
#include "ui/TFAbout.h"

#include "app/build_constants.h"
#include "app/maker_web.h"
#include "ui/click_label.h"
#include "ui/dialog_service.h"
#include "ui/look.h"
#include "ui/step_window.h"

#include <QIcon>
#include <QPushButton>
#include <QUrl>

namespace vantorel::ui {

namespace {

// Creates a named child label at fixed coordinates; the parent widget owns it, so callers keep
// only the pointers whose text they later change.
QLabel* Label(QWidget* parent, const char* name, QRect geometry, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

// The size is passed explicitly, so the view does not need to end in a null.
QString Text_Of(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TFAbout::TFAbout(App_Context& ctx, QWidget* parent)
    : QDialog(parent), Ctx(ctx), Image2(new Click_Label(this)), Label4(new Click_Label(this)),
      LbButton1(new QPushButton(QStringLiteral("OK"), this)) {
    setObjectName(QStringLiteral("TFAbout"));
    setModal(true);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(12, 12, 112, 112);

    QLabel* product = Label(this, "Label1", {136, 12, 280, 18}, Text_Of(build::Product_Name));
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    Label2 = Label(this, "Label2", {136, 32, 280, 18});
    Label(this, "Label6", {136, 54, 120, 18}, QStringLiteral("Software Code : "));
    Label9 = Label(this, "Label9", {260, 54, 150, 18});
    Label(this, "Label3", {136, 72, 120, 18}, QStringLiteral("Version :"));
    Label10 = Label(this, "Label10", {260, 72, 150, 18});
    Label(this, "Label8", {136, 90, 120, 18}, QStringLiteral("Document Code :"));
    Label12 = Label(this, "Label12", {260, 90, 150, 18});

    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(136, 118, 200, 18);
    Label4->setStyleSheet(QStringLiteral("color: rgb(0, 0, 255); text-decoration: underline;"));
    // Shows only the host part of the maker URL, without scheme or path.
    Label4->setText(QUrl(To_Q(Maker_Url())).host());
    LbButton1->setObjectName(QStringLiteral("LbButton1"));
    // As wide as the look's buttons are at least, clear of the right edge.
    LbButton1->setGeometry(323, 112, 90, 28);

    // The logo and the host label share one handler, which opens Home_Page_Url rather than the
    // Maker_Url whose host is displayed.
    connect(Image2, &Click_Label::clicked, this, &TFAbout::Label4Click);
    connect(Label4, &Click_Label::clicked, this, &TFAbout::Label4Click);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);
    setWindowTitle(Text_Of(build::Product_Name).trimmed());
    setFixedSize(425, 148);
    // Runs last, once every child has its geometry and the window has its fixed size.
    Scale_Placed(*this);
}

void TFAbout::showEvent(QShowEvent* event) {
    // The logo is drawn from its SVG at the first showing, not at the start.
    if (Image2->pixmap().isNull())
        Image2->setPixmap(QIcon(QStringLiteral(":/pictures/logo.svg")).pixmap(Image2->size()));
    Image2->show();
    Label4->show();
    // Set on every showing, so a description changed in the workspace since the last showing
    // appears.
    Label2->setText(To_Q(Ctx.ws.SW_Desc));
    Label9->setText(Text_Of(build::SW_Code));
    Label10->setText(Text_Of(build::SW_Version));
    Label12->setText(Text_Of(build::Doc_Code));
    Centre_On_Screen(*this);
    QDialog::showEvent(event);
}

void TFAbout::Label4Click() {
    Ctx.dialogs.Open_Url(Home_Page_Url());
}

} // namespace vantorel::ui
