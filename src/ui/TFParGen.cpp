#include "ui/TFParGen.h"

#include "comm/pargen_check.h"
#include "ui/dialog_service.h"
#include "ui/grid/octet_keys.h"
#include "ui/grid/table_window.h"
#include "ui/typing_limit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <string_view>

namespace vantorel::ui {

namespace {

enum class Kind {
    Edit,    // label and edit
    Check,   // check box
    List,    // label and drop-down list
    Octets,  // label and four octet edits
    Gateway, // gateway check box and four octet edits
    Rich     // label and multi-line box
};

// One control row of a panel: its captions and hints by UI text index. An
// octet row is named by the prefix of its edits (prefix + "1" ... "4"), whose
// hints are four consecutive texts from octet_hint (or hint).
struct Par_Row {
    Kind kind;
    const char* name;
    int caption;
    int hint;
    const char* octets = nullptr;
    int octet_hint = 0;
    std::vector<std::string_view> items = {};
};

struct Par_Panel_Spec {
    const char* name;
    std::vector<Par_Row> rows;
};

template <std::size_t N>
std::vector<std::string_view> Items(const std::array<std::string_view, N>& a) {
    return {a.begin(), a.end()};
}

std::vector<Par_Row> Serial_Rows(const char* box, const char* baud, const char* parity,
                                 const char* stop, int caption, int hint) {
    return {{Kind::Check, box, caption, hint},
            {Kind::List, baud, caption + 1, hint + 1, nullptr, 0, Items(Baud_Rate_Texts)},
            {Kind::List, parity, caption + 2, hint + 2, nullptr, 0, Items(Parity_Texts)},
            {Kind::List, stop, caption + 3, hint + 3, nullptr, 0, Items(Stop_Bits_Texts)}};
}

const std::vector<Par_Panel_Spec>& Panel_Specs() {
    static const std::vector<Par_Panel_Spec> specs = {
        {"CP_Ethernet_Connection",
         {{Kind::Edit, "E_EthConn_Device_Name", 1122, 1123},
          {Kind::Check, "CB_EthConn_En_DHCP_Cable", 1124, 1125},
          {Kind::Check, "CB_EthConn_En_DHCP_WiFi", 1126, 1127},
          {Kind::Check, "CB_EthConn_Enable_DNS", 1128, 1129},
          {Kind::Octets, "E_EthConn_Pri_DNS_IP", 1130, 1131},
          {Kind::Octets, "E_EthConn_Sec_DNS_IP", 1135, 1136}}},
        {"CP_Modbus_TCP_Slave",
         {{Kind::Octets, "E_ModbusTCPSlave_IP", 471, 472},
          {Kind::Octets, "E_ModbusTCPSlave_SM", 476, 477},
          {Kind::Gateway, "CB_ModbusTCPSlave_En_GAT", 481, 482, "E_ModbusTCPSlave_GAT", 483},
          {Kind::Edit, "E_ModbusTCPSlave_Port", 487, 488}}},
        {"CP_RS232", Serial_Rows("CB_RS232_Enable", "CB_RS232_Baud", "CB_RS232_Parity",
                                 "CB_RS232_Stop_Bits", 428, 432)},
        {"CP_RS485_1", Serial_Rows("CB_RS485_1_Enable", "CB_RS485_1_Baud", "CB_RS485_1_Parity",
                                   "CB_RS485_1_Stop_Bits", 437, 441)},
        {"CP_RS485_2", Serial_Rows("CB_RS485_2_Enable", "CB_RS485_2_Baud", "CB_RS485_2_Parity",
                                   "CB_RS485_2_Stop_Bits", 446, 450)},
        {"CP_PROFINET",
         {{Kind::Octets, "E_PROFINET_IP", 407, 412},
          {Kind::Octets, "E_PROFINET_SM", 408, 416},
          {Kind::Gateway, "CB_PROFINET_EN_GAT", 409, 424, "E_PROFINET_GAT", 420},
          {Kind::Edit, "E_PROFINET_Name_Station", 410, 425},
          {Kind::Edit, "E_PROFINET_Num_Byte", 411, 426}}},
        {"CP_Modbus_Slave",
         {{Kind::List, "CB_ModbusSlave_Serial", 503, 504, nullptr, 0,
           Items(Modbus_Serial_Port_Texts)},
          {Kind::List, "CB_ModbusSlave_Baudrate", 505, 506, nullptr, 0, Items(Baud_Rate_Texts)},
          {Kind::List, "CB_ModbusSlave_Parity", 507, 508, nullptr, 0, Items(Parity_Texts)},
          {Kind::List, "CB_ModbusSlave_StopBits", 509, 510, nullptr, 0, Items(Stop_Bits_Texts)},
          {Kind::Edit, "E_ModbusSlave_IDDevice", 511, 512},
          {Kind::Check, "CB_ModbusSlave_ReadInput", 513, 514}}},
        {"CP_Ethernet",
         {{Kind::Octets, "E_Ethernet_IP", 518, 519},
          {Kind::Octets, "E_Ethernet_SM", 523, 524},
          {Kind::Gateway, "CB_Ethernet_En_GAT", 528, 529, "E_Ethernet_GAT", 530},
          {Kind::Edit, "E_Ethernet_TCP_Port", 540, 541},
          {Kind::Edit, "E_Ethernet_UDP_Port", 542, 543}}},
        {"CP_MQTT",
         {{Kind::Edit, "E_MQTT_Server_URL", 563, 564},
          {Kind::Edit, "E_MQTT_Server_Port", 565, 566},
          {Kind::Edit, "E_MQTT_Client_ID", 567, 568},
          {Kind::Edit, "E_MQTT_Keep_Alive", 569, 570},
          {Kind::Check, "CB_MQTT_Clean_Flag", 571, 572},
          {Kind::Check, "CB_MQTT_WillFlag", 573, 574},
          {Kind::Edit, "E_MQTT_Will_Topic", 575, 576},
          {Kind::Edit, "E_MQTT_Will_Message", 577, 578},
          {Kind::Check, "CB_MQTT_Will_Retained", 579, 580},
          {Kind::List, "CB_MQTT_Will_QoS", 581, 582, nullptr, 0, Items(Will_QoS_Texts)},
          {Kind::Edit, "E_MQTT_User_Name", 583, 584},
          {Kind::Rich, "RE_MQTT_Password", 585, 586},
          {Kind::Edit, "E_MQTT_Send_Time", 587, 588}}},
        {"CP_TLS",
         {{Kind::Check, "CB_TLS_Enable", 1101, 1102},
          {Kind::Check, "CB_TLS_En_Server_Auth", 1103, 1104},
          {Kind::Rich, "RE_TLS_Server_Cert", 1105, 1106},
          {Kind::Check, "CB_TLS_En_Client_Auth", 1107, 1108},
          {Kind::Rich, "RE_TLS_Client_Cert", 1109, 1110},
          {Kind::Rich, "RE_TLS_Client_Key", 1111, 1112},
          {Kind::Edit, "E_TLS_Client_Cert_Key_Pass", 1113, 1114}}},
        {"CP_NTP",
         {{Kind::Edit, "E_NTP_Server_URL", 1116, 1117},
          {Kind::Edit, "E_NTP_Poll_Time", 1118, 1119}}},
        {"CP_EtherCAT_Slave",
         {{Kind::Edit, "E_EtherCAT_Slave_Revision_Number", 1141, 1142},
          {Kind::Edit, "E_EtherCAT_Slave_Name", 1143, 1144},
          {Kind::Edit, "E_EtherCAT_Slave_Node_Address", 1145, 1146}}},
        {"CP_EtherNetIP",
         {{Kind::Octets, "E_EtherNetIP_IP", 1159, 1160},
          {Kind::Octets, "E_EtherNetIP_SM", 1164, 1165},
          {Kind::Gateway, "CB_EtherNetIP_GAT", 1169, 1170, "E_EtherNetIP_GAT", 1171},
          {Kind::Edit, "E_EtherNetIP_TunnelPort", 1175, 1176},
          {Kind::Edit, "E_EtherNetIP_NByte_In", 1177, 1178},
          {Kind::Edit, "E_EtherNetIP_NByte_Out", 1179, 1180}}},
    };
    return specs;
}

QString Name(const char* name) {
    return QString::fromLatin1(name);
}

// The control name without its kind prefix, for the row's label.
QString Label_Name(const char* name) {
    const QString n = Name(name);
    return QStringLiteral("L_") + n.mid(n.indexOf(QLatin1Char('_')) + 1);
}

} // namespace

// The widgets of one row; unused members stay null.
struct Par_Row_Widgets {
    QLabel* label = nullptr;
    QWidget* input = nullptr;
    std::array<QLineEdit*, 4> octets = {};
};

struct Par_Panel {
    const Par_Panel_Spec* spec;
    QWidget* panel;
    QToolButton* title;
    std::vector<Par_Row_Widgets> rows;
};

namespace {

Par_Row_Widgets Build_Row(const Par_Row& row, QGridLayout* grid, int line) {
    Par_Row_Widgets w;
    QWidget* parent = grid->parentWidget();
    if (row.kind == Kind::Check || row.kind == Kind::Gateway) {
        w.input = new QCheckBox(parent);
    } else {
        w.label = new QLabel(parent);
        w.label->setObjectName(Label_Name(row.name));
        if (row.kind == Kind::Edit) {
            w.input = new QLineEdit(parent);
        } else if (row.kind == Kind::Rich) {
            auto* box = new QPlainTextEdit(parent);
            box->setFixedHeight(48);
            w.input = box;
        } else if (row.kind == Kind::List) {
            auto* list = new QComboBox(parent);
            for (std::string_view item : row.items)
                list->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
            w.input = list;
        }
    }
    if (w.input != nullptr)
        w.input->setObjectName(Name(row.name));
    if (w.label != nullptr)
        grid->addWidget(w.label, line, 0);
    if (row.kind == Kind::Check)
        grid->addWidget(w.input, line, 0, 1, 2);
    else if (w.label != nullptr && w.input != nullptr)
        grid->addWidget(w.input, line, 1);
    if (row.kind == Kind::Octets || row.kind == Kind::Gateway) {
        auto* octets = new QHBoxLayout;
        const QString prefix = Name(row.octets != nullptr ? row.octets : row.name);
        for (std::size_t i = 0; i < w.octets.size(); ++i) {
            if (i > 0)
                octets->addWidget(new QLabel(QStringLiteral("."), parent));
            w.octets[i] = new QLineEdit(parent);
            w.octets[i]->setObjectName(prefix + QString::number(i + 1));
            w.octets[i]->setMaximumWidth(40);
            octets->addWidget(w.octets[i]);
        }
        octets->addStretch(1);
        if (row.kind == Kind::Gateway)
            grid->addWidget(w.input, line, 0);
        grid->addLayout(octets, line, 1);
    }
    return w;
}

} // namespace

TFParGen::TFParGen(App_Context& ctx, QWidget* parent)
    : Step_Window(ctx, "TFParGen", parent), CPG(new QScrollArea(Body())) {
    CPG->setObjectName(QStringLiteral("CPG"));
    CPG->setWidgetResizable(true);
    auto* group = new QWidget;
    stack_ = new QVBoxLayout(group);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->setSpacing(2);
    for (const Par_Panel_Spec& spec : Panel_Specs()) {
        Par_Panel p{&spec, new QWidget(group), new QToolButton, {}};
        p.panel->setObjectName(Name(spec.name));
        auto* frame = new QVBoxLayout(p.panel);
        frame->setContentsMargins(0, 0, 0, 0);
        p.title->setParent(p.panel);
        p.title->setCheckable(true);
        p.title->setChecked(true);
        p.title->setArrowType(Qt::DownArrow);
        p.title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        p.title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* content = new QWidget(p.panel);
        auto* grid = new QGridLayout(content);
        grid->setVerticalSpacing(4);
        for (std::size_t i = 0; i < spec.rows.size(); ++i)
            p.rows.push_back(Build_Row(spec.rows[i], grid, static_cast<int>(i)));
        frame->addWidget(p.title);
        frame->addWidget(content);
        connect(p.title, &QToolButton::toggled, content, [title = p.title, content](bool open) {
            content->setVisible(open);
            title->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        });
        p.panel->hide();
        panels_.push_back(std::move(p));
    }
    stack_->addStretch(1);
    CPG->setWidget(group);
    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CPG);

