/*
 * Builds the general-parameter window from the panel specifications. There is one collapsible
 * panel per group the device variant shows, holding rows of check boxes, edits, multi-line edits,
 * lists and four-part octet edits. At showing, settings are read into loaded_ and pushed into the
 * controls by Show_Settings. Entered_Settings collects them back starting from loaded_, so fields
 * without controls keep their loaded values. Chosen controls trigger Order_TAB_Panels and
 * Move_GroupBoxs, which apply the panel order and row places that Panel_Order and Lay_Out_Panels
 * compute from the current entries. OK validates the entries and then saves.
 */
#include "ui/TFParGen.h"

#include "comm/pargen_check.h"
#include "ui/dialog_service.h"
#include "ui/grid/octet_keys.h"
#include "ui/grid/table_window.h"
#include "ui/look.h"
#include "ui/mark_colour.h"
#include "ui/typing_limit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace vantorel::ui {

namespace {

// Columns of a panel row, in pixels from the panel's left edge.
constexpr int Label_Left = 16;
// Label_Width is also the width of a Gateway row's check box, while Check_Width lets a plain check
// box span both the label and input columns.
constexpr int Label_Width = 196;
constexpr int Input_Left = 216;
constexpr int Input_Width = 200;
constexpr int Check_Width = 408;
// Octet edits are 36 wide and start 48 apart, leaving a 12-pixel gap for the dot. The second octet
// starts at 216+48 = 264, and its dot covers 252 to 264.
constexpr int Octet_Width = 36;
constexpr int Octet_Step = 48;

QString Name(std::string_view name) {
    // Names are taken byte for byte as Latin-1.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The control name without its kind prefix, for the row's label.
QString Label_Name(std::string_view name) {
    const QString n = Name(name);
    // E_MQTT_Password gives L_MQTT_Password. A name with no underscore gets L_ before all of it,
    // since indexOf returns -1 and mid(0) keeps the whole name.
    return QStringLiteral("L_") + n.mid(n.indexOf(QLatin1Char('_')) + 1);
}

// Creates the widgets a row kind needs, parented to the panel content, and places none of them.
// Check and Gateway rows carry their caption on the box and get no label. Octets and Gateway rows
// get four edits joined by three dot labels.
Par_Row_Widgets Build_Row(const Par_Row& row, QWidget* content) {
    Par_Row_Widgets w;
    switch (row.kind) {
    case Row_Kind::Check:
    case Row_Kind::Gateway:
        w.box = new QCheckBox(content);
        break;
    case Row_Kind::Edit:
        w.edit = new QLineEdit(content);
        break;
    case Row_Kind::Rich:
        w.rich = new QPlainTextEdit(content);
        w.rich->setTabChangesFocus(true);
        break;
    case Row_Kind::List:
        w.list = new QComboBox(content);
        for (std::string_view item : row.items)
            w.list->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
        break;
    case Row_Kind::Octets:
        break;
    }
    if (row.kind != Row_Kind::Check && row.kind != Row_Kind::Gateway) {
        w.label = new QLabel(content);
        w.label->setObjectName(Label_Name(row.name));
    }
    if (QWidget* input = w.Input())
        input->setObjectName(Name(row.name));
    if (row.kind == Row_Kind::Octets || row.kind == Row_Kind::Gateway) {
        // Octet edits are named from row.octets when it is given, else from the row name, and
        // numbered from 1, so a prefix P gives P1 to P4.
        const QString prefix = Name(row.octets.empty() ? row.name : row.octets);
        for (std::size_t i = 0; i < w.octets.size(); ++i) {
            w.octets[i] = new QLineEdit(content);
            w.octets[i]->setObjectName(prefix + QString::number(i + 1));
            if (i > 0) {
                w.dots[i - 1] = new QLabel(QStringLiteral("."), content);
                w.dots[i - 1]->setAlignment(Qt::AlignCenter);
            }
        }
    }
    return w;
}

// Shows or hides a control. One that is not hidden is left alone: it shows
// with its panel, and showing it now would polish it ahead of time.
void Set_Shown(QWidget& w, bool shown) {
    // A hidden control asked to show gets setVisible(true), and any shown control asked to hide is
    // hidden. A shown control asked to show, or a hidden one asked to hide, is skipped.
    if (w.isHidden() == shown)
        w.setVisible(shown);
}

// A place in the panel at the look's font, grown with a larger font.
QRect Place(int left, int top, int width, int height) {
    // A Font_Scale of 1.25 turns a left of 16 into 20; each edge is rounded on its own.
    const qreal f = Font_Scale();
    return {qRound(left * f), qRound(top * f), qRound(width * f), qRound(height * f)};
}

// Puts a row's widgets at its place.
void Place_Row(const Par_Row& row, Par_Row_Widgets& w, const Row_Place& place) {
    // Labels always take the check height at the row top, while inputs sit at a kind-dependent top
    // and height.
    const int input_top = Input_Top(row.kind, place.top);
    const int input_height = Input_Height(row.kind);
    if (w.label != nullptr) {
        w.label->setGeometry(Place(Label_Left, place.top, Label_Width, par_layout::Check_Height));
        Set_Shown(*w.label, place.visible);
    }
    if (QWidget* input = w.Input()) {
        // A box starts at the label column. A Gateway box is label-wide, so it ends before its
        // octets at Input_Left; a plain box spans Check_Width.
        if (w.box != nullptr)
            input->setGeometry(Place(Label_Left, input_top,
                                     row.kind == Row_Kind::Gateway ? Label_Width : Check_Width,
                                     input_height));
        else
            input->setGeometry(Place(Input_Left, input_top, Input_Width, input_height));
        Set_Shown(*input, place.visible);
        // The octets follow place.octets_enabled rather than place.enabled, so a row's input and
        // its octets can differ in state.
        input->setEnabled(place.enabled);
    }
    const int octet_top = Input_Top(Row_Kind::Octets, place.top);
    // The loop stops at the first missing edit, so rows without octets skip it entirely.
    for (std::size_t i = 0; i < w.octets.size() && w.octets[i] != nullptr; ++i) {
        const int left = Input_Left + Octet_Step * static_cast<int>(i);
        w.octets[i]->setGeometry(Place(left, octet_top, Octet_Width, par_layout::Edit_Height));
        Set_Shown(*w.octets[i], place.visible);
        w.octets[i]->setEnabled(place.octets_enabled);
        if (i > 0) {
            w.dots[i - 1]->setGeometry(Place(left - (Octet_Step - Octet_Width), octet_top,
                                             Octet_Step - Octet_Width, par_layout::Edit_Height));
            Set_Shown(*w.dots[i - 1], place.visible);
        }
    }
}

} // namespace

// Build_Row makes at most one of edit, box, list and rich per row; an Octets row has none, and the
// result is null.
QWidget* Par_Row_Widgets::Input() const {
    if (edit != nullptr)
        return edit;
    if (box != nullptr)
        return box;
    if (list != nullptr)
        return list;
    return rich;
}

TFParGen::TFParGen(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFParGen", parent), variant_(ctx.dev.variant),
      CPG(new QScrollArea(Body())) {
    CPG->setObjectName(QStringLiteral("CPG"));
    CPG->setWidgetResizable(true);
    // The frame is no stop of Tab: its controls are.
    CPG->setFocusPolicy(Qt::NoFocus);
    // The panel group joins the scroll area at the first showing: setting it
    // computes its size, which polishes every control of every panel under
    // the style sheet, and that is the bulk of creating this window.
    group_ = new QWidget(CPG->viewport());
    group_->hide();
    QWidget* group = group_;
    stack_ = new QVBoxLayout(group);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(0);
    for (const Par_Panel_Spec& spec : Par_Panels()) {
        // A panel the variant never shows gets no controls: its group keeps
        // the loaded values.
        if (!Shows_Panel(variant_, spec.group)) {
            // Every spec gets an entry in spec order, built or not, so the group indexes from
            // Panel_Order and Lay_Out_Panels address panels_ directly.
            panels_.push_back({&spec, nullptr, nullptr, nullptr, {}});
            continue;
        }
        Par_Panel_Widgets p{&spec, new QWidget(group), nullptr, nullptr, {}};
        p.panel->setObjectName(Name(spec.name));
        p.title = new QToolButton(p.panel);
        p.title->setCheckable(true);
        p.title->setChecked(true);
        p.title->setArrowType(Qt::DownArrow);
        p.title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        p.title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The title keeps header height, while the panel's own fixed height switches between the
        // header and its full height p.height.
        p.title->setFixedHeight(Scaled(par_layout::Header));
        p.content = new QWidget(p.panel);
        for (const Par_Row& row : spec.rows)
            p.rows.push_back(Build_Row(row, p.content));
        auto* frame = new QVBoxLayout(p.panel);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->setSpacing(0);
        frame->addWidget(p.title);
        frame->addWidget(p.content, 1);
        panels_.push_back(std::move(p));
    }
    for (Par_Panel_Widgets& p : panels_) {
        if (p.panel == nullptr)
            continue;
        // The lambda holds a reference into panels_, so panels_ must not grow once connections
        // exist; that is why connecting waits until every panel has been pushed.
        connect(p.title, &QToolButton::toggled, p.panel, [&p](bool open) {
            p.content->setVisible(open);
            p.title->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            // Closed, a panel shrinks to its header; open, it takes the height last set by
            // RePosition_Objects.
            p.panel->setFixedHeight(Scaled(open ? p.height : par_layout::Header));
        });
    }
    // The trailing stretch keeps the panels packed at the top, and Order_Panels inserts panels
    // ahead of it.
    stack_->addStretch(1);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CPG);

    // Each limit applies only when the variant built that row, because Find_Row returns null for
    // rows of panels that were never built.
    for (const auto& [name, limit] : {std::pair{"E_EthConn_Device_Name", 31},
                                      {"E_PROFINET_Name_Station", 15},
                                      {"E_EtherCAT_Slave_Name", 15}})
        if (Par_Row_Widgets* w = Find_Row(name))
            Limit_Typing(*w->edit, limit);
    // Digits only, of any length; empty is allowed.
    for (const char* digits : {"E_EtherCAT_Slave_Revision_Number", "E_EtherCAT_Slave_Node_Address"})
        if (Par_Row_Widgets* w = Find_Row(digits))
            w->edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
    // Secrets are not shown on the screen.
    for (const char* secret : {"E_MQTT_Password", "E_TLS_Client_Cert_Key_Pass"})
        if (Par_Row_Widgets* w = Find_Row(secret))
            w->edit->setEchoMode(QLineEdit::Password);
    if (Par_Row_Widgets* w = Find_Row("E_PROFINET_Name_Station")) {
        QLineEdit* station = w->edit;
        // Lowercased as typed; setText does not emit textEdited, so this does not call itself
        // again.
        connect(station, &QLineEdit::textEdited, station,
                [station](const QString& text) { station->setText(text.toLower()); });
    }

    // The boxes whose rows or neighbours change with them.
    for (const char* box :
         {"CB_RS232_Enable", "CB_RS485_1_Enable", "CB_RS485_2_Enable", "CB_MQTT_WillFlag",
          "CB_TLS_Enable", "CB_TLS_En_Server_Auth", "CB_TLS_En_Client_Auth",
          "CB_EthConn_En_DHCP_Cable", "CB_EthConn_En_DHCP_WiFi"})
        if (Par_Row_Widgets* w = Find_Row(box))
            connect(w->box, &QCheckBox::toggled, this, &TFParGen::Move_GroupBoxs);
    // Toggling a channel or changing its baud re-evaluates the unsaved marks against what was
    // loaded.
    for (const char* box : {"CB_RS232_Enable", "CB_RS485_1_Enable", "CB_RS485_2_Enable"})
        if (Par_Row_Widgets* w = Find_Row(box))
            connect(w->box, &QCheckBox::toggled, this, &TFParGen::Mark_Unsaved_Lines);
    for (const char* list : {"CB_RS232_Baud", "CB_RS485_1_Baud", "CB_RS485_2_Baud"})
        if (Par_Row_Widgets* w = Find_Row(list))
            connect(w->list, &QComboBox::currentIndexChanged, this, &TFParGen::Mark_Unsaved_Lines);
    // The Modbus slave serial choice changes which panels appear, so the panels are reordered
    // before the rows are laid out.
    if (Par_Row_Widgets* w = Find_Row("CB_ModbusSlave_Serial"))
        connect(w->list, &QComboBox::currentIndexChanged, this, [this] {
            Order_TAB_Panels();
            Move_GroupBoxs();
        });

    // This runs after all rows exist, so every octet edit is found.
    Bind_Octet_Keys();

    Btn_OK = Add_Button("Btn_OK");
    Btn_Cancel = Add_Button("Btn_Cancel");
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // No default button: Enter in a field must not confirm what the user has
    // not seen. OK takes Enter when it has the focus, and Ctrl+Return.
    Set_Client_Size(460, 700, Border::Fixed);
    // Run here so the panels are ordered and placed before any showing; Form_Show lays them out
    // again after loading.
    Order_TAB_Panels();
    Move_GroupBoxs();
    Set_Lang();
}

TFParGen::~TFParGen() = default;

// Searches built rows only, panel by panel, and returns the first match or null. The pointer
// points into panels_ and stays valid only while those vectors are not resized.
Par_Row_Widgets* TFParGen::Find_Row(std::string_view name) {
    for (Par_Panel_Widgets& p : panels_) {
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            if (p.spec->rows[i].name == name)
                return &p.rows[i];
        }
    }
    return nullptr;
}

