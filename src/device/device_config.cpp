/*
 * Turns a configuration folder into what the device emulator runs, and then decides which outputs
 * it gets. Read_Folder_Config compiles the folder in memory and gathers the results into one
 * Folder_Config: the compile report, the ParGen settings, the MQTT topic findings and publish
 * rules, and the register maps. Make_Outputs takes that Folder_Config, or none when a bare image
 * runs, together with the command-line options. It decides whether a Modbus RTU slave and an MQTT
 * link are set up, and builds the broker settings through Make_Mqtt_Settings. Secret_Files owns
 * the certificate files that Make_Mqtt_Settings writes, and its destructor unlinks every path it
 * handed out.
 */
#include "device_config.h"

#include "app/build_constants.h"
#include "app/startup.h"
#include "convert/plc_map.h"
#include "image/left_out.h"
#include "mqtt/mqtt_topic_check.h"
#include "mqtt/mqtt_topic_file.h"
#include "platform/program_folder.h"
#include "util/ascii.h"
#include "util/error.h"
#include "util/int_conv.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <unistd.h>

namespace vantorel::emu {

namespace fs = std::filesystem;

Folder_Config Read_Folder_Config(const std::string& folder) {
    std::error_code ec;
    // With an error_code, is_directory does not throw, so a missing path, a plain file or an error
    // while checking all end up here as the same message.
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("no configuration folder " + folder);
    Workspace ws;
    UI_Texts_Table texts;
    // The compile report speaks the user's language, as the configurator's does.
    Start_Workspace(ws, texts, Program_Folder(""), Executable_Folder() / build::Language_Folder,
                    Folder_Use::Read_Only);
    // Conf_Dir and Conf_Name are set before Set_Files, whose File_ParGen and File_MQTT_Topic are
    // read below.
    ws.Conf_Dir = folder;
    // As vantorel-cli names it, a trailing / or not.
    ws.Conf_Name = fs::path(folder.substr(0, folder.find_last_not_of('/') + 1)).filename().string();
    Set_Files(ws);
    Folder_Config c;
    try {
        const Bank_Result bank = Compile_Bank(ws);
        c.image = bank.image;
        c.compile_report = Compile_Report(texts, folder, bank);
        c.settings = Load_ParGen(ws.File_ParGen);
        // Kept is indexed by Par_Group. The Modbus_Slave bit makes Make_Outputs require a serial
        // line for the RTU slave.
        c.modbus_serial = c.settings.Kept.test(static_cast<std::size_t>(Par_Group::Modbus_Slave));
        TMQTT_Topics topics = Make_MQTT_Topics(texts);
        Load_MQTT_Topics(ws.File_MQTT_Topic, topics);
        // value_or("") keeps the field's rule that "" means no error.
        c.topics_error = Check_MQTT_Topics(topics, texts).value_or("");
        c.topic_warnings = Publish_Warnings(topics, texts);
        c.publish = Read_Publish_Rules(topics);
        c.name = ws.Conf_Name;
        // The lines are built once and written twice, so the HTML and CSV maps always list the
        // same rows.
        const std::vector<Register_Line> lines = Build_Register_Map(ws);
        c.registers_html = Write_Register_Map(lines, Map_Format::Html, texts, ws.Conf_Name);
        c.registers_csv = Write_Register_Map(lines, Map_Format::Csv, texts, ws.Conf_Name);
        // Gives one mnemonic per slot row, in slot order, with "" when no register line has that
        // row, so mnemonics stays index-aligned with bank.slot_rows. Each slot searches the lines
        // linearly.
        for (const int row : bank.slot_rows) {
            const auto line = std::find_if(lines.begin(), lines.end(),
                                           [row](const Register_Line& l) { return l.row == row; });
            c.mnemonics.push_back(line == lines.end() ? "" : line->mnemonic);
        }
    } catch (const File_Error& e) {
        // Only File_Error is converted, keeping its message that names the file. Other exceptions
        // pass through unchanged.
        throw std::runtime_error(e.what());
    }
    return c;
}

// Results are not checked, so a path that is already gone does not stop the others from being
// removed.
Secret_Files::~Secret_Files() {
    for (const std::string& p : paths_)
        ::unlink(p.c_str());
}

std::string Secret_Files::Add(const std::string& text, const char* what) {
    // TMPDIR is used only when it is set and not empty; otherwise the files go in /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantorel-device-XXXXXX";
    // mkstemp makes the file 0600, for the user alone.
    const int fd = ::mkstemp(path.data());
    if (fd < 0)
        throw std::runtime_error(std::string("MQTT: no file for the ") + what + ": " +
                                 std::strerror(errno));
    // The path is recorded before anything is written, so that a failed write below still leaves
    // the file for the destructor to unlink.
    paths_.push_back(path);
    // write may take fewer bytes than asked, so the loop advances by n until the whole text is
    // out. An empty text writes nothing and returns an empty file. A return of 0 or -1 throws
    // instead of looping forever.
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error(std::string("MQTT: the ") + what +
                                     " cannot be written: " + std::strerror(errno));
        }
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return path;
}