    Limit_Typing(*findChild<QLineEdit*>(QStringLiteral("E_EthConn_Device_Name")), 31);
    Limit_Typing(*findChild<QLineEdit*>(QStringLiteral("E_PROFINET_Name_Station")), 15);
    Limit_Typing(*findChild<QLineEdit*>(QStringLiteral("E_EtherCAT_Slave_Name")), 15);
    for (const char* digits : {"E_EtherCAT_Slave_Revision_Number", "E_EtherCAT_Slave_Node_Address"})
        findChild<QLineEdit*>(Name(digits))
            ->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));
    findChild<QLineEdit*>(QStringLiteral("E_EtherNetIP_TunnelPort"))->setEnabled(false);
    auto* station = findChild<QLineEdit*>(QStringLiteral("E_PROFINET_Name_Station"));
    connect(station, &QLineEdit::textEdited, station,
            [station](const QString& text) { station->setText(text.toLower()); });
    connect(findChild<QCheckBox*>(QStringLiteral("CB_EthConn_En_DHCP_Cable")), &QCheckBox::toggled,
            this, &TFParGen::Move_GroupBoxs);

    Bind_Octet_Keys();

    Btn_OK = Add_Button("Btn_OK");
    Btn_Cancel = Add_Button("Btn_Cancel");
    connect(Btn_OK, &QPushButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    Set_Client_Size(460, 700, Border::Fixed);
    Order_TAB_Panels();
    Move_GroupBoxs();
    Set_Lang();
}

