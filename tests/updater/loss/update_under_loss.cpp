// Ethernet_Update --console against vantorel-device over loopback in a network
// namespace of its own, where an nftables rule drops a share of the UDP
// datagrams at random in both directions (the input hook sees both on
// loopback). Needs unshare and nft and the right to use them (root); skips
// with a message elsewhere.
#include "cli_run.h"
#include "image/updater_param.h"
#include "temp_dir.h"
#include "test_image.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace vantorel {
namespace {

using namespace std::chrono_literals;

// Why the namespace cannot be had here, or empty.
std::string Namespace_Missing() {
    for (const char* program : {"/usr/bin/unshare", "/usr/sbin/nft", "/usr/sbin/ip"})
        if (access(program, X_OK) != 0)
            return std::string(program) + " is not installed";
    const auto probe = test::Run_Program(
        "/usr/bin/unshare", {"-n", "/usr/sbin/nft", "add", "table", "inet", "probe"}, 10s);
    if (probe.status != 0)
        return "a network namespace with nftables is not permitted here: " + probe.err;
    return {};
}

class Update_Under_Loss : public ::testing::Test {
protected:
    test::Temp_Dir home;

    void SetUp() override {
        if (const std::string missing = Namespace_Missing(); !missing.empty())
            GTEST_SKIP() << "skipped: " << missing;
        std::vector<std::uint8_t> firmware(512 * 1024);
        std::mt19937 rng(19);
        for (auto& b : firmware)
            b = static_cast<std::uint8_t>(rng());
        home.Write("MASTER/Sim40352.sim",
                   {reinterpret_cast<const char*>(firmware.data()), firmware.size()});
        const auto image = test::Make_Image({{"MWV", 0, 0}});
        home.Write("PROJECTS/Ship1/bin/bank.bin",
                   {reinterpret_cast<const char*>(image.data()), image.size()});
        const Updater_Params params{"127.0.0.1", Update_Option::Firmware_And_Configuration, true,
                                    home / "MASTER", home / "PROJECTS" / "Ship1"};
        home.Write("Ethernet_Update.xml", Updater_Param_Document(params));
    }

    // Runs the updater the given number of times against one emulator on
    // the default boot port, with loss_percent of the datagrams dropped; the
    // exit status of each run ("signal N" for a run a signal ended).
    std::vector<std::string> Runs(int loss_percent, int runs) {
        const std::string script =
            "set -e\n"
            "/usr/sbin/ip link set lo up\n"
            "/usr/sbin/nft add table inet loss\n"
            "/usr/sbin/nft add chain inet loss input '{ type filter hook input priority 0; }'\n"
            "/usr/sbin/nft add rule inet loss input meta l4proto udp numgen random mod 100 '<' " +
            std::to_string(loss_percent) +
            " drop\n"
            "cd \"$1\"\n"
            "\"$2\" PROJECTS/Ship1/bin/bank.bin --port 0 > device.log 2>&1 &\n"
            "device=$!\n"
            "for i in $(seq 100); do grep -q 'boot protocol' device.log && break; sleep 0.05; "
            "done\n"
            "set +e\n"
            "for i in $(seq " +
            std::to_string(runs) +
            "); do\n"
            "  \"$3\" --console --param Ethernet_Update.xml > run$i.out 2>&1\n"
            "  status=$?\n"
            "  if [ $status -gt 128 ]; then echo \"signal $((status - 128))\"; else echo $status; "
            "fi\n"
            "done > statuses\n"
            "kill $device; wait $device\n";
        const auto file = home.Write("runs.sh", script);
        const auto r = test::Run_Program("/usr/bin/unshare",
                                         {"-n", "/bin/sh", file.string(), home.path().string(),
                                          VANTOREL_DEVICE, ETHERNET_UPDATE},
                                         std::chrono::seconds(60 * runs));
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::vector<std::string> statuses;
        std::ifstream in(home / "statuses");
        for (std::string line; std::getline(in, line);)
            statuses.push_back(line);
        return statuses;
    }

    std::string Run_Output(int run) const {
        return test::Read_All(home / ("run" + std::to_string(run) + ".out"));
    }
};

TEST_F(Update_Under_Loss, TwentyFivePercentLossEveryUpdateIsConfirmed) {
    const auto statuses = Runs(25, 20);
    ASSERT_EQ(statuses.size(), 20u);
    for (std::size_t i = 0; i < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], "0") << Run_Output(static_cast<int>(i + 1));
}

// At 40 % a run may give up, but it says why and never crashes.
TEST_F(Update_Under_Loss, FortyPercentLossNoRunCrashes) {
    const auto statuses = Runs(40, 3);
    ASSERT_EQ(statuses.size(), 3u);
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        const std::string out = Run_Output(static_cast<int>(i + 1));
        EXPECT_TRUE(statuses[i] == "0" || statuses[i] == "1") << statuses[i] << "\n" << out;
        if (statuses[i] == "1") {
            EXPECT_NE(out.find("Update failed: "), std::string::npos) << out;
        }
    }
}

} // namespace
} // namespace vantorel
