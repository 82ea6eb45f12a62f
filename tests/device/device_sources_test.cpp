// Sources as a boat has them: a multiplexer that restarts, broadcasts and
// multicast on a ship's network (inside a network namespace of the test's
// own), and a serial adapter that is unplugged and plugged in again.
#ifdef VANTOREL_DEVICE
#include "device_process.h"
#include "find_program.h"
#include "test_image.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <termios.h>

namespace vantorel::test {
namespace {

std::string Bank(const Temp_Dir& dir) {
    const auto image = Make_Image({{"HDT", 0, 0, 0}, {"HDT", 0, 4, 1}});
    return dir.Write("bank.bin", {reinterpret_cast<const char*>(image.data()), image.size()})
        .string();
}

// A listening socket on 127.0.0.1:port (0: a free one).
int Listen_Local(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The multiplexer stops and starts again: the device reports the loss and the
// return once each, and the values go on.
TEST(DeviceSources, TcpClientReconnectsToARestartedMultiplexer) {
    Temp_Dir dir;
    int mux = Listen_Local(0);
    ASSERT_GE(mux, 0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(mux, reinterpret_cast<sockaddr*>(&a), &len);
    const std::string where = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    Running_Device device({Bank(dir), "--rs232", "tcp-client:" + where, "--port", "0",
                           "--boot-port", "0", "--monitor"});
    int fd = ::accept(mux, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(device.Wait_For("RS232: connected to " + where).empty()) << device.Output();
    ASSERT_TRUE(Send_All(fd, "$GPHDT,100.0,T*34\r\n$GPHDT,2"));
    EXPECT_FALSE(device.Wait_For(R"(rule 1 HDT "[^"]*" @0: 100 )").empty()) << device.Output();

    // Stopped: its connection and its port go away for longer than one retry.
    ::close(fd);
    ::close(mux);
    EXPECT_FALSE(device
                     .Wait_For("RS232: connection to " + where +
                               R"( lost \(closed by the peer\), reconnecting)")
                     .empty())
        << device.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    mux = Listen_Local(ntohs(a.sin_port));
    ASSERT_GE(mux, 0);
    fd = ::accept(mux, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(device.Wait_For("RS232: connected again to " + where).empty()) << device.Output();
    ASSERT_TRUE(Send_All(fd, "$GPHDT,200.0,T*37\r\n"));
    EXPECT_FALSE(device.Wait_For(R"(rule 1 HDT "[^"]*" @0: 200 )").empty()) << device.Output();
    EXPECT_EQ(device.Stop(), 0);
    ::close(fd);
    ::close(mux);
    const std::string out = device.Output();
    EXPECT_EQ(Count(out, "lost"), 1) << out; // once, not once per try
    EXPECT_EQ(Count(out, "cannot connect"), 0) << out;
    EXPECT_EQ(Count(out, "connected again"), 1) << out;
    // The half line cut off by the first loss did not count as a sentence.
    EXPECT_NE(out.find("counters: seen 2, matched 2"), std::string::npos) << out;
}

// A peer that accepts and closes at once: the pause before the next try
// grows as after a refused connect (1, 2, 4 s), not afresh at each accept.
TEST(DeviceSources, AcceptThenCloseBacksOff) {
    Temp_Dir dir;
    const int mux = Listen_Local(0);
    ASSERT_GE(mux, 0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(mux, reinterpret_cast<sockaddr*>(&a), &len);
    Running_Device device({Bank(dir), "--rs232",
                           "tcp-client:127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "--port",
                           "0", "--boot-port", "0"});
    int accepted = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(4500);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{mux, POLLIN, 0};
        if (::poll(&p, 1, 50) == 1) {
            ::close(::accept(mux, nullptr, nullptr));
            ++accepted;
        }
    }
    // At 0, 1 and 3 s; a pause reset at each accept would make it five.
    EXPECT_EQ(accepted, 3) << device.Output();
    EXPECT_EQ(device.Stop(), 0);
    ::close(mux);
}

// The adapter behind a device name goes away and comes back (here a
// pseudo-terminal pair behind a link): the device reads it again.
TEST(DeviceSources, SerialDeviceThatComesBackIsReadAgain) {
    Temp_Dir dir;
    const auto link = dir / "ttyNMEA";
    auto plug = [&] {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(master);
        ::unlockpt(master);
        std::filesystem::create_symlink(::ptsname(master), link);
        return master;
    };
    int master = plug();
    Running_Device device(
        {Bank(dir), "--rs485-1", link.string(), "--port", "0", "--boot-port", "0", "--monitor"});
    ASSERT_FALSE(device.Wait_For("RS485 / RS422: serial " + link.string()).empty())
        << device.Output();
    const std::string first = "$GPHDT,100.0,T*34\r\n";
    ASSERT_EQ(::write(master, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    EXPECT_FALSE(device.Wait_For(R"(rule 2 HDT "[^"]*" @4: 100 )").empty()) << device.Output();

    ::close(master); // unplugged
    std::filesystem::remove(link);
    EXPECT_FALSE(device.Wait_For("RS485 / RS422: " + link.string() + " lost").empty())
        << device.Output();
    master = plug();
    EXPECT_FALSE(device.Wait_For("RS485 / RS422: " + link.string() + " is back").empty())
        << device.Output();
    const std::string second = "$GPHDT,200.0,T*37\r\n";
    ASSERT_EQ(::write(master, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    EXPECT_FALSE(device.Wait_For(R"(rule 2 HDT "[^"]*" @4: 200 )").empty()) << device.Output();
    EXPECT_EQ(device.Stop(), 0);
    ::close(master);
}

// An adapter plugged in 3 s after the converter started: the channel waits
// for it as for one unplugged, says so once, and Modbus is served meanwhile.
TEST(DeviceSources, SerialDeviceMissingAtStartIsWaitedFor) {
    Temp_Dir dir;
    const auto link = dir / "ttyNMEA";
    Running_Device device(
        {Bank(dir), "--rs485-1", link.string(), "--port", "0", "--boot-port", "0", "--monitor"});
    const int port = std::atoi(device.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(port, 0) << device.Output();
    EXPECT_FALSE(
        device
            .Wait_For("RS485 / RS422: " + link.string() +
                      R"( missing \(No such file or directory\), waiting for it to come back)")
            .empty())
        << device.Output();
    const int master = Connect_Local(port);
    ASSERT_TRUE(
        Send_All(master, std::string("\x00\x01\x00\x00\x00\x06\x01\x03\x00\x00\x00\x01", 12)));
    char reply[11];
    EXPECT_EQ(::recv(master, reply, sizeof reply, MSG_WAITALL), 11);
    ::close(master);
    std::this_thread::sleep_for(std::chrono::seconds(3));

    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ::grantpt(pty);
    ::unlockpt(pty);
    std::filesystem::create_symlink(::ptsname(pty), link);
    EXPECT_FALSE(device.Wait_For("RS485 / RS422: " + link.string() + " is back").empty())
        << device.Output();
    const std::string line = "$GPHDT,200.0,T*37\r\n";
    ASSERT_EQ(::write(pty, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_FALSE(device.Wait_For(R"(rule 2 HDT "[^"]*" @4: 200 )").empty()) << device.Output();
    EXPECT_EQ(device.Stop(), 0);
    ::close(pty);
    EXPECT_EQ(Count(device.Output(), "missing"), 1) << device.Output();
}

// A multiplexer's name that the hosts file learns only after the converter
// started (a mount namespace of the test's own with a hosts file of its own,
// and no name server): the name is looked up again until it is found, and
// the channel connects.
TEST(DeviceSources, HostNameThatResolvesLaterIsConnectedTo) {
    std::string skip;
    std::thread inside([&] {
        Temp_Dir dir;
        const auto hosts = dir.Write("hosts", "127.0.0.1 localhost\n");
        const auto resolv = dir.Write("resolv.conf", "nameserver 127.0.0.1\noptions attempts:1\n");
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(hosts.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(resolv.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
            skip = std::string("no mount namespace here: ") + std::strerror(errno);
            return;
        }
        const int mux = Listen_Local(0);
        ASSERT_GE(mux, 0);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(mux, reinterpret_cast<sockaddr*>(&a), &len);
        const std::string where = "nmea-mux.test:" + std::to_string(ntohs(a.sin_port));
        Running_Device device({Bank(dir), "--rs232", "tcp-client:" + where, "--port", "0",
                               "--boot-port", "0", "--monitor"});
        EXPECT_FALSE(device.Wait_For("RS232: cannot find nmea-mux.test").empty())
            << device.Output();
        EXPECT_FALSE(
            device.Wait_For("RS232: tcp-client " + where + R"( \(looking up the name\))").empty());
        std::ofstream(hosts, std::ios::app) << "127.0.0.1 nmea-mux.test\n";
        const int fd = ::accept(mux, nullptr, nullptr);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(device.Wait_For("RS232: connected to " + where).empty()) << device.Output();
        ASSERT_TRUE(Send_All(fd, "$GPHDT,100.0,T*34\r\n"));
        EXPECT_FALSE(device.Wait_For(R"(rule 1 HDT "[^"]*" @0: 100 )").empty()) << device.Output();
        EXPECT_EQ(device.Stop(), 0);
        ::close(fd);
        ::close(mux);
        const std::string out = device.Output();
        EXPECT_EQ(Count(out, "cannot find"), 1) << out;
        EXPECT_EQ(Count(out, "nmea-mux.test is 127.0.0.1"), 1) << out;
    });
    inside.join();
    if (!skip.empty())
        GTEST_SKIP() << skip;
}

// A unicast UDP port is one converter's: a second one is refused rather than
// taking the datagrams by the kernel's choice.
TEST(DeviceSources, SecondConverterOnAUnicastUdpPortIsRefused) {
    Temp_Dir dir;
    Running_Device first(
        {Bank(dir), "--rs232", "udp:0", "--port", "0", "--boot-port", "0", "--monitor"});
    const std::string port = first.Wait_For(R"(RS232: udp 127\.0\.0\.1:(\d+))");
    ASSERT_FALSE(port.empty()) << first.Output();
    const auto second = Run_Program(
        VANTOREL_DEVICE,
        {Bank(dir), "--rs232", "udp:127.0.0.1:" + port, "--port", "0", "--boot-port", "0"},
        std::chrono::seconds(5));
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("--rs232: udp:127.0.0.1:" + port + ": Address already in use"),
              std::string::npos)
        << second.out << second.err;
    Send_Datagram("127.0.0.1", std::atoi(port.c_str()), "$GPHDT,100.0,T*34\r\n");
    EXPECT_FALSE(first.Wait_For(R"(rule 1 HDT "[^"]*" @0: 100 )").empty()) << first.Output();
    EXPECT_EQ(first.Stop(), 0);
}

// Runs `ip` with the arguments; true when it succeeded.
bool Ip(const std::vector<std::string>& args) {
    static const std::string ip = Find_Program("ip");
    return !ip.empty() && Run_Program(ip, args, std::chrono::seconds(5)).status == 0;
}

// A ship's network in a namespace of its own: a veth pair 10.9.0.1/24, the
// usual NMEA port 10110 for broadcasts, which two converters share (a chart
// plotter listens there too), and a multicast group beside it, whose route
// comes up only after the converter started.
TEST(DeviceSources, UdpBroadcastAndMulticastOnAShipNetwork) {
    std::string skip;
    std::thread inside([&] {
        // The namespace is this thread's alone; the devices started from it
        // share it.
        if (::unshare(CLONE_NEWNET) != 0) {
            skip = std::string("no network namespace here: ") + std::strerror(errno);
            return;
        }
        if (!Ip({"link", "set", "lo", "up"}) ||
            !Ip({"link", "add", "v0", "type", "veth", "peer", "name", "v1"}) ||
            !Ip({"addr", "add", "10.9.0.1/24", "broadcast", "10.9.0.255", "dev", "v0"}) ||
            !Ip({"link", "set", "v0", "up"}) || !Ip({"link", "set", "v1", "up"})) {
            skip = "the namespace's network cannot be set up (ip)";
            return;
        }
        Temp_Dir dir;
        Running_Device device({Bank(dir), "--rs232", "udp:0.0.0.0:10110", "--rs485-1",
                               "udp:239.192.0.1:10111", "--port", "0", "--boot-port", "0",
                               "--monitor"});
        Running_Device plotter({Bank(dir), "--rs232", "udp:0.0.0.0:10110", "--port", "0",
                                "--boot-port", "0", "--monitor"});
        EXPECT_FALSE(device.Wait_For("RS485 / RS422: udp multicast 239.192.0.1:10111").empty())
            << device.Output();
        EXPECT_FALSE(
            device.Wait_For("RS485 / RS422: no route to the group 239.192.0.1 yet").empty())
            << device.Output();
        EXPECT_FALSE(device.Wait_For("RS232: udp 0.0.0.0:10110").empty());
        EXPECT_FALSE(plotter.Wait_For("RS232: udp 0.0.0.0:10110").empty()) << plotter.Output();
        ASSERT_TRUE(Ip({"route", "add", "224.0.0.0/4", "dev", "v0"}));
        EXPECT_FALSE(device.Wait_For("RS485 / RS422: joined the group 239.192.0.1").empty())
            << device.Output();
        Send_Datagram("10.9.0.255", 10110, "$GPHDT,100.0,T*34\r\n", 1, true);
        Send_Datagram("239.192.0.1", 10111, "$GPHDT,200.0,T*37\r\n");
        EXPECT_FALSE(device.Wait_For(R"(rule 1 HDT "[^"]*" @0: 100 )").empty()) << device.Output();
        EXPECT_FALSE(plotter.Wait_For(R"(rule 1 HDT "[^"]*" @0: 100 )").empty())
            << plotter.Output();
        EXPECT_FALSE(device.Wait_For(R"(rule 2 HDT "[^"]*" @4: 200 )").empty()) << device.Output();
        EXPECT_EQ(device.Stop(), 0);
        EXPECT_EQ(plotter.Stop(), 0);
    });
    inside.join();
    if (!skip.empty())
        GTEST_SKIP() << skip;
}

} // namespace
} // namespace vantorel::test
#endif
