// vantorel-device on a configuration folder: what it refuses, and why.
#ifdef VANTOREL_DEVICE
#include "config_folder.h"
#include "device_process.h"
#include "test_image.h"

#include <gtest/gtest.h>

namespace vantorel::test {
namespace {

// Each folder differs from plain by the keys that make it unusable. Each case must give its exit
// status and a text in standard error.
TEST(DeviceConfig, FoldersAndOutputsThatCannotRunAreRefused) {
    Temp_Dir dir;
    // An image with no rules, used where a case gives an image path instead of a folder.
    const auto image = Make_Image({});
    const std::string bank =
        dir.Write("bank.bin", {reinterpret_cast<const char*>(image.data()), image.size()}).string();
    const std::vector<Access_Row> rule = {
        {"HDT", "Heading, degrees True, Number [floating point]", 0}};
    const std::vector<Publish_Row> topic = {{"t/h", "Float", 4, 0}};
    // plain has RS232 enabled and one HDT rule, and nothing the other folders add.
    const std::string plain = Write_Config(dir, "plain", {}, rule, {});
    const std::string broker = Write_Config(
        dir, "broker", {{"MQTT_Server_URL", "127.0.0.1"}, {"MQTT_Server_Port", "1"}}, rule, {});
    // Has topics to publish but no broker address in ParGen.xml.
    const std::string no_server = Write_Config(dir, "no_server", {}, rule, topic);
    const std::string rtu =
        Write_Config(dir, "rtu", {{"Modbus_Slave_Serial", "RS485 2"}}, rule, {});
    const std::string bad_id =
        Write_Config(dir, "bad_id", {{"Modbus_Slave_ID_Device", "248"}}, rule, {});
    const std::string keep_alive =
        Write_Config(dir, "keep_alive",
                     {{"MQTT_Server_URL", "127.0.0.1"}, {"MQTT_Keep_Alive", "70000"}}, rule, topic);
    const std::string no_key = Write_Config(dir, "no_key",
                                            {{"MQTT_Server_URL", "127.0.0.1"},
                                             {"TLS_Enable", "1"},
                                             {"TLS_En_Client_Auth", "1"},
                                             {"TLS_Client_Cert", "-----BEGIN CERTIFICATE-----"}},
                                            rule, topic);
    const std::string will = Write_Config(
        dir, "will",
        {{"MQTT_Server_URL", "127.0.0.1"}, {"MQTT_Will_Flag", "1"}, {"MQTT_Will_Topic", "a/#"}},
        rule, topic);
    // ParGen.xml is then replaced by a truncated document that cannot be parsed.
    const std::string broken = Write_Config(dir, "broken", {}, rule, {});
    dir.Write("broken/ParGen.xml", "<Par_Gen><RS232_ENABLE>");
    // The cases give status 2 for command lines that cannot be used and 1 for folders or settings
    // the device cannot run.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } const cases[] = {
        {{bank, "--config", plain}, 2, "an image and --config exclude each other"},
        {{bank, "--mqtt"}, 2, "MQTT needs --config"},
        {{"--config", plain, "--mqtt-broker", "http://127.0.0.1"}, 2, "give mqtt://HOST[:PORT]"},
        {{"--config", plain, "--mqtt-broker", "mqtt://127.0.0.1:0"}, 2, "not a port number"},
        {{"--config", plain, "--mqtt-broker", "mqtt://[::1"}, 2, "no ] after the address"},
        {{"--config", plain, "--modbus-rtu", ""}, 2, "--modbus-rtu: no device given"},
        {{"--config", (dir / "missing").string()}, 1, "no configuration folder"},
        {{"--config", broken}, 1, "ParGen.xml"},
        {{"--config", plain, "--mqtt"}, 1, "--mqtt: no broker"},
        {{"--config", broker, "--mqtt"}, 1, "--mqtt: the folder has no topic to publish"},
        {{"--config", no_server, "--mqtt"}, 1, "--mqtt: no broker"},
        {{"--config", rtu},
         1,
         "Modbus RTU on RS485 2: give its serial device with --rs485-2 DEVICE"},
        {{"--config", bad_id, "--modbus-rtu", "/dev/null"},
         1,
         "device ID is not a number from 1 to 247: 248"},
        {{"--config", plain, "--modbus-rtu", "/dev/null"}, 1, "not a terminal"},
        {{"--config", keep_alive}, 1, "keep alive is not a number from 0 to 65535: 70000"},
        {{"--config", no_key}, 1, "client authentication needs the client certificate and its key"},
        {{"--config", will}, 1, "the will topic holds a wildcard"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Port 0 for both listeners lets the system pick free ports, so a run that got past the
        // checks would not clash with other tests.
        args.insert(args.end(), {"--port", "0", "--boot-port", "0"});
        // Ten seconds bound a run that does not refuse.
        const Cli_Result r = Run_Program(VANTOREL_DEVICE, args, std::chrono::seconds(10));
        // The expected message is printed on failure to show which case it was.
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace vantorel::test
#endif