void TFParGen::Bind_Octet_Keys() {
    // Every octet edit gets the dot key bound on its own, and the chains below add a successor to
    // some of them.
    auto* dots = new Octet_Dot_Keys(this);
    for (const Par_Panel_Widgets& p : panels_)
        for (const Par_Row_Widgets& w : p.rows)
            for (QLineEdit* octet : w.octets)
                if (octet != nullptr)
                    dots->Bind(octet);
    // Two chains move on with the dot; their last edit has no successor.
    const auto chain = [&](std::initializer_list<const char*> rows) {
        QLineEdit* previous = nullptr;
        for (const char* row : rows) {
            const Par_Row_Widgets* w = Find_Row(row);
            // A row the variant lacks gives four nulls, which break the chain. If
            // E_ModbusTCPSlave_SM is absent, the IP's last octet gets no successor and the
            // gateway's first octet no predecessor.
            for (QLineEdit* edit : w != nullptr ? w->octets : std::array<QLineEdit*, 4>{}) {
                if (previous != nullptr && edit != nullptr)
                    dots->Bind(previous, edit);
                previous = edit;
            }
        }
    };
    chain({"E_EthConn_Pri_DNS_IP", "E_EthConn_Sec_DNS_IP"});
    // The gateway row's octets continue from the subnet mask's last octet.
    chain({"E_ModbusTCPSlave_IP", "E_ModbusTCPSlave_SM", "CB_ModbusTCPSlave_En_GAT"});
}