TFParGen::~TFParGen() = default;

void TFParGen::Bind_Octet_Keys() {
    auto* dots = new Octet_Dot_Keys(this);
    for (const Par_Panel& p : panels_)
        for (const Par_Row_Widgets& w : p.rows)
            for (QLineEdit* octet : w.octets)
                if (octet != nullptr)
                    dots->Bind(octet);
    // Two chains move on with the dot; their last edit has no successor.
    const auto chain = [&](std::initializer_list<const char*> prefixes) {
        QLineEdit* previous = nullptr;
        for (const char* prefix : prefixes)
            for (int i = 1; i <= 4; ++i) {
                QLineEdit* edit = Edit(Name(prefix) + QString::number(i));
                if (previous != nullptr)
                    dots->Bind(previous, edit);
                previous = edit;
            }
    };
    chain({"E_EthConn_Pri_DNS_IP", "E_EthConn_Sec_DNS_IP"});
    chain({"E_ModbusTCPSlave_IP", "E_ModbusTCPSlave_SM", "E_ModbusTCPSlave_GAT"});
}

void TFParGen::Order_TAB_Panels() {
    Order_TAB_Panels_352();
}

void TFParGen::Order_TAB_Panels_352() {
    static constexpr std::array<std::pair<std::string_view, int>, 5> order = {{
        {"CP_Ethernet_Connection", 1121},
        {"CP_Modbus_TCP_Slave", 470},
        {"CP_RS232", 427},
        {"CP_RS485_1", 436},
        {"CP_RS485_2", 445},
    }};
    int position = 0;
    for (const auto& [name, title] : order) {
        for (Par_Panel& p : panels_) {
            if (name != p.spec->name)
                continue;
            // Number and text are joined as they are, blanks included.
            p.title->setText(QString::number(position + 1) + QStringLiteral(". ") +
                             Ctx.Text(title));
            stack_->removeWidget(p.panel);
            stack_->insertWidget(position, p.panel);
            p.panel->show();
            ++position;
        }
    }
}

