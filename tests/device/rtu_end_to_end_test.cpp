// Modbus RTU on a pseudo-terminal pair made by socat: mbpoll reads the same
// registers over RTU as over TCP, and raw frames show what gets no answer.
#ifdef VANTOREL_DEVICE
#include "config_folder.h"
#include "device_process.h"
#include "find_program.h"
#include "rtu_frame.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

namespace vantorel::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The registers mbpoll prints, "[1]: 	12800" a line.
std::vector<std::string> Mbpoll_Values(const Cli_Result& r) {
    // Collects the signed number after each "[n]:" as text, in the order mbpoll prints them.
    std::vector<std::string> values;
    const std::regex line(R"(\[\d+\]:\s+(-?\d+))");
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it)
        values.push_back((*it)[1]);
    return values;
}

// socat joins two pseudo-terminals and links them under dir as slave and master. The device opens
// slave, while the test and mbpoll use master.
struct Rtu_Fixture : ::testing::Test {
    void SetUp() override {
        if (Find_Program("socat").empty() || Find_Program("mbpoll").empty())
            GTEST_SKIP() << "socat or mbpoll is not installed (scripts/install-deps)";
        socat = std::make_unique<Background_Program>(
            Find_Program("socat"),
            std::vector<std::string>{"pty,raw,echo=0,link=" + (dir / "slave").string(),
                                     "pty,raw,echo=0,link=" + (dir / "master").string()});
        // Waits up to 250 times 20 ms, 5 s in all, for the links to appear.
        for (int i = 0; i < 250 && !std::filesystem::exists(dir / "master"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(std::filesystem::exists(dir / "slave"));
    }

    // What the slave answers a raw frame within 300 ms; empty for silence.
    Bytes Ask(const Bytes& frame) {
        // Opens a fresh raw, non-blocking handle for each question, so no bytes are left over from
        // an earlier case.
        const int fd = ::open((dir / "master").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios t{};
        ::tcgetattr(fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd, TCSANOW, &t);
        EXPECT_EQ(::write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
        Bytes reply;
        pollfd p{fd, POLLIN, 0};
        // The first reply byte may take up to 300 ms. After that, a 20 ms silence ends the frame,
        // so the result is empty when the device stays silent.
        while (::poll(&p, 1, reply.empty() ? 300 : 20) > 0) {
            // 300 bytes is more than the 256 that an RTU frame may hold.
            std::uint8_t buf[300];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            reply.insert(reply.end(), buf, buf + n);
        }
        ::close(fd);
        return reply;
    }

    Temp_Dir dir;
    std::unique_ptr<Background_Program> socat;
};

TEST_F(Rtu_Fixture, MbpollReadsOverRtuWhatItReadsOverTcp) {
    // The folder's Modbus serial slave group takes RS232, whose device is
    // the pseudo-terminal; NMEA comes in on RS485 1.
    const std::string folder =
        Write_Config(dir, "rtu",
                     {{"RS485_1_ENABLE", "1"},
                      {"Modbus_Slave_Serial", "RS232"},
                      {"Modbus_Slave_BAUDRATE", "38400"},
                      {"Modbus_Slave_PARITY", "EVEN"},
                      {"Modbus_Slave_ID_Device", "17"}},
                     {{"GGA", "Latitude, Degrees [decimal]", 0, "RS485 / RS422"},
                      {"HDT", "Heading, degrees True, Number [floating point]", 2, "RS485 / RS422"},
                      {"ZDA", "year [decimal]", 6, "RS485 / RS422"}},
                     {});
    // The log goes to RS485 1 while RS232 is the pseudo-terminal, so RS232 carries only Modbus
    // RTU.
    Running_Device device(
        {"--config", folder, "--port", "0", "--boot-port", "0", "--rs232", (dir / "slave").string(),
         "--rs485-1",
         "file:" + std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/gpsd_saab-r4.log",
         "--fast"});
    const std::string port = device.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))");
    ASSERT_FALSE(port.empty()) << device.Output();
    ASSERT_FALSE(device.Wait_For("replayed").empty()) << device.Output();
    EXPECT_NE(device.Output().find("RS232: serves Modbus RTU, not read for NMEA"),
              std::string::npos);
    EXPECT_NE(device.Output().find("38400 baud, parity even, 1 stop bits, device ID 17"),
              std::string::npos);

    const std::string mbpoll = Find_Program("mbpoll");
    // -r 1 is mbpoll's 1-based reference, that is, register 0. Four registers cover bytes 0 to 7:
    // degrees, heading, and the year in the fourth.
    const auto tcp = Run_Program(
        mbpoll, {"-m", "tcp", "-p", port, "-a", "1", "-r", "1", "-c", "4", "-1", "127.0.0.1"},
        std::chrono::seconds(10));
    const auto rtu = Run_Program(mbpoll,
                                 {"-m", "rtu", "-b", "38400", "-P", "even", "-a", "17", "-r", "1",
                                  "-c", "4", "-1", (dir / "master").string()},
                                 std::chrono::seconds(10));
    ASSERT_EQ(Mbpoll_Values(tcp).size(), 4u) << tcp.out << tcp.err;
    // RTU must return exactly what TCP returned for the same four registers.
    EXPECT_EQ(Mbpoll_Values(rtu), Mbpoll_Values(tcp)) << rtu.out << rtu.err;
    EXPECT_NE(Mbpoll_Values(tcp)[3], "0"); // the year is there
    // The diagnostic registers too: "seen" counts the log's lines.
    const auto seen = Run_Program(mbpoll,
                                  {"-m", "rtu", "-b", "38400", "-P", "even", "-a", "17", "-t", "3",
                                   "-r", "1001", "-c", "2", "-1", (dir / "master").string()},
                                  std::chrono::seconds(10));
    // -t 3 reads input registers, and -r 1001 is address 1000. The pair is one 32-bit count, high
    // word first, so "0" and "122" mean 122.
    EXPECT_EQ(Mbpoll_Values(seen), (std::vector<std::string>{"0", "122"})) << seen.out;
}

TEST_F(Rtu_Fixture, FramesForNobodyOrBrokenGetNoAnswer) {
    Running_Device device(
        {"--config", Write_Config(dir, "raw", {{"Modbus_Slave_ID_Device", "5"}}, {}, {}), "--port",
         "0", "--boot-port", "0", "--modbus-rtu", (dir / "slave").string()});
    ASSERT_FALSE(device.Wait_For("Modbus RTU: .*device ID 5").empty()) << device.Output();
    // Flipping one bit in the CRC's last byte keeps the length but breaks the check.
    Bytes bad_crc = Rtu(5, {3, 0, 0, 0, 1});
    bad_crc.back() ^= 0x40;
    // An answer with 0x80 added to the function code is an exception; code 1 means illegal
    // function, 2 illegal data address and 3 illegal data value. The read gets 2 bytes of value 0
    // because no NMEA comes in. 0x04CF is address 1231, and 126 is one more than the 125 registers
    // a Modbus read may request.
    struct Case {
        const char* what;
        Bytes frame;
        Bytes reply;
    } const cases[] = {
        {"read", Rtu(5, {3, 0, 0, 0, 1}), Rtu(5, {3, 2, 0, 0})},
        {"bad CRC", bad_crc, {}},
        {"another device", Rtu(6, {3, 0, 0, 0, 1}), {}},
        {"broadcast", Rtu(0, {3, 0, 0, 0, 1}), {}},
        {"coils", Rtu(5, {1, 0, 0, 0, 1}), Rtu(5, {0x81, 2})},
        {"write", Rtu(5, {6, 0, 0, 0, 1}), Rtu(5, {0x86, 1})},
        {"beyond the registers", Rtu(5, {4, 0x04, 0xCF, 0, 2}), Rtu(5, {0x84, 2})},
        {"126 registers", Rtu(5, {3, 0, 0, 0, 126}), Rtu(5, {0x83, 3})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.frame), c.reply) << c.what;
    // The 5 answered are the read, coils, write, beyond and 126 cases, each given data or an
    // exception. The broadcast, the other device and the bad CRC count once each.
    device.Signal(SIGUSR1);
    EXPECT_FALSE(
        device.Wait_For("modbus rtu: answered 5, broadcast 1, other devices 1, bad frames 1")
            .empty())
        << device.Output();
}

} // namespace
} // namespace vantorel::test
#endif