void TFParGen::Order_TAB_Panels() {
    // Every variant's entry point reduces to Order_Panels with that variant.
    switch (variant_) {
    case Par_Variant::V120:
        return Order_TAB_Panels_120();
    case Par_Variant::V236:
        return Order_TAB_Panels_236();
    case Par_Variant::V352:
        return Order_TAB_Panels_352();
    case Par_Variant::V584:
        return Order_TAB_Panels_584();
    case Par_Variant::V4C2B7:
        return Order_TAB_Panels_4C2B7();
    case Par_Variant::V40691:
        return Order_TAB_Panels_40691();
    }
}

void TFParGen::Order_TAB_Panels_120() {
    Order_Panels(Par_Variant::V120);
}
void TFParGen::Order_TAB_Panels_236() {
    Order_Panels(Par_Variant::V236);
}
void TFParGen::Order_TAB_Panels_352() {
    Order_Panels(Par_Variant::V352);
}
void TFParGen::Order_TAB_Panels_584() {
    Order_Panels(Par_Variant::V584);
}
void TFParGen::Order_TAB_Panels_4C2B7() {
    Order_Panels(Par_Variant::V4C2B7);
}
void TFParGen::Order_TAB_Panels_40691() {
    Order_Panels(Par_Variant::V40691);
}