void TFParGen::Move_GroupBoxs() {
    // RePosition_Objects_352: with DHCP on the cable, the Modbus TCP slave
    // takes its address from the network.
    const bool dhcp =
        findChild<QCheckBox*>(QStringLiteral("CB_EthConn_En_DHCP_Cable"))->isChecked();
    for (const char* prefix :
         {"E_ModbusTCPSlave_IP", "E_ModbusTCPSlave_SM", "E_ModbusTCPSlave_GAT"})
        for (int i = 1; i <= 4; ++i)
            findChild<QLineEdit*>(Name(prefix) + QString::number(i))->setEnabled(!dhcp);
    findChild<QCheckBox*>(QStringLiteral("CB_ModbusTCPSlave_En_GAT"))->setEnabled(!dhcp);
}

void TFParGen::Set_Lang() {
    setWindowTitle(Ctx.Text(400));
    L_SW_Desc->setText(Ctx.Text(401));
    Btn_OK->setText(Ctx.Text(402));
    Btn_Cancel->setText(Ctx.Text(403));
    Btn_OK->setToolTip(Ctx.Text(404));
    Btn_Cancel->setToolTip(Ctx.Text(405));
    // The panel titles keep the language they were composed in.
    for (const Par_Panel& p : panels_) {
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const Par_Row& spec = p.spec->rows[i];
            const Par_Row_Widgets& w = p.rows[i];
            if (w.label != nullptr)
                w.label->setText(Ctx.Text(spec.caption));
            else if (auto* box = qobject_cast<QCheckBox*>(w.input))
                box->setText(Ctx.Text(spec.caption));
            if (spec.kind != Kind::Octets)
                w.input->setToolTip(Ctx.Text(spec.hint));
            const int first_octet_hint = spec.kind == Kind::Gateway ? spec.octet_hint : spec.hint;
            for (std::size_t o = 0; o < w.octets.size() && w.octets[o] != nullptr; ++o)
                w.octets[o]->setToolTip(Ctx.Text(first_octet_hint + static_cast<int>(o)));
        }
    }
}