namespace {

int Number_In(std::string_view text, int low, int high, const std::string& what) {
    // The text is trimmed before the decimal conversion, so " 1883 " gives 1883. The error message
    // still shows the text as given. Both bounds are inclusive.
    const auto v = Str_To_Int(Trim(text), Int_Digits::Decimal);
    if (!v || *v < low || *v > high)
        throw std::invalid_argument("MQTT: " + what + " is not a number from " +
                                    std::to_string(low) + " to " + std::to_string(high) + ": " +
                                    std::string(text));
    return *v;
}

// A stable client ID for a folder on a machine: the same after a restart,
// so that a broker keeps the session of a converter that asked for one.
std::string Generated_Client_Id(const std::string& folder) {
    // The buffer is zeroed and one byte is held back, so the host name stays NUL-terminated even
    // when gethostname truncates it.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    std::error_code ec;
    // Canonical form makes spellings such as "cfg/" and "./cfg" of one folder hash alike. If this
    // fails, ec is set and where is empty, so the ID depends on the host alone.
    const std::string where = fs::weakly_canonical(folder, ec).string();
    const std::size_t h = std::hash<std::string>{}(std::string(host) + '\n' + where);
    char id[32];
    // Only the low 32 bits are kept, as 8 hex digits: a hash of 0x1234abcd5678ef90 gives
    // "vantorel-5678ef90".
    std::snprintf(id, sizeof id, "vantorel-%08zx", h & 0xFFFFFFFF);
    return id;
}

} // namespace

std::optional<Mqtt_Settings> Make_Mqtt_Settings(const TParGen_Settings& s,
                                                const std::optional<Broker_Url>& broker,
                                                const std::string& folder, Secret_Files& files) {
    const auto& m = s.MQTT;
    const auto& t = s.TLS;
    Mqtt_Settings out;
    bool tls = t.Enable;
    const std::string server(Trim(m.Server));
    std::optional<int> port;
    // A command-line broker replaces host, port and TLS all together, overriding even the TLS
    // group's Enable.
    if (broker) {
        out.host = broker->host;
        port = broker->port;
        tls = broker->tls;
    } else if (server.starts_with("mqtt://") || server.starts_with("mqtts://")) {
        const Broker_Url url = Parse_Broker_Url(server);
        out.host = url.host;
        port = url.port;
        tls = tls || url.tls;
    } else {
        out.host = server;
    }
    // An empty host means no broker at all. Make_Outputs decides whether that is an error.
    if (out.host.empty())
        return std::nullopt;
    if (!port)
        port = broker || Trim(m.Port).empty() ? (tls ? 8883 : 1883)
                                              : Number_In(m.Port, 1, 65535, "the server port");
    out.port = *port;
    out.client_id =
        Trim(m.Client_Id).empty() ? Generated_Client_Id(folder) : std::string(Trim(m.Client_Id));
    // An empty keep alive leaves out.keep_alive as Mqtt_Settings sets it. 0 is accepted.
    if (!Trim(m.Keep_Alive).empty())
        out.keep_alive = Number_In(m.Keep_Alive, 0, 65535, "the keep alive");
    out.clean = m.Clean;
    if (m.Will_Flag) {
        // The will topic goes through the same check as a publish topic, and its error text is
        // appended to the message.
        if (const auto error = Publish_Topic_Error(m.Will_Topic))
            throw std::invalid_argument("MQTT: the will topic " + *error);
        out.will = Mqtt_Will{m.Will_Topic, m.Will_Message, m.Will_QoS, m.Will_Retained};
    }
    out.user = m.User_Name;
    out.password = m.Password;
    if (tls) {
        Mqtt_Tls settings;
        // The broker is always verified: without the configuration's CA,
        // against the system's.
        if (t.Server_Auth && !Trim(t.Server_Certificate).empty())
            settings.ca_file = files.Add(t.Server_Certificate, "CA certificate");
        // A file is written only for what is used. If the key cannot be written after the
        // certificate was, the certificate file still stays with files until it is destroyed.
        if (t.Client_Auth) {
            if (Trim(t.Client_Certificate).empty() || Trim(t.Client_Key).empty())
                throw std::invalid_argument(
                    "MQTT: client authentication needs the client certificate and its key");
            settings.cert_file = files.Add(t.Client_Certificate, "client certificate");
            settings.key_file = files.Add(t.Client_Key, "client key");
            settings.key_password = t.Client_Key_Password;
        }
        out.tls = std::move(settings);
    }
    return out;
}