// The serial index comes from the list when its row exists, else from the loaded settings.
void TFParGen::Order_Panels(Par_Variant variant) {
    const Par_Row_Widgets* serial = Find_Row("CB_ModbusSlave_Serial");
    const auto order = Panel_Order(variant, serial != nullptr ? serial->list->currentIndex()
                                                              : loaded_.Modbus_Slave.Serial_Port);
    // Panels missing from the order are hidden, so an order of three panels leaves every other
    // built panel hidden.
    std::vector<bool> shown(panels_.size(), false);
    for (const Panel_Title& t : order)
        shown[static_cast<std::size_t>(t.panel)] = true;
    for (std::size_t g = 0; g < panels_.size(); ++g)
        if (panels_[g].panel != nullptr)
            Set_Shown(*panels_[g].panel, shown[g]);
    QWidget* previous = nullptr;
    const auto chain = [&previous](QWidget* next) {
        if (previous != nullptr)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    // Each listed panel moves to its position in the stack and gets a numbered title. The tab
    // order runs through the title, then each row's input and its octets, panel after panel.
    for (std::size_t position = 0; position < order.size(); ++position) {
        Par_Panel_Widgets& p = panels_[static_cast<std::size_t>(order[position].panel)];
        // Number and text are joined as they are, blanks included.
        p.title->setText(To_Q(Panel_Title_Text(position, Ctx.texts[order[position].text])));
        // The panel is removed before it is inserted, so it never sits in the layout twice.
        stack_->removeWidget(p.panel);
        stack_->insertWidget(static_cast<int>(position), p.panel);
        chain(p.title);
        for (const Par_Row_Widgets& w : p.rows) {
            if (QWidget* input = w.Input())
                chain(input);
            for (QLineEdit* octet : w.octets)
                if (octet != nullptr)
                    chain(octet);
        }
    }
}

void TFParGen::Move_GroupBoxs() {
    switch (variant_) {
    case Par_Variant::V120:
        return RePosition_Objects_120();
    case Par_Variant::V236:
        return RePosition_Objects_236();
    case Par_Variant::V352:
        return RePosition_Objects_352();
    case Par_Variant::V584:
        return RePosition_Objects_584();
    case Par_Variant::V4C2B7:
        return RePosition_Objects_4C2B7();
    case Par_Variant::V40691:
        return RePosition_Objects_40691();
    }
}

void TFParGen::RePosition_Objects_120() {
    RePosition_Objects(Par_Variant::V120);
}
void TFParGen::RePosition_Objects_236() {
    RePosition_Objects(Par_Variant::V236);
}
void TFParGen::RePosition_Objects_352() {
    RePosition_Objects(Par_Variant::V352);
}
void TFParGen::RePosition_Objects_584() {
    RePosition_Objects(Par_Variant::V584);
}
void TFParGen::RePosition_Objects_4C2B7() {
    RePosition_Objects(Par_Variant::V4C2B7);
}
void TFParGen::RePosition_Objects_40691() {
    RePosition_Objects(Par_Variant::V40691);
}

void TFParGen::RePosition_Objects(Par_Variant variant) {
    // The layout uses what is entered rather than what is saved, so toggling a box moves the rows
    // at once.
    const auto places = Lay_Out_Panels(variant, Entered_Settings());
    for (std::size_t g = 0; g < panels_.size(); ++g) {
        Par_Panel_Widgets& p = panels_[g];
        if (p.panel == nullptr)
            continue;
        for (std::size_t i = 0; i < p.rows.size(); ++i)
            Place_Row(p.spec->rows[i], p.rows[i], places[g].rows[i]);
        p.height = places[g].height;
        // A closed panel keeps header height, and the new height applies when it is opened.
        p.panel->setFixedHeight(Scaled(p.title->isChecked() ? p.height : par_layout::Header));
    }
}

void TFParGen::Set_Lang() {
    setWindowTitle(Ctx.Text(400));
    L_SW_Desc->setText(Ctx.Text(401));
    Btn_OK->setText(Ctx.Text(402));
    Btn_Cancel->setText(Ctx.Text(403));
    Btn_OK->setToolTip(Ctx.Text(404));
    Btn_Cancel->setToolTip(Ctx.Text(405));
    // The panel titles keep the language they were composed in.
    for (const Par_Panel_Widgets& p : panels_) {
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const Par_Row& spec = p.spec->rows[i];
            const Par_Row_Widgets& w = p.rows[i];
            if (w.label != nullptr)
                w.label->setText(Ctx.Text(spec.caption));
            if (w.box != nullptr)
                w.box->setText(Ctx.Text(spec.caption));
            if (QWidget* input = w.Input())
                input->setToolTip(Ctx.Text(spec.hint));
            // Octet tooltips are consecutive text numbers: with a first hint of 500, the four
            // octets show texts 500 to 503. A Gateway row starts at octet_hint, because its hint
            // goes to the box.
            const int first_octet_hint =
                spec.kind == Row_Kind::Gateway ? spec.octet_hint : spec.hint;
            for (std::size_t o = 0; o < w.octets.size() && w.octets[o] != nullptr; ++o)
                w.octets[o]->setToolTip(Ctx.Text(first_octet_hint + static_cast<int>(o)));
        }
    }
    // Marking comes last, because a mark appends its reason to the freshly set first tooltip line.
    Mark_Unsaved_Lines();
}