void TFParGen::Form_Show() {
    Load_On_Show(*this, Ctx, [this] {
        loaded_ = Load_ParGen(Ctx.ws.File_ParGen);
        Show_Settings(loaded_);
    });
    Move_GroupBoxs();
}

QLineEdit* TFParGen::Edit(const QString& name) const {
    return findChild<QLineEdit*>(name);
}
QCheckBox* TFParGen::Box(const QString& name) const {
    return findChild<QCheckBox*>(name);
}
QComboBox* TFParGen::List(const QString& name) const {
    return findChild<QComboBox*>(name);
}

namespace {

// The serial lines of this build with the name part of their controls.
template <typename Settings> auto Serial_Lines(Settings& s) {
    return std::array<std::pair<const char*, decltype(&s.RS232)>, 3>{
        {{"RS232", &s.RS232}, {"RS485_1", &s.RS485_1}, {"RS485_2", &s.RS485_2}}};
}

} // namespace

void TFParGen::Show_Settings(const TParGen_Settings& s) {
    const auto octets = [this](const char* prefix, const TOctets& value) {
        for (std::size_t i = 0; i < value.size(); ++i)
            Edit(Name(prefix) + QString::number(i + 1))->setText(To_Q(value[i]));
    };
    Edit(QStringLiteral("E_EthConn_Device_Name"))->setText(To_Q(s.Eth_Conn_Device_Name));
    Box(QStringLiteral("CB_EthConn_En_DHCP_Cable"))->setChecked(s.Eth_Conn_DHCP_Cable);
    Box(QStringLiteral("CB_EthConn_En_DHCP_WiFi"))->setChecked(s.Eth_Conn_DHCP_WiFi);
    Box(QStringLiteral("CB_EthConn_Enable_DNS"))->setChecked(s.Eth_Conn_Enable_DNS);
    octets("E_EthConn_Pri_DNS_IP", s.Eth_Conn_Primary_DNS);
    octets("E_EthConn_Sec_DNS_IP", s.Eth_Conn_Secondary_DNS);
    octets("E_ModbusTCPSlave_IP", s.Modbus_TCP_Slave_IP);
    octets("E_ModbusTCPSlave_SM", s.Modbus_TCP_Slave_SM);
    Box(QStringLiteral("CB_ModbusTCPSlave_En_GAT"))->setChecked(s.Modbus_TCP_Slave_EN_GAT);
    octets("E_ModbusTCPSlave_GAT", s.Modbus_TCP_Slave_GAT);
    Edit(QStringLiteral("E_ModbusTCPSlave_Port"))->setText(To_Q(s.Modbus_TCP_Slave_Port));
    for (const auto& [name, line] : Serial_Lines(s)) {
        const QString part = Name(name);
        Box(QStringLiteral("CB_%1_Enable").arg(part))->setChecked(line->Enable);
        List(QStringLiteral("CB_%1_Baud").arg(part))->setCurrentIndex(line->Baud);
        List(QStringLiteral("CB_%1_Parity").arg(part))->setCurrentIndex(line->Parity);
        List(QStringLiteral("CB_%1_Stop_Bits").arg(part))->setCurrentIndex(line->Stop_Bits);
    }
}