namespace {

constexpr std::array<const char*, 3> Channel_Options = {"--rs232", "--rs485-1", "--rs485-2"};

Rtu_Settings Rtu_Of(const TParGen_Settings::TModbus_Slave& m) {
    Rtu_Settings r;
    r.serial.baud = static_cast<std::uint32_t>(
        Str_To_Int_Def(Baud_Rate_Texts[static_cast<std::size_t>(m.Baud)], 115200));
    r.serial.parity = m.Parity;
    // The setting counts from zero: a value of 0 means one stop bit and 1 means two.
    r.serial.stop_bits = m.Stop_Bits + 1;
    // Text that is not a decimal number becomes -1, so it fails the same 1 to 247 range check as
    // an ID that is out of range.
    const int id = Str_To_Int_Def(Trim(m.Device_Id), -1, Int_Digits::Decimal);
    if (id < 1 || id > 247)
        throw std::invalid_argument("Modbus RTU: the device ID is not a number from 1 to 247: " +
                                    m.Device_Id);
    r.device_id = static_cast<std::uint8_t>(id);
    return r;
}

} // namespace

Device_Outputs Make_Outputs(const Device_Options& options, const Folder_Config* folder,
                            Secret_Files& files, std::FILE* info) {
    Device_Outputs out;
    out.folder = folder;
    // Without a folder, --modbus-rtu takes the defaults of a fresh TParGen_Settings for baud,
    // parity, stop bits and device ID.
    const TParGen_Settings defaults;
    const TParGen_Settings& s = folder ? folder->settings : defaults;
    if (folder) {
        std::fputs(folder->compile_report.c_str(), info);
        if (!folder->topics_error.empty())
            std::fprintf(info, "MQTT_Set_Topic.xml: %s (rows that fail are not published)\n",
                         folder->topics_error.c_str());
        for (const std::string& w : folder->topic_warnings)
            std::fprintf(info, "MQTT_Set_Topic.xml: %s\n", w.c_str());
        // Setting the clock is the system's work, not a converter process's.
        if (!Trim(s.NTP.Server).empty())
            std::fprintf(info,
                         "NTP: %s is not asked; $TIME$ and the reports take the system clock, "
                         "keep it synchronised (systemd-timesyncd, chrony)\n",
                         std::string(Trim(s.NTP.Server)).c_str());
    }
    if (folder && folder->modbus_serial) {
        // The line the group names serves Modbus; its device comes from the
        // channel's option unless --modbus-rtu names one.
        const int channel = std::clamp(s.Modbus_Slave.Serial_Port, 0, 2);
        const Source& source = options.sources[static_cast<std::size_t>(channel)];
        out.rtu = Rtu_Of(s.Modbus_Slave);
        out.rtu_channel = channel;
        // An explicit --modbus-rtu wins. Otherwise only a source that is a plain device path can
        // lend its path: tcp:, file: or pty sources cannot.
        out.rtu->path = options.modbus_rtu;
        if (out.rtu->path.empty() && source.kind == Source::Kind::Device)
            out.rtu->path = source.path;
        if (out.rtu->path.empty())
            throw std::invalid_argument(
                std::string("the configuration serves Modbus RTU on ") +
                std::string(Serial_Channel_Names[static_cast<std::size_t>(channel)]) +
                ": give its serial device with " +
                Channel_Options[static_cast<std::size_t>(channel)] +
                " DEVICE or --modbus-rtu DEVICE");
    } else if (!options.modbus_rtu.empty()) {
        // Here rtu_channel is not set, so the RTU line takes no NMEA channel away.
        out.rtu = Rtu_Of(s.Modbus_Slave);
        out.rtu->path = options.modbus_rtu;
    }
    // Without a folder there is no MQTT, since an image holds no topics, and Parse_Options already
    // refuses --mqtt and --mqtt-broker without --config.
    if (!folder)
        return out;
    auto mqtt = Make_Mqtt_Settings(s, options.broker, options.config, files);
    // With --mqtt, a missing broker or an empty publish table is an error. Without it, the same
    // cases only skip MQTT, with a notice in the second.
    if (options.mqtt && !mqtt)
        throw std::invalid_argument(
            "--mqtt: no broker: the folder sets no MQTT server and --mqtt-broker is not given");
    if (options.mqtt && folder->publish.empty())
        throw std::invalid_argument("--mqtt: the folder has no topic to publish");
    if (mqtt && folder->publish.empty()) {
        std::fprintf(info, "MQTT: the folder has no topic to publish, no broker is connected\n");
        return out;
    }
    if (mqtt) {
        out.mqtt = std::move(mqtt);
        out.publish = folder->publish;
    }
    return out;
}

} // namespace vantorel::emu