void TFParGen::Mark_Unsaved_Lines() {
    // The channel order here is also the order of unsaved_ and loaded_baud_: RS232, RS485_1,
    // RS485_2.
    static constexpr std::array<std::array<const char*, 2>, 3> Rows = {
        {{"CB_RS232_Enable", "CB_RS232_Baud"},
         {"CB_RS485_1_Enable", "CB_RS485_1_Baud"},
         {"CB_RS485_2_Enable", "CB_RS485_2_Baud"}}};
    const Mark_Colours colours = Warning_Mark(palette());
    // The image reads the saved keys, not the controls: say so until OK saves them.
    const auto mark = [&](QWidget* input, bool on, const std::string& why) {
        QPalette look = palette();
        if (on) {
            look.setColor(QPalette::Window, colours.background);
            look.setColor(QPalette::WindowText, colours.text);
            look.setColor(QPalette::Button, colours.background);
            look.setColor(QPalette::ButtonText, colours.text);
        }
        input->setAutoFillBackground(on);
        input->setPalette(look);
        // Only the tooltip's first line is kept as the hint, so marking again replaces the reason
        // instead of stacking it.
        const QString hint = input->toolTip().section(QLatin1Char('\n'), 0, 0);
        input->setToolTip(on ? hint + QLatin1Char('\n') + To_Q(why) : hint);
        input->setAccessibleDescription(on ? To_Q(why) : QString());
    };
    for (std::size_t ch = 0; ch < Rows.size(); ++ch) {
        Par_Row_Widgets* box = Find_Row(Rows[ch][0]);
        Par_Row_Widgets* baud = Find_Row(Rows[ch][1]);
        if (box == nullptr || baud == nullptr)
            continue;
        // A box is marked only when unsaved_ flags the channel off and the box is now checked.
        mark(box->box, unsaved_[ch].off && box->box->isChecked(), Ctx.texts[1586]);
        const auto shown = static_cast<std::size_t>(baud->list->currentIndex());
        // The baud list is marked only while unsaved_ holds a baud for the channel and the list
        // still shows the loaded index. With an unsaved baud of 9600, text 1597 is filled with
        // "9600".
        const bool other_baud =
            unsaved_[ch].baud && shown == static_cast<std::size_t>(loaded_baud_[ch]);
        mark(baud->list, other_baud,
             other_baud ? Format_Texts(Ctx.texts[1597], {std::to_string(*unsaved_[ch].baud)})
                        : std::string());
    }
}