TParGen_Settings TFParGen::Entered_Settings() const {
    const auto octets = [this](const char* prefix) {
        TOctets value;
        for (std::size_t i = 0; i < value.size(); ++i)
            value[i] = From_Q(Edit(Name(prefix) + QString::number(i + 1))->text());
        return value;
    };
    TParGen_Settings s = loaded_;
    s.Eth_Conn_Device_Name = From_Q(Edit(QStringLiteral("E_EthConn_Device_Name"))->text());
    s.Eth_Conn_DHCP_Cable = Box(QStringLiteral("CB_EthConn_En_DHCP_Cable"))->isChecked();
    s.Eth_Conn_DHCP_WiFi = Box(QStringLiteral("CB_EthConn_En_DHCP_WiFi"))->isChecked();
    s.Eth_Conn_Enable_DNS = Box(QStringLiteral("CB_EthConn_Enable_DNS"))->isChecked();
    s.Eth_Conn_Primary_DNS = octets("E_EthConn_Pri_DNS_IP");
    s.Eth_Conn_Secondary_DNS = octets("E_EthConn_Sec_DNS_IP");
    s.Modbus_TCP_Slave_IP = octets("E_ModbusTCPSlave_IP");
    s.Modbus_TCP_Slave_SM = octets("E_ModbusTCPSlave_SM");
    s.Modbus_TCP_Slave_EN_GAT = Box(QStringLiteral("CB_ModbusTCPSlave_En_GAT"))->isChecked();
    s.Modbus_TCP_Slave_GAT = octets("E_ModbusTCPSlave_GAT");
    s.Modbus_TCP_Slave_Port = From_Q(Edit(QStringLiteral("E_ModbusTCPSlave_Port"))->text());
    for (const auto& [name, line] : Serial_Lines(s)) {
        const QString part = Name(name);
        line->Enable = Box(QStringLiteral("CB_%1_Enable").arg(part))->isChecked();
        line->Baud = List(QStringLiteral("CB_%1_Baud").arg(part))->currentIndex();
        line->Parity = List(QStringLiteral("CB_%1_Parity").arg(part))->currentIndex();
        line->Stop_Bits = List(QStringLiteral("CB_%1_Stop_Bits").arg(part))->currentIndex();
    }
    return s;
}

void TFParGen::Btn_OKClick() {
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
