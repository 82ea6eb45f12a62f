// Ethernet_Update --console against vantorel-device over loopback in a network
// namespace of its own, where an nftables rule drops a share of the UDP
// datagrams at random in both directions (the input hook sees both on
// loopback). Needs unshare and nft and the right to use them (root); skips
// with a message elsewhere.
#include "cli_run.h"
#include "device_process.h"
#include "image/updater_param.h"
#include "temp_dir.h"
#include "test_image.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pugixml.hpp>
#include <random>
#include <sched.h>
#include <sstream>
#include <thread>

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

// A satellite path: a relay in a network namespace of the test's own holds
// every datagram 300 ms in each direction (600 ms round trip, as over a
// geostationary satellite). Firmware and configuration with read-back must
// take about what the device's window allows (32 chunks per round trip), not
// minutes of time-outs.
class Delay_Relay {
public:
    Delay_Relay(int device_port, std::chrono::milliseconds delay)
        : device_port_(device_port), delay_(delay) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~Delay_Relay() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    int Port() const { return port_; }

private:
    struct Held {
        std::chrono::steady_clock::time_point due;
        sockaddr_in to;
        std::string bytes;
    };

    void Run() {
        std::deque<Held> held; // in order of arrival, so in order of due time
        sockaddr_in sender{};
        while (!stop_) {
            int wait = 20;
            const auto now = std::chrono::steady_clock::now();
            while (!held.empty() && held.front().due <= now) {
                const Held& h = held.front();
                ::sendto(fd_, h.bytes.data(), h.bytes.size(), 0,
                         reinterpret_cast<const sockaddr*>(&h.to), sizeof h.to);
                held.pop_front();
            }
            if (!held.empty())
                wait = static_cast<int>(std::min<long long>(
                    wait,
                    std::chrono::ceil<std::chrono::milliseconds>(held.front().due - now).count()));
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, wait) != 1)
                continue;
            char buf[2048];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n <= 0)
                continue;
            sockaddr_in to = from;
            if (ntohs(from.sin_port) == device_port_) {
                to = sender;
            } else {
                sender = from;
                to.sin_port = htons(static_cast<std::uint16_t>(device_port_));
            }
            held.push_back({std::chrono::steady_clock::now() + delay_, to,
                            std::string(buf, static_cast<std::size_t>(n))});
        }
    }

    int device_port_;
    std::chrono::milliseconds delay_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(Satellite_Path, UpdateAcrossSixHundredMillisecondsRoundTrip) {
    std::string skip;
    std::thread inside([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            skip = std::string("no network namespace here: ") + std::strerror(errno);
            return;
        }
        if (test::Run_Program("/usr/sbin/ip", {"link", "set", "lo", "up"}, 10s).status != 0) {
            skip = "the namespace's loopback cannot be brought up (ip)";
            return;
        }
        test::Temp_Dir home;
        std::vector<std::uint8_t> firmware(512 * 1024);
        std::mt19937 rng(23);
        for (auto& b : firmware)
            b = static_cast<std::uint8_t>(rng());
        home.Write("MASTER/Sim40352.sim",
                   {reinterpret_cast<const char*>(firmware.data()), firmware.size()});
        const auto image = test::Make_Image({{"MWV", 0, 0}});
        home.Write("PROJECTS/Ship1/bin/bank.bin",
                   {reinterpret_cast<const char*>(image.data()), image.size()});
        test::Running_Device device(
            {(home / "PROJECTS/Ship1/bin/bank.bin").string(), "--port", "0", "--boot-port", "0"});
        const int boot_port =
            std::atoi(device.Wait_For(R"(boot protocol: 127\.0\.0\.1:(\d+))").c_str());
        ASSERT_GT(boot_port, 0) << device.Output();
        Delay_Relay relay(boot_port, 300ms);
        // The updater's run to a port, and how long it took.
        auto update = [&](int port) {
            const Updater_Params params{"127.0.0.1", Update_Option::Firmware_And_Configuration,
                                        true, home / "MASTER", home / "PROJECTS" / "Ship1"};
            pugi::xml_document doc;
            doc.load_string(Updater_Param_Document(params).c_str());
            for (pugi::xml_node op : doc.child("Ethernet_Update").child("Operations").children())
                for (const char* key : {"Ope_Port", "Ope_Port_Sec"})
                    op.child(key).text().set(std::to_string(port).c_str());
            const auto param = home / "Ethernet_Update.xml";
            doc.save_file(param.c_str());
            const auto start = std::chrono::steady_clock::now();
            const auto r =
                test::Run_Program(ETHERNET_UPDATE, {"--console", "--param", param.string()}, 300s);
            EXPECT_EQ(r.status, 0) << r.out << r.err;
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        const double plain = update(boot_port);
        const double far = update(relay.Port());
        std::printf("firmware and configuration with read-back: %.2f s over plain UDP, %.1f s "
                    "with 300 ms each way\n",
                    plain, far);
        // 512 chunks each way for the firmware, 32 to a 600 ms round trip:
        // 19.2 s, and a few round trips for the sessions and the configuration.
        EXPECT_LT(far, 40.0);
        EXPECT_EQ(device.Stop(), 0);
    });
    inside.join();
    if (!skip.empty())
        GTEST_SKIP() << skip;
}

} // namespace
} // namespace vantorel