void TFParGen::Form_Show() {
    // On the first showing only, attaching the group sizes and polishes every panel.
    if (CPG->widget() == nullptr)
        CPG->setWidget(group_);
    // loaded_, unsaved_ and loaded_baud_ are all set from the same single read of the file.
    Load_On_Show(*this, Ctx, [this] {
        const ParGen_File file = Read_ParGen(Ctx.ws.File_ParGen);
        loaded_ = file.Settings;
        unsaved_ = Unsaved_Lines(file);
        loaded_baud_ = {file.Settings.RS232.Baud, file.Settings.RS485_1.Baud,
                        file.Settings.RS485_2.Baud};
        Show_Settings(loaded_);
    });
    // The marks and layout follow the freshly shown values.
    Mark_Unsaved_Lines();
    Move_GroupBoxs();
}

void TFParGen::Show_Settings(const TParGen_Settings& settings) {
    // Fields_Of hands out pointers into a settings object it is given by reference, so a local
    // copy is used.
    TParGen_Settings s = settings;
    for (Par_Panel_Widgets& p : panels_) {
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const Row_Fields f = Fields_Of(s, p.spec->group, i);
            Par_Row_Widgets& w = p.rows[i];
            if (f.text != nullptr && w.edit != nullptr)
                w.edit->setText(To_Q(*f.text));
            if (f.text != nullptr && w.rich != nullptr)
                w.rich->setPlainText(To_Q(*f.text));
            // Fields_Of must agree with the row kind: a flag field assumes a box, an index a list,
            // and octets four edits.
            if (f.flag != nullptr)
                w.box->setChecked(*f.flag);
            if (f.index != nullptr)
                w.list->setCurrentIndex(*f.index);
            for (std::size_t o = 0; f.octets != nullptr && o < w.octets.size(); ++o)
                w.octets[o]->setText(To_Q((*f.octets)[o]));
        }
    }
}

