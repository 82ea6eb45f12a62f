// The MQTT output against Debian's broker on a free loopback port: a
// recorded log replayed through a configuration folder, the messages read by
// mosquitto_sub and checked against the test's own reading of the log and of
// the registers; logins, TLS and the will.
#ifdef VANTOREL_DEVICE
#include "config_folder.h"
#include "device_process.h"
#include "modbus_client.h"
#include "mqtt_broker.h"
#include "nmea_log.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

namespace vantorel::test {
namespace {

// The recorded log that the device replays from a file in most tests here; the first test also
// parses it itself to get the payloads it expects.
const std::string Saab_Log = "gpsd_saab-r4.log";

// One parsed subscriber line; the -1 defaults mark a Message that came from value_or(Message{})
// rather than from a line.
struct Message {
    int qos = -1;
    int retained = -1;
    std::string payload;
};

// The last message on the topic in a subscriber's "%t %q %r %p" lines.
std::optional<Message> Last_Message(const std::string& output, const std::string& topic) {
    std::optional<Message> last;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        // Matching the topic plus a space keeps a topic from also matching lines of a longer topic
        // that merely starts with it.
        if (!line.starts_with(topic + " "))
            continue;
        std::istringstream fields(line.substr(topic.size() + 1));
        Message m;
        fields >> m.qos >> m.retained;
        // Skips only the one space after the retained flag, so a payload keeps any leading spaces
        // of its own and runs to the end of the line.
        fields.get();
        std::getline(fields, m.payload);
        // Later matches overwrite earlier ones, so the result is the last message; it stays
        // nullopt when no line matched.
        last = m;
    }
    return last;
}

// Counts occurrences of text anywhere in output, not lines. The search resumes one character after
// each hit, so overlapping hits count too.
int Count_Lines(const std::string& output, const std::string& text) {
    int n = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + 1))
        ++n;
    return n;
}

