#ifdef VANTOREL_DEVICE
#include "convert/rule_converter.h"
#include "device_process.h"
#include "modbus_client.h"
#include "test_image.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <thread>

namespace vantorel::test {
namespace {

std::string Bytes_Of(const bank::Image& image) {
    return {reinterpret_cast<const char*>(image.data()), image.size()};
}

std::string Log(const std::string& name) {
    return std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/" + name;
}

// A device started on an image with ports chosen by the system.
struct Device_Fixture : ::testing::Test {
    Temp_Dir dir;
    std::unique_ptr<Running_Device> device;
    int modbus_port = 0;

    void Start(const std::vector<Test_Rule>& rules, std::vector<std::string> args) {
        const auto bank = dir.Write("bank.bin", Bytes_Of(Make_Image(rules)));
        args.insert(args.begin(), bank.string());
        args.insert(args.end(), {"--port", "0", "--boot-port", "0"});
        device = std::make_unique<Running_Device>(args);
        modbus_port = std::atoi(device->Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
        ASSERT_GT(modbus_port, 0) << device->Output();
    }

    // Waits until the Modbus counters printed on SIGUSR1 show that many
    // masters connected; empty when they never do.
    std::string Wait_Masters(int masters) {
        for (int i = 0; i < 100; ++i) {
            device->Signal(SIGUSR1);
            const std::string line = device->Wait_For(
                "modbus: masters " + std::to_string(masters) + ",", std::chrono::milliseconds(50));
            if (!line.empty())
                return line;
        }
        return {};
    }

    // Waits until the counters printed on SIGUSR1 show `seen` lines.
    bool Wait_Seen(int seen) {
        for (int i = 0; i < 100; ++i) {
            device->Signal(SIGUSR1);
            if (!device
                     ->Wait_For("counters: seen " + std::to_string(seen) + ",",
                                std::chrono::milliseconds(50))
                     .empty())
                return true;
        }
        return false;
    }
};

TEST(DeviceProgram, UsageAndImageErrors) {
    Temp_Dir dir;
    const auto good = dir.Write("good.bin", Bytes_Of(Make_Image({})));
    auto bad_sum = Bytes_Of(Make_Image({}));
    bad_sum[10] = 1;
    const auto bad = dir.Write("bad.bin", bad_sum);
    const auto short_file = dir.Write("short.bin", "abc");
    ::mkfifo((dir / "fifo").c_str(), 0600);
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    } const cases[] = {
        {{}, 2, "no image given"},
        {{good.string(), "--fast", "--speed", "2"}, 2, "exclude"},
        {{good.string(), "--monitor", "--json"}, 2, "exclude"},
        {{good.string(), "--port", "70000"}, 2, "not a port number"},
        {{good.string(), "--rs232", "tcp:99999"}, 2, "--rs232: tcp:99999: not a port number"},
        {{good.string(), "--rs232", "udp:1.2.3:10110"}, 2, "not an IPv4 address: 1.2.3"},
        {{good.string(), "--rs232", "tcp:239.1.1.1:10110"}, 2, "multicast address takes udp:"},
        {{good.string(), "--rs485-1", "tcp-client:10110"}, 2, "give tcp-client:HOST:PORT"},
        {{good.string(), "--rs485-1", "tcp-client:127.0.0.1:0"}, 2, "not a port number"},
        {{good.string(), "--rs485-2", "file:"}, 2, "no path given"},
        {{good.string(), "--max-clients", "0"}, 2, "--max-clients: not a count"},
        {{good.string(), "--idle-timeout", "-1"}, 2, "--idle-timeout: not a number of seconds"},
        {{good.string(), "--speed", "0"}, 2, "--speed: not a number from 0.001 to 1000000: 0"},
        {{good.string(), "--speed", "1e-12"}, 2, "not a number from 0.001"},
        {{good.string(), "--speed", "1e9"}, 2, "not a number from 0.001"},
        {{good.string(), "--max-clients-per-address", "0"}, 2, "not a count from 1 to 4096"},
        {{good.string(), "--listen", "localhost"}, 2, "not an IPv4 address"},
        {{good.string(), "--bogus"}, 2, "unknown option"},
        {{good.string(), "--rs232"}, 2, "needs a value"},
        {{bad.string()}, 1, "checksum"},
        {{short_file.string()}, 1, "3 bytes"},
        {{(dir / "missing.bin").string()}, 1, "No such file"},
        {{(dir / "fifo").string()}, 1, "not a regular file"},
        {{dir.path().string()}, 1, "not a regular file"},
        {{good.string(), "--port", "0", "--rs232", "file:" + (dir / "fifo").string()},
         1,
         "not a regular file (give the path without \"file:\" to read a device or a FIFO)"},
        {{good.string(), "--port", "0", "--rs232", "/dev/null"}, 1, "not a terminal"},
    };
    for (const auto& c : cases) {
        const auto r = Run_Program(VANTOREL_DEVICE, c.args, std::chrono::seconds(5));
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    const auto help = Run_Program(VANTOREL_DEVICE, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--boot-port"), std::string::npos);
    EXPECT_NE(help.out.find("tcp-client:HOST:PORT"), std::string::npos);
}

// The hint for a FIFO given as a file leads here: the path alone reads it,
// and writers may come and go.
TEST_F(Device_Fixture, FifoAsADevicePath) {
    const auto fifo = dir / "nmea";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Start({{"HDT", 0, 0}}, {"--rs232", fifo.string(), "--monitor"});
    EXPECT_FALSE(device->Wait_For("RS232: fifo " + fifo.string()).empty()) << device->Output();
    for (const char* line : {"$GPHDT,123.5,T*30\r\n", "$GPHDT,200.0,T*37\r\n"}) {
        std::ofstream(fifo) << line;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(device->Wait_For(R"(rule 1 HDT "[^"]*" @0: 200 )").empty()) << device->Output();
    EXPECT_EQ(device->Output().find("lost"), std::string::npos);
}

// A long run of comments after a sentence is replayed in slices like the
// sentences: a signal is answered in the middle of it.
TEST_F(Device_Fixture, FastReplaySlicesRunsOfComments) {
#ifdef VANTOREL_SANITIZED
    constexpr int Comments = 1'000'000; // as long a run in time, the build being slower
#else
    constexpr int Comments = 10'000'000;
#endif
    std::string log = "$GPHDT,1.0,T*0B\r\n";
    for (int k = 0; k < Comments; ++k)
        log += "#\n";
    log += "$GPHDT,2.0,T*08\r\n";
    const auto path = dir.Write("comments.log", log);
    Start({{"HDT", 0, 0}}, {"--rs232", "file:" + path.string(), "--fast"});
    device->Signal(SIGUSR1);
    EXPECT_EQ(device->Wait_For(R"(counters: seen (\d+),)"), "1") << device->Output();
    EXPECT_FALSE(device->Wait_For(R"(replayed, 2 lines)").empty()) << device->Output();
}

// A first value equal to the cleared bytes still shows, and the diagnostic
// registers tell a PLC how old each value is and what the counters say.
TEST_F(Device_Fixture, FirstValueAndDiagnosticRegisters) {
    Start({{"HDT", 0, 0}, {"MWV", 0, 4}}, {"--rs232", "tcp:0", "--json"});
    const int input = std::atoi(device->Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    const int fd = Connect_Local(input);
    ASSERT_TRUE(Send_All(fd, "$GPHDT,0.0,T*35\r\n$GPHDT,x,T*63\r\nnoise\r\n"));
    ::close(fd);
    const std::string line = device->Wait_For(R"((\{"rule":1,[^\n]*\}))");
    EXPECT_NE(line.find(R"("raw":"0.0","value":0,)"), std::string::npos) << device->Output();
    ASSERT_TRUE(Wait_Seen(3));

    Modbus_Client client(modbus_port);
    const auto counters = client.Read(1000, 18, true);
    ASSERT_EQ(counters.size(), 18u);
    const auto counter = [&](int k) { return counters[2 * k] << 16 | counters[2 * k + 1]; };
    EXPECT_EQ(counter(0), 3); // seen
    EXPECT_EQ(counter(1), 2); // matched
    EXPECT_EQ(counter(5), 1); // malformed
    EXPECT_EQ(counter(7), 1); // bad values
    EXPECT_EQ(counter(8), 0); // datagrams dropped
    const auto ages = client.Read(1100, 128, true);
    EXPECT_TRUE(ages.empty()); // 128 registers are more than one read may take
    const auto first = client.Read(1100, 3, true);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_LT(first[0], 50);                   // written moments ago
    EXPECT_EQ(first[1], 65535);                // MWV never came
    EXPECT_EQ(first[2], 65535);                // no rule in slot 3
    EXPECT_TRUE(client.Read(1000, 1).empty()); // holding registers end with the data array
    EXPECT_EQ(client.Read(1227, 1, true).size(), 1u);
    EXPECT_TRUE(client.Read(1228, 1, true).empty());
}

// Readiness once everything is bound, and the watchdog fed from the loop.
TEST_F(Device_Fixture, TellsTheServiceManagerItIsReadyAndAlive) {
    const auto socket_path = dir / "notify";
    const int sock = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::strncpy(a.sun_path, socket_path.c_str(), sizeof a.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    timeval wait{2, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    ::setenv("NOTIFY_SOCKET", socket_path.c_str(), 1);
    ::setenv("WATCHDOG_USEC", "200000", 1);
    Start({}, {"--rs232", "tcp:0"});
    ::unsetenv("NOTIFY_SOCKET");
    ::unsetenv("WATCHDOG_USEC");
    std::vector<std::string> messages;
    char buf[256];
    for (int i = 0; i < 4; ++i) {
        const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        messages.emplace_back(buf, static_cast<std::size_t>(n));
    }
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(messages[0], "READY=1");
    EXPECT_EQ(messages[1], "WATCHDOG=1");
    EXPECT_EQ(messages[2], "WATCHDOG=1");
    EXPECT_EQ(device->Stop(), 0);
    const ssize_t n = ::recv(sock, buf, sizeof buf, 0);
    bool stopping = false;
    for (ssize_t m = n; m > 0 && !stopping; m = ::recv(sock, buf, sizeof buf, 0))
        stopping = std::string(buf, static_cast<std::size_t>(m)) == "STOPPING=1";
    EXPECT_TRUE(stopping);
    ::close(sock);
}

// Whether the peer closed the connection within the wait (its end of stream
// is readable).
bool Closed_Within(int fd, int wait_ms) {
    pollfd p{fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&p, 1, wait_ms) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

// What a master may not do: hold a place without asking, stay silent, or
// speak something else than Modbus TCP. Each costs only its own connection.
TEST_F(Device_Fixture, ConnectionLimitIdleTimeOutAndBadFrames) {
    Start({}, {"--max-clients", "3", "--idle-timeout", "1"});
    Modbus_Client polite(modbus_port);
    const int silent = Connect_Local(modbus_port);
    const int half = Connect_Local(modbus_port);
    ASSERT_TRUE(Send_All(half, std::string("\x00\x01\x00", 3)));
    ASSERT_EQ(polite.Read(0, 1).size(), 1u);
    // The fourth takes the place of the one longest without a whole request.
    const int fourth = Connect_Local(modbus_port);
    EXPECT_TRUE(Closed_Within(silent, 500));
    EXPECT_EQ(polite.Read(0, 1).size(), 1u);
    // After the idle time-out the half-sent connection and the fourth are
    // closed, and so is the first master, which did not ask again.
    for (const int fd : {half, fourth})
        EXPECT_TRUE(Closed_Within(fd, 4000));
    // Room again: a frame with protocol 7 and one with length 65535 close theirs.
    for (const std::string& frame :
         {std::string("\x00\x01\x00\x07\x00\x06\x01\x03\x00\x00\x00\x01", 12),
          std::string("\x00\x01\x00\x00\xFF\xFF\x01\x03\x00\x00\x00\x01", 12)}) {
        const int fd = Connect_Local(modbus_port);
        ASSERT_TRUE(Send_All(fd, frame));
        EXPECT_TRUE(Closed_Within(fd, 4000));
        ::close(fd);
    }
    Modbus_Client again(modbus_port); // the first master idled out too
    EXPECT_EQ(again.Read(0, 1).size(), 1u);
    for (const int fd : {silent, half, fourth})
        ::close(fd);
    EXPECT_EQ(device->Stop(), 0);
    EXPECT_NE(device->Output().find(
                  "refused 0, evicted 1, closed idle 3, dropped unread 0, bad frames 2"),
              std::string::npos)
        << device->Output();
}

// 40 reads of 125 registers in one write: more replies than the reply queue
// holds. Every request is answered, also when the master half-closes after
// sending them; after a half-close the slave closes once all are sent.
TEST_F(Device_Fixture, PipelinedRequestsAreAllAnswered) {
    Start({}, {});
    for (const bool half_close : {false, true}) {
        const int fd = Connect_Local(modbus_port);
        std::string requests;
        for (int id = 1; id <= 40; ++id)
            requests += std::string{0, static_cast<char>(id), 0, 0, 0, 6, 1, 3, 0, 0, 0, 125};
        ASSERT_TRUE(Send_All(fd, requests));
        if (half_close)
            ::shutdown(fd, SHUT_WR);
        std::string replies;
        timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buf[4096];
        ssize_t n = 0;
        while (replies.size() < 40u * 259 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            replies.append(buf, static_cast<std::size_t>(n));
        ASSERT_EQ(replies.size(), 40u * 259) << half_close;
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(replies[static_cast<std::size_t>(i) * 259 + 1], i + 1) << i;
        if (half_close) {
            EXPECT_EQ(::recv(fd, buf, sizeof buf, 0), 0);
        }
        ::close(fd);
    }
}

// Silent connections from four hosts take every place; a master that polls
// still gets in at once. One host that opens 40 connections gets 8; once they
// have been silent for a while, a new one of that host takes the place of
// the oldest, as a PLC that leaked its connections at a restart needs.
TEST_F(Device_Fixture, SilentConnectionsMakeRoomForPollingMasters) {
    Start({}, {});
    std::vector<int> silent;
    for (const char* host : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"})
        for (int i = 0; i < 8; ++i)
            silent.push_back(Connect_Local(modbus_port, host));
    ASSERT_EQ(std::count(silent.begin(), silent.end(), -1), 0);
    ASSERT_FALSE(Wait_Masters(32).empty());
    const auto start = std::chrono::steady_clock::now();
    Modbus_Client master(modbus_port);
    EXPECT_EQ(master.Read(0, 1).size(), 1u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    std::vector<int> leaky;
    for (int i = 0; i < 40; ++i)
        leaky.push_back(Connect_Local(modbus_port, "127.0.0.9"));
    ASSERT_EQ(std::count(leaky.begin(), leaky.end(), -1), 0);
    EXPECT_EQ(master.Read(0, 1).size(), 1u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(Closed_Within(leaky[static_cast<std::size_t>(i)], i < 8 ? 50 : 2000), i >= 8)
            << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    const int restarted = Connect_Local(modbus_port, "127.0.0.9");
    EXPECT_TRUE(Closed_Within(leaky[0], 2000));
    EXPECT_FALSE(Closed_Within(restarted, 50));
    EXPECT_EQ(master.Read(0, 1).size(), 1u);
    for (const int fd : silent)
        ::close(fd);
    for (const int fd : leaky)
        ::close(fd);
    ::close(restarted);
    EXPECT_EQ(device->Stop(), 0);
    EXPECT_NE(device->Output().find("accepted 42, refused 32, evicted 10"), std::string::npos)
        << device->Output();
}

TEST_F(Device_Fixture, TcpSendersComeAndGoAndWritesAreRefused) {
    Start({{"MWV", 0, 0}, {"MWV", 2, 4, 0, 6}}, {"--rs232", "tcp:0"});
    const int input = std::atoi(device->Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(input, 0);
    int fd = Connect_Local(input);
    ASSERT_TRUE(Send_All(fd, "$IIMWV,338,R,13.41,N,A*2C\r\n$IIMWV,1,R,2,N,A*00\r\n"));
    ::close(fd); // the sender goes away
    ASSERT_TRUE(Wait_Seen(2));
    fd = Connect_Local(input);
    ASSERT_TRUE(Send_All(fd, std::string(5000, 'x') + "\n$IIMWV,313,T,08.16,N,A*2B"));
    ::close(fd); // the last line ends with the connection
    ASSERT_TRUE(Wait_Seen(4)) << device->Output();

    Modbus_Client client(modbus_port);
    ASSERT_TRUE(client.Connected());
    const auto angle = client.Bytes(0, 4);
    ASSERT_EQ(angle.size(), 4u);
    const auto v = emu::Decode(angle, {emu::Value_Kind::Float, 4}, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(v)), 313.f);
    const auto speed = emu::Decode(client.Bytes(4, 4), {emu::Value_Kind::Float, 4}, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(speed)), 816.f);
    EXPECT_EQ(client.Read(0, 4, true), client.Read(0, 4)); // input registers alike
    EXPECT_EQ(modbus_write_register(client.Context(), 0, 1), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    const std::uint16_t one = 1;
    EXPECT_EQ(modbus_write_registers(client.Context(), 0, 1, &one), -1);
    EXPECT_EQ(errno, EMBXILFUN);

    EXPECT_EQ(device->Stop(), 0);
    EXPECT_NE(device->Output().find("counters: seen 4, matched 2, unmatched 0, bad checksum 1, "
                                    "too long 1"),
              std::string::npos)
        << device->Output();
}

// Senders beyond the limit are closed at once and reported once; the
// connected ones go on, and a place that comes free is taken again.
TEST_F(Device_Fixture, TcpSendersBeyondTheLimitAreRefused) {
    Start({{"MWV", 0, 0}}, {"--rs232", "tcp:0"});
    const int input = std::atoi(device->Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(input, 0);
    std::vector<int> senders;
    for (int i = 0; i < 16; ++i)
        senders.push_back(Connect_Local(input));
    ASSERT_TRUE(Send_All(senders.back(), "$IIMWV,338,R,13.41,N,A*2C\r\n"));
    ASSERT_TRUE(Wait_Seen(1)); // all sixteen accepted by now
    char byte = 0;
    timeval wait{4, 0};
    for (int i = 0; i < 2; ++i) {
        const int over = Connect_Local(input);
        ::setsockopt(over, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        EXPECT_EQ(::recv(over, &byte, 1, 0), 0);
        ::close(over);
    }
    ASSERT_TRUE(Send_All(senders.front(), "$IIMWV,1,R,2,N,A*00\r\n"));
    ASSERT_TRUE(Wait_Seen(2));
    ::close(senders.front());
    senders.erase(senders.begin());
    int again = -1;
    for (int i = 0; i < 100 && again < 0; ++i) { // once the device has seen the close
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int fd = Connect_Local(input);
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) == 0)
            again = fd; // still open: accepted
        else
            ::close(fd);
    }
    ASSERT_GE(again, 0);
    ASSERT_TRUE(Send_All(again, "$IIMWV,313,T,08.16,N,A*2B\r\n"));
    ASSERT_TRUE(Wait_Seen(3));
    for (const int fd : senders)
        ::close(fd);
    ::close(again);
    EXPECT_EQ(device->Stop(), 0);
    const std::string out = device->Output();
    const std::string refused = "16 senders are connected: more are refused until one leaves";
    EXPECT_NE(out.find(refused), std::string::npos) << out;
    EXPECT_EQ(out.find(refused), out.rfind(refused)) << out;
}

// Sixteen senders that connect and say nothing give their places up after
// the idle time-out: a real talker gets in.
TEST_F(Device_Fixture, SilentTcpSendersGiveTheirPlacesUp) {
    Start({{"MWV", 0, 0}}, {"--rs232", "tcp:0", "--idle-timeout", "1"});
    const int input = std::atoi(device->Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(input, 0);
    std::vector<int> silent;
    for (int i = 0; i < 16; ++i)
        silent.push_back(Connect_Local(input));
    for (const int fd : silent)
        EXPECT_TRUE(Closed_Within(fd, 4000));
    const int talker = Connect_Local(input);
    ASSERT_TRUE(Send_All(talker, "$IIMWV,338,R,13.41,N,A*2C\r\n"));
    EXPECT_TRUE(Wait_Seen(1)) << device->Output();
    for (const int fd : silent)
        ::close(fd);
    ::close(talker);
}

TEST_F(Device_Fixture, UdpDatagramsAndJsonLines) {
    Start({{"DBT", 2, 10, 1}}, {"--rs485-1", "udp:0", "--json"});
    const int input =
        std::atoi(device->Wait_For(R"(RS485 / RS422: udp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(input, 0);
    Send_Datagram("127.0.0.1", input, "$SDDBT,7.8,f,2.4,M,1.3,F*0D");
    const std::string line = device->Wait_For(R"((\{"rule":1,[^\n]*\}))");
    EXPECT_NE(line.find(R"("sentence":"DBT")"), std::string::npos) << line;
    EXPECT_NE(line.find(R"("field":"Water depth, meters, Number [floating point]")"),
              std::string::npos);
    EXPECT_NE(line.find(R"("position":10,"raw":"2.4","value":2.4,"time":")"), std::string::npos)
        << line;
}

// Datagrams the kernel drops while the program cannot read are counted, so
// that every datagram sent is accounted for.
TEST_F(Device_Fixture, DroppedDatagramsAreCounted) {
    Start({{"DBT", 2, 10, 1}}, {"--rs485-1", "udp:0"});
    const int input =
        std::atoi(device->Wait_For(R"(RS485 / RS422: udp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(input, 0);
    const std::string datagram = "$SDDBT,7.8,f,2.4,M,1.3,F*0D\r\n";
    // Seen and dropped, as the program prints them on SIGUSR1.
    auto counts = [&] {
        const auto before = device->Output().size();
        device->Signal(SIGUSR1);
        const std::regex counters(R"(counters: seen (\d+),.* datagrams dropped (\d+))");
        for (int i = 0; i < 100; ++i) {
            const std::string out = device->Output().substr(before);
            std::smatch m;
            if (std::regex_search(out, m, counters))
                return std::pair(std::stoi(m[1]), std::stoi(m[2]));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::pair(-1, -1);
    };
    device->Signal(SIGSTOP); // more than its receive buffer holds comes meanwhile
    constexpr int Burst = 40000;
    Send_Datagram("127.0.0.1", input, datagram, Burst);
    device->Signal(SIGCONT);
    // Once the queue is read, the kernel tells of the drops with the next datagram.
    for (auto last = counts(), now = counts(); now != last; last = now, now = counts()) {
    }
    Send_Datagram("127.0.0.1", input, datagram);
    std::pair<int, int> seen_dropped;
    for (int i = 0; i < 50 && seen_dropped.first + seen_dropped.second != Burst + 1; ++i)
        seen_dropped = counts();
    EXPECT_GT(seen_dropped.second, 0);
    EXPECT_EQ(seen_dropped.first + seen_dropped.second, Burst + 1);
}

TEST_F(Device_Fixture, PseudoTerminalSurvivesItsSender) {
    Start({{"HDT", 0, 0, 2}}, {"--rs485-2", "pty", "--monitor"});
    const std::string name = device->Wait_For(R"(RS485 2: pty (/dev/pts/\d+))");
    ASSERT_FALSE(name.empty()) << device->Output();
    for (const char* line : {"$GPHDT,123.5,T*30\r\n", "$GPHDT,200.0,T*37\r\n"}) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, line, std::strlen(line)), static_cast<ssize_t>(std::strlen(line)));
        ::tcdrain(fd);
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_FALSE(device->Wait_For(R"(rule 1 HDT "[^"]*" @0: 200 )").empty()) << device->Output();
    EXPECT_FALSE(device->Wait_For(R"(rule 1 HDT "[^"]*" @0: 123.5 )").empty());
}

// A serial device path: here the far end of a pseudo-terminal the test owns,
// which takes the image's line settings like a real port.
TEST_F(Device_Fixture, SerialDevicePath) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string port = ::ptsname(master);
    Start({{"HDT", 0, 0, 1}}, {"--rs485-1", port, "--monitor"});
    EXPECT_FALSE(
        device->Wait_For("RS485 / RS422: serial " + port + " 38400 baud, parity none").empty())
        << device->Output();
    const std::string line = "$GPHDT,200.0,T*37\r\n";
    ASSERT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    EXPECT_FALSE(device->Wait_For(R"(rule 1 HDT "[^"]*" @0: 200 )").empty()) << device->Output();
    device->Stop();
    ::close(master);
}

// Ten masters poll 125 registers every 10 ms while a log replays as fast as
// it can: no master sees an error, and the counters account for every line.
TEST_F(Device_Fixture, LoadOfTenMastersWhileALogReplays) {
    Start({{"GGA", 4, 0},
           {"GGA", 6, 2},
           {"RMC", 11, 6},
           {"VTG", 0, 10},
           {"GSV", 3, 14, 0, 0, 0, 5},
           {"MWV", 2, 20, 1},
           {"VHW", 4, 24, 1}},
          {"--rs232", "file:" + Log("gpsd_ais-nmea.log"), "--rs485-1",
           "file:" + Log("signalk-server_plaka_first8000lines.log"), "--fast",
           "--max-clients-per-address", "10"});
    std::atomic<bool> stop{false};
    std::atomic<int> errors{0}, polls{0};
    std::vector<std::thread> masters;
    for (int m = 0; m < 10; ++m)
        masters.emplace_back([&] {
            Modbus_Client client(modbus_port);
            if (!client.Connected()) {
                ++errors;
                return;
            }
            while (!stop) {
                if (client.Read(0, 125).size() != 125)
                    ++errors;
                ++polls;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    const bool replayed =
        !device->Wait_For(R"(replayed[^\n]*\n[^\n]*replayed, (\d+) lines)").empty();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    stop = true;
    for (auto& t : masters)
        t.join();
    ASSERT_TRUE(replayed) << device->Output();
    EXPECT_EQ(errors, 0);
    EXPECT_GT(polls, 100);
    // The logs' lines without their comments.
    int lines = 0;
    for (const char* log : {"gpsd_ais-nmea.log", "signalk-server_plaka_first8000lines.log"}) {
        std::ifstream in(Log(log));
        for (std::string l; std::getline(in, l);)
            lines += !l.empty() && l[0] != '#';
    }
    EXPECT_EQ(device->Stop(), 0);
    const std::regex counters(
        R"(counters: seen (\d+), matched (\d+), unmatched (\d+), bad checksum (\d+), too long (\d+), malformed (\d+))");
    std::smatch m;
    const std::string out = device->Output();
    ASSERT_TRUE(std::regex_search(out, m, counters)) << out;
    EXPECT_EQ(std::stoi(m[1]), lines);
    int sum = 0;
    for (int i = 2; i <= 6; ++i)
        sum += std::stoi(m[i]);
    EXPECT_EQ(sum, lines);
}

} // namespace
} // namespace vantorel::test
#endif