TParGen_Settings TFParGen::Entered_Settings() const {
    // Starting from loaded_ means fields of groups without controls are written back as they were
    // loaded.
    TParGen_Settings s = loaded_;
    for (const Par_Panel_Widgets& p : panels_) {
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const Row_Fields f = Fields_Of(s, p.spec->group, i);
            const Par_Row_Widgets& w = p.rows[i];
            if (f.text != nullptr)
                *f.text = From_Q(w.edit != nullptr ? w.edit->text() : w.rich->toPlainText());
            if (f.flag != nullptr)
                *f.flag = w.box->isChecked();
            if (f.index != nullptr)
                *f.index = w.list->currentIndex();
            for (std::size_t o = 0; f.octets != nullptr && o < w.octets.size(); ++o)
                (*f.octets)[o] = From_Q(w.octets[o]->text());
        }
    }
    // A sibling variant's window stores the groups it shows.
    for (const Panel_Title& t : Panel_Order(variant_, s.Modbus_Slave.Serial_Port))
        if (Is_Sibling_Group(t.panel))
            s.Kept.set(static_cast<std::size_t>(t.panel));
    return s;
}

void TFParGen::Btn_OKClick() {
    // Validation runs on the entered settings. The file is written only when no error text comes
    // back, and the window closes only when File_Step succeeds.
    const TParGen_Settings s = Entered_Settings();
    const std::string error = Controllo_Dati(s, Ctx.texts);
    if (!error.empty()) {
        Ctx.dialogs.Error(error);
        return;
    }
    if (File_Step(Ctx, [&] { Save_ParGen(s, Ctx.ws.File_ParGen); }))
        accept();
}

} // namespace vantorel::ui