// Decodes standard base64 by collecting 6 bits per character and emitting a byte whenever 8 or
// more are pending. The first character outside the alphabet, such as '=' padding, ends the input.
// For example "AAEC": after the second A, 12 bits are pending, a 0 goes out and 4 remain; E (4)
// makes 10, so 1 goes out; C (2) makes 8, so 2 goes out, giving {0, 1, 2}.
std::vector<std::uint8_t> Base64_Decode(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> out;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : text) {
        const auto v = alphabet.find(c);
        if (v == std::string::npos)
            break;
        bits = bits << 6 | static_cast<std::uint32_t>(v);
        if ((count += 6) >= 8) {
            count -= 8;
            // The cast keeps only the low 8 bits; bits already emitted stay above them in bits and
            // later fall off the top of the 32-bit word.
            out.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    return out;
}

// Reads n bytes starting at index from as one big-endian unsigned number. For example, {0x01,
// 0x02} with from 0 and n 2 gives 258. There is no bounds check, so the caller keeps from + n
// within b.
std::uint64_t Be(const std::vector<std::uint8_t>& b, int from, int n) {
    std::uint64_t v = 0;
    for (int i = from; i < from + n; ++i)
        v = v << 8 | b[static_cast<std::size_t>(i)];
    return v;
}

// Byte offsets in the device's data where log fields land, as the publish rows below read them:
// degrees at 0, the N/S letter at 1, minutes as a 4-byte float at 2 to 5, heading at 6 to 9, year
// at 10 and 11, and speed from 12.
const std::vector<Access_Row> Nav_Rules = {
    {"GGA", "Latitude, Degrees [decimal]", 0},
    {"GGA", "Latitude, Direction [character]", 1},
    {"GGA", "Latitude, Minutes [floating point]", 2},
    {"HDT", "Heading, degrees True, Number [floating point]", 6},
    {"ZDA", "year [decimal]", 10},
    {"RMC", "Speed over ground, knots [floating point]", 12},
};

// Points the device at the loopback broker; the tests append their own keys to this list.
std::vector<std::pair<std::string, std::string>> Broker_Keys(int port) {
    return {{"MQTT_Server_URL", "127.0.0.1"}, {"MQTT_Server_Port", std::to_string(port)}};
}

// Skips every test when mosquitto is missing. dir gives each test its own folder for
// configurations and password files.
struct Mqtt_Fixture : ::testing::Test {
    void SetUp() override {
        if (!Mqtt_Broker::Installed())
            GTEST_SKIP() << "mosquitto is not installed (scripts/install-deps)";
    }
    Temp_Dir dir;
};

TEST_F(Mqtt_Fixture, PublishesTheLogAsAnIndependentReadingOfItExpects) {
    Mqtt_Broker broker;
    Mqtt_Subscriber sub(broker.Port());
    // Each row gives topic, type, width in bytes and byte position, then the QoS the checks below
    // expect (0, 1 and 2 for the first three). The heading row is also retained and uses a JSON
    // template with the mnemonic Heading. The rows from t/int4 on overlap other fields, so their
    // expected values come from the register bytes rather than from the log.
    const std::string folder =
        Write_Config(dir, "ship", Broker_Keys(broker.Port()), Nav_Rules,
                     {{"t/int1", "Int", 1, 0, 0},
                      {"t/string", "String", 1, 1, 1},
                      {"t/float4", "Float", 4, 2, 2},
                      {"t/heading", "Float", 4, 6, 1, true,
                       "{\"v\":$VALUE$,\"t\":\"$TOPIC$\",\"m\":\"$MNEMONIC$\",\"at\":\"$TIME$\"}",
                       true, 0, "Heading"},
                      {"t/int2", "Int", 2, 10},
                      {"t/int4", "Int", 4, 2},
                      {"t/int8", "Int", 8, 2},
                      {"t/float8", "Float", 8, 6},
                      {"t/base64", "Base64", 16, 0}});
    // Port 0 for both listeners lets the device pick free ports, which the test then reads back
    // from its output.
    Running_Device device(
        {"--config", folder, "--port", "0", "--boot-port", "0", "--rs232",
         "file:" + std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/" + Saab_Log,
         "--fast"});
    // Wait_For returns the regex's first capture, here the Modbus TCP port. atoi of an empty
    // string gives 0, which the assertion catches.
    const int port = std::atoi(device.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(port, 0) << device.Output();
    // The replay and the broker connection must both be done before any register or message is
    // compared.
    ASSERT_FALSE(device.Wait_For("replayed").empty()) << device.Output();
    ASSERT_FALSE(device.Wait_For("MQTT: connected to").empty()) << device.Output();

    // The log as the test reads it.
    const auto log = Log_Lines(Saab_Log);
    // After the address, GGA field 1 is the latitude as ddmm.mmmm (e.g. 4807.038) and RMC field 6
    // is the speed. Both must be present in the log.
    const std::string lat = Last(log, "GGA", 1);
    const std::string speed = Last(log, "RMC", 6);
    ASSERT_FALSE(lat.empty() || speed.empty());
    // The registers once the log is in; the messages of QoS 1 and 2 take
    // longer than those of QoS 0: wait for each row's last value.
    Modbus_Client master(port);
    // Reads the first 16 bytes of the data. int8 is bytes 2 to 9 taken as one signed big-endian
    // number, spanning the minutes and the heading.
    const auto bytes = master.Bytes(0, 16);
    ASSERT_EQ(bytes.size(), 16u);
    const std::string int8 = std::to_string(static_cast<std::int64_t>(Be(bytes, 2, 8)));
    // With 4807.038 this gives 07.038, the float published from byte 2.
    const std::string minutes = lat.substr(2);
    // True once the rows sent last have their final values. int8 must match the registers and
    // float4 the log's minutes, while string and heading need only have arrived.
    auto settled = [&] {
        const std::string o = sub.Output();
        const auto f4 = Last_Message(o, "t/float4");
        return Last_Message(o, "t/int8").value_or(Message{}).payload == int8 && f4 &&
               std::stof(f4->payload) == std::stof(minutes) && Last_Message(o, "t/heading") &&
               Last_Message(o, "t/string");
    };
    // Polls up to 250 times, 20 ms apart, 5 s in all. A timeout is not fatal here, because the
    // assertions below report whatever is missing.
    for (int i = 0; i < 250 && !settled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // One snapshot of the output, so every check below sees the same set of messages.
    const std::string out = sub.Output();
    auto payload = [&](const std::string& topic) {
        return Last_Message(out, topic).value_or(Message{}).payload;
    };

    for (const char* topic : {"t/int1", "t/string", "t/float4", "t/heading", "t/int2", "t/int4",
                              "t/float8", "t/base64"})
        ASSERT_TRUE(Last_Message(out, topic)) << topic << "\n" << out << device.Output();
    // stoi drops a leading zero, so degrees 05 are expected as 5.
    EXPECT_EQ(payload("t/int1"), std::to_string(std::stoi(lat.substr(0, 2))));
    // GGA field 2 is the N or S letter, published as a one-byte string.
    EXPECT_EQ(payload("t/string"), Last(log, "GGA", 2));
    EXPECT_EQ(std::stof(payload("t/float4")), std::stof(lat.substr(2)));
    // ZDA field 3 is the year, the 2-byte integer at byte 10.
    EXPECT_EQ(payload("t/int2"), Last(log, "ZDA", 3));
    const std::string heading = payload("t/heading");
    const float heading_value = std::stof(Last(log, "HDT", 0));
    // The template puts the value first, so the text after the first colon starts with it, and
    // stof stops at the following comma. For example, {"v":123.4,"t":... gives 123.4.
    EXPECT_EQ(std::stof(heading.substr(heading.find(':') + 1)), heading_value) << heading;
    EXPECT_NE(heading.find(R"("t":"t/heading","m":"Heading","at":")"), std::string::npos);
    // $TIME$ must expand to a UTC time with milliseconds, and the object must close right after
    // it.
    EXPECT_TRUE(std::regex_search(
        heading, std::regex(R"("at":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z"\}$)")))
        << heading;
    // The wider rows over the same bytes, decoded from the registers.
    EXPECT_EQ(payload("t/int4"), std::to_string(static_cast<std::int32_t>(Be(bytes, 2, 4))));
    EXPECT_EQ(payload("t/int8"), int8);
    // Bytes 6 to 13 cover the heading, the year and the start of the speed, so this double has no
    // meaning in the log. Because it is compared exactly, the payload must print enough digits to
    // give back the same double.
    const double float8 = std::bit_cast<double>(Be(bytes, 6, 8));
    EXPECT_EQ(std::strtod(payload("t/float8").c_str(), nullptr), float8);
    // All 16 bytes, 24 base64 characters with padding, must decode to exactly the register bytes.
    EXPECT_EQ(Base64_Decode(payload("t/base64")), bytes);

    // Each row's QoS, and the retained row for a subscriber that comes late.
    EXPECT_EQ(Last_Message(out, "t/int1")->qos, 0);
    EXPECT_EQ(Last_Message(out, "t/string")->qos, 1);
    EXPECT_EQ(Last_Message(out, "t/float4")->qos, 2);
    // A live subscriber gets the heading with the retained flag 0, because in MQTT only a delivery
    // from the broker's store sets that flag; the late subscriber below sees 1 1.
    EXPECT_EQ(Last_Message(out, "t/heading")->retained, 0);
    Mqtt_Subscriber late(broker.Port());
    ASSERT_FALSE(late.Wait_For("t/heading 1 1 ").empty()) << late.Output();
    EXPECT_EQ(Last_Message(late.Output(), "t/heading")->payload, heading);
    // int1 is not retained, so a subscriber that arrives after publication never sees it.
    EXPECT_FALSE(Last_Message(late.Output(), "t/int1"));

    // The diagnostic registers tell a PLC about the broker.
    const auto diag = master.Read(1018, 8, true);
    ASSERT_EQ(diag.size(), 8u);
    EXPECT_EQ(diag[1], 1); // connected
    EXPECT_GT(diag[3], 9); // published
    EXPECT_EQ(diag[5], 0); // dropped
}

TEST_F(Mqtt_Fixture, ALoginIsCheckedAndARefusalReportedOnce) {
    const std::string passwd = Find_Program("mosquitto_passwd");
    if (passwd.empty())
        GTEST_SKIP() << "mosquitto_passwd is not installed";
    // The password file is created empty first, so that -b only has to add the user to it.
    dir.Write("passwd", "");
    ASSERT_EQ(Run_Program(passwd, {"-b", (dir / "passwd").string(), "skipper", "s3cret-pw"}).status,
              0);
    // With anonymous clients refused, only the user and password in the file can connect.
    Mqtt_Broker broker("allow_anonymous false\npassword_file " + (dir / "passwd").string() + "\n");
    const int port = broker.Port();
    // Both configurations share the broker and the user name and differ only in the password.
    auto keys = [&](const char* password) {
        auto k = Broker_Keys(port);
        k.insert(k.end(), {{"MQTT_User_Name", "skipper"}, {"MQTT_Password", password}});
        return k;
    };
    const std::vector<Publish_Row> rows = {{"t/int1", "Int", 1, 0}};
    const auto log =
        "file:" + std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/" + Saab_Log;

    Running_Device wrong({"--config", Write_Config(dir, "wrong", keys("not-it"), Nav_Rules, rows),
                          "--port", "0", "--boot-port", "0", "--rs232", log, "--fast"});
    // Three tries in 3.5 s (after 1 s, then 2 s), one line.
    ASSERT_FALSE(wrong.Wait_For("refused the connection").empty()) << wrong.Output();
    // Waiting 3.5 s after the first refusal lets both retries fail, so the single line counted
    // below shows that repeated refusals are kept quiet.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    // SIGUSR1 makes the device print its status. Waiting for that line ensures that the output
    // checked next includes everything logged before it.
    wrong.Signal(SIGUSR1);
    ASSERT_FALSE(wrong.Wait_For("mqtt: connected no").empty()) << wrong.Output();
    EXPECT_EQ(Count_Lines(wrong.Output(), "refused the connection"), 1) << wrong.Output();
    // The wrong password must never appear in the log.
    EXPECT_EQ(wrong.Output().find("not-it"), std::string::npos);

    Running_Device right({"--config",
                          Write_Config(dir, "right", keys("s3cret-pw"), Nav_Rules, rows), "--port",
                          "0", "--boot-port", "0", "--rs232", log, "--fast"});
    ASSERT_FALSE(right.Wait_For("MQTT: connected to").empty()) << right.Output();
    EXPECT_NE(right.Output().find("user skipper, password set"), std::string::npos);
    // The log names the user but not the password; searching for the prefix also catches a partly
    // printed password.
    EXPECT_EQ(right.Output().find("s3cret"), std::string::npos);
}

TEST_F(Mqtt_Fixture, TlsVerifiesTheBrokerAndShowsTheConvertersCertificate) {
    Temp_Dir certs;
    // Provides the CA, the server and client pairs, and other.crt, which does not verify the
    // broker, as the last case shows.
    ASSERT_TRUE(Make_Certificates(certs));
    auto file = [&](const char* name) { return (certs / name).string(); };
    const std::string tls_listener = "allow_anonymous true\ncafile " + file("ca.crt") +
                                     "\ncertfile " + file("server.crt") + "\nkeyfile " +
                                     file("server.key") + "\n";
    // Both brokers share the same listener settings. server_only accepts clients that offer no
    // certificate.
    Mqtt_Broker server_only(tls_listener);
    // This one asks for the converter's certificate too.
    Mqtt_Broker broker(tls_listener + "require_certificate true\n");
    const auto log =
        "file:" + std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/" + Saab_Log;
    // ca names the file whose PEM text, not its path, becomes the trusted CA. client_auth adds the
    // client certificate and key, and a non-zero port picks a broker other than the strict one.
    auto keys = [&](const char* ca, bool client_auth = true, int port = 0) {
        auto k = Broker_Keys(port ? port : broker.Port());
        k.insert(k.end(), {{"TLS_Enable", "1"},
                           {"TLS_En_Server_Auth", "1"},
                           {"TLS_Server_Cert", Read_All(file(ca))}});
        if (client_auth)
            k.insert(k.end(), {{"TLS_En_Client_Auth", "1"},
                               {"TLS_Client_Cert", Read_All(file("client.crt"))},
                               {"TLS_Client_Key", Read_All(file("client.key"))}});
        return k;
    };
    const std::vector<Publish_Row> rows = {{"t/int2", "Int", 2, 10, 1}};

    Running_Device good({"--config", Write_Config(dir, "good", keys("ca.crt"), Nav_Rules, rows),
                         "--port", "0", "--boot-port", "0", "--rs232", log, "--fast"});
    ASSERT_FALSE(good.Wait_For("MQTT: connected to").empty()) << good.Output() << broker.Output();
    EXPECT_NE(good.Output().find("TLS verified against the configuration's CA, client certificate"),
              std::string::npos);
    // The certificates lie in private files while the program runs, and go with it.
    std::vector<std::string> secrets;
    // Scans the system temp folder for the device's files and keeps those holding exactly the
    // client key; each must be readable and writable by the owner only.
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
        if (e.path().filename().string().starts_with("vantorel-device-")) {
            struct stat st {};
            ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
            if (Read_All(e.path()) == Read_All(file("client.key"))) {
                EXPECT_EQ(st.st_mode & 0777, 0600u);
                secrets.push_back(e.path().string());
            }
        }
    EXPECT_FALSE(secrets.empty());
    // After a normal stop, every such key file must be gone.
    good.Stop();
    for (const auto& s : secrets)
        EXPECT_FALSE(std::filesystem::exists(s)) << s;

    // Server authentication alone, where the broker asks for no more; and
    // where it does, a refusal told once.
    Running_Device plain_tls(
        {"--config",
         Write_Config(dir, "server_only", keys("ca.crt", false, server_only.Port()), Nav_Rules,
                      rows),
         "--port", "0", "--boot-port", "0"});
    // No log is replayed here, because connecting needs no data.
    ASSERT_FALSE(plain_tls.Wait_For("MQTT: connected to").empty()) << plain_tls.Output();
    // Connects to the broker that demands a client certificate while offering none, so the
    // handshake fails and the device says it will retry.
    Running_Device no_cert({"--config",
                            Write_Config(dir, "no_cert", keys("ca.crt", false), Nav_Rules, rows),
                            "--port", "0", "--boot-port", "0"});
    ASSERT_FALSE(no_cert.Wait_For("cannot connect to .*retrying").empty()) << no_cert.Output();

    Running_Device other({"--config",
                          Write_Config(dir, "other", keys("other.crt"), Nav_Rules, rows), "--port",
                          "0", "--boot-port", "0", "--rs232", log, "--fast"});
    ASSERT_FALSE(other.Wait_For("certificate verify failed").empty()) << other.Output();
    // 1.5 s spans the first retry for both other and no_cert, so any repeated message would show
    // up in the counts below.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Count_Lines(other.Output(), "certificate verify failed"), 1) << other.Output();
    EXPECT_EQ(Count_Lines(no_cert.Output(), "cannot connect"), 1) << no_cert.Output();
    // no_cert must never get connected.
    EXPECT_EQ(no_cert.Output().find("connected to"), std::string::npos) << no_cert.Output();
}

TEST_F(Mqtt_Fixture, TheWillIsPublishedWhenTheConverterIsKilled) {
    Mqtt_Broker broker;
    Mqtt_Subscriber sub(broker.Port());
    auto keys = Broker_Keys(broker.Port());
    // The will goes out from the broker only when the connection drops without a clean disconnect;
    // a 5 s keep-alive is configured.
    keys.insert(keys.end(), {{"MQTT_Will_Flag", "1"},
                             {"MQTT_Will_Topic", "ship/status"},
                             {"MQTT_Will_Message", "offline"},
                             {"MQTT_Will_QoS", "1"},
                             {"MQTT_Keep_Alive", "5"}});
    Running_Device device({"--config",
                           Write_Config(dir, "will", keys, Nav_Rules, {{"t/int1", "Int", 1, 0}}),
                           "--port", "0", "--boot-port", "0"});
    ASSERT_FALSE(device.Wait_For("MQTT: connected to").empty()) << device.Output();
    // Before the kill, the will must not have been published.
    EXPECT_EQ(sub.Output().find("ship/status"), std::string::npos);
    // SIGKILL gives the device no chance to disconnect cleanly. The will is expected at QoS 1 and
    // not retained.
    device.Stop(SIGKILL);
    EXPECT_FALSE(sub.Wait_For("ship/status 1 0 offline").empty()) << sub.Output();
}

} // namespace
} // namespace vantorel::test
#endif
