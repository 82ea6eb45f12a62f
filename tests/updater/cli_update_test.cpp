// vantorel-cli update: the parameter file the update window writes, and the
// updater run in console mode against a loopback device, its status passed on.
#include "cli_run.h"
#include "loopback_device.h"
#include "temp_dir.h"
#include "util/xml.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Loopback_Device;
using test::Run_Cli;

// Each test gets a new home folder holding a copy of the example project Ship1 and a 70000-byte
// firmware file.
class Cli_Update : public ::testing::Test {
protected:
    Cli_Update() {
        fs::create_directories(home / "PROJECTS");
        fs::copy(fs::path(VANTOREL_SOURCE_DIR) / "examples" / "Ship1", home / "PROJECTS" / "Ship1");
        // The firmware's file name contains a space, so its path has to reach the updater as a
        // single argument.
        firmware = home.Write("images/fw 2.sim", std::string(70000, '\x5A'));
    }
    test::Cli_Result Update(const Loopback_Device& device, std::vector<std::string> more = {}) {
        // Extra arguments are appended after the port. Each run is allowed up to 60 s.
        std::vector<std::string> args{"update",    "Ship1",  "--ip",
                                      "127.0.0.1", "--port", std::to_string(device.Port())};
        args.insert(args.end(), more.begin(), more.end());
        return Run_Cli(home.path(), args, std::chrono::seconds(60));
    }
    // Per operation of the parameter file: its file and whether it reads back.
    std::vector<std::string> Operations() const {
        // The parameter file is written to the home folder by the command itself. Each operation
        // becomes its file plus 1 or 0 for read-back, for example "…/PROJECTS/Ship1/bin/bank.bin
        // 1".
        const Xml_File xml = Load_Xml(home / "Ethernet_Update.xml");
        std::vector<std::string> out;
        for (pugi::xml_node op : xml.Root().child("Operations").children())
            out.push_back(std::string(op.child_value("Ope_FileName")) + " " +
                          op.child_value("Ope_Read_Back"));
        return out;
    }
    // This is the configuration image as compiled by the command, read back after the run for
    // comparison with the device's bank.
    std::string Bank_Bin() const { return test::Read_All(home / "PROJECTS/Ship1/bin/bank.bin"); }

    test::Temp_Dir home;
    fs::path firmware;
};

// The device's bank may be longer than the file, so only the start of the bank is compared. An
// empty file never matches, so an image that was never compiled cannot pass.
bool Holds(const std::vector<std::uint8_t>& bank, const std::string& file) {
    return !file.empty() && bank.size() >= file.size() &&
           std::equal(file.begin(), file.end(), bank.begin(),
                      [](std::uint8_t b, char c) { return b == static_cast<std::uint8_t>(c); });
}

TEST_F(Cli_Update, CompilesWritesTheParameterFileAndSendsTheConfiguration) {
    Loopback_Device device({});
    ASSERT_TRUE(device.Bound()) << device.Error();
    const auto r = Update(device);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    // The command compiles the project before sending, and the expected rule counts come from the
    // example project's configuration.
    EXPECT_NE(r.out.find("4 rules accepted, 0 skipped"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Update complete: 1 file written and confirmed"), std::string::npos)
        << r.out;
    const std::string conf = (home / "PROJECTS" / "Ship1").string();
    // Without options there is one operation, the configuration, and it is read back.
    EXPECT_EQ(Operations(), (std::vector<std::string>{conf + "/bin/bank.bin 1"}));
    // Bank 2 receives the configuration, and bank 1 the firmware in the next test.
    EXPECT_TRUE(Holds(device.Bank(2), Bank_Bin()));
    EXPECT_EQ(device.Css_Writes(), 0u); // no firmware unless asked
}

TEST_F(Cli_Update, FirmwareFirstAndNoReadBack) {
    Loopback_Device device({});
    ASSERT_TRUE(device.Bound()) << device.Error();
    const auto r = Update(device, {"--firmware", firmware.string(), "--no-read-back"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string conf = (home / "PROJECTS" / "Ship1").string();
    // The firmware comes before the configuration, and --no-read-back sets 0 on every operation,
    // not just one.
    EXPECT_EQ(Operations(),
              (std::vector<std::string>{firmware.string() + " 0", conf + "/bin/bank.bin 0"}));
    EXPECT_TRUE(Holds(device.Bank(1), test::Read_All(firmware)));
    EXPECT_TRUE(Holds(device.Bank(2), Bank_Bin()));
}

// The updater's own statuses come back unchanged.
TEST_F(Cli_Update, ReadBackMismatchKeepsTheUpdatersStatus) {
    Loopback_Device device({.corrupt = true});
    ASSERT_TRUE(device.Bound()) << device.Error();
    const auto r = Update(device);
    // Status 3 is the updater's status for a read-back mismatch, which the command passes on
    // rather than replacing.
    EXPECT_EQ(r.status, 3) << r.out << r.err;
    EXPECT_NE(r.err.find("the data read back differs from the file"), std::string::npos) << r.err;
}

// Whatever stops the command before the updater runs sends nothing and ends
// with the updater's status for that, 2.
TEST_F(Cli_Update, RefusalsSendNothing) {
    Loopback_Device device({});
    ASSERT_TRUE(device.Bound()) << device.Error();
    // The empty project folder has no rules, so its image is refused unless --anyway is given.
    fs::create_directories(home / "PROJECTS" / "Empty");
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string port = std::to_string(device.Port());
    const std::vector<Case> cases = {
        {{"update", "Ship1", "--ip", "10.0.0", "--port", port}, "four decimal octets"},
        {{"update", "Ship1", "--ip", "127.0.0.1", "--port", "0"}, "--port"},
        {{"update", "Ship1", "--port", port}, "--ip is required"},
        {{"update", "Ship1", "--ip", "127.0.0.1", "--firmware", (home / "none.sim").string()},
         "is not a regular file"},
        {{"update", "Nowhere", "--ip", "127.0.0.1", "--port", port}, "no configuration folder"},
        // An image without rules, as the window's question would say, unless asked.
        {{"update", "Empty", "--ip", "127.0.0.1", "--port", port}, "--anyway"},
    };
    // Every case must fail with status 2 and name its reason on stderr.
    for (const Case& c : cases) {
        const auto r = Run_Cli(home.path(), c.args, std::chrono::seconds(30));
        EXPECT_EQ(r.status, 2) << c.message << r.out << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // No case may write the parameter file or send a single datagram.
    EXPECT_FALSE(fs::exists(home / "Ethernet_Update.xml"));
    EXPECT_EQ(device.Datagrams(), 0);

    // This run does send. It comes after the datagram count is checked, so the count above covers
    // only the refused cases.
    const auto r = Run_Cli(home.path(), {"update", "Empty", "--ip", "127.0.0.1", "--port", port,
                                         "--anyway", "--no-read-back"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

} // namespace
} // namespace vantorel
