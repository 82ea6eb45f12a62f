/*
 * Runs the device with --json writing into a pipe that nobody reads, fed a 200000-line heading log
 * so the pipe fills. It checks that five Modbus TCP masters polling for a second get every answer.
 * It also checks that the lines the pipe refused are counted, both on SIGUSR1 and in the registers
 * from 1026, and that SIGTERM still ends the process with status 0 within 100 ms. The child starts
 * through posix_spawn with stderr sent to a file, which the test polls for the port and the
 * counters. Child kills and reaps it if an assertion returns early.
 */
#ifdef VANTOREL_DEVICE
#include "device_process.h"
#include "modbus_client.h"
#include "test_image.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

namespace vantorel::test {
namespace {

// A heading log whose every line changes the value, so that --json prints
// one line for each.
std::string Heading_Log(int lines) {
    std::string log;
    for (int k = 0; k < lines; ++k) {
        // For example, k = 361 gives GPHDT,1.1,T. k % 360 changes on every line, so consecutive
        // lines always differ, even after the values repeat every 3600 lines.
        const std::string body =
            "GPHDT," + std::to_string(k % 360) + "." + std::to_string(k / 360 % 10) + ",T";
        // The NMEA checksum is the XOR of the characters between $ and *.
        unsigned sum = 0;
        for (const char c : body)
            sum ^= static_cast<unsigned char>(c);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
        log += "$" + body + tail;
    }
    return log;
}

// Killed and reaped when a check ends the test early.
struct Child {
    pid_t pid = -1;
    // The test sets pid to -1 once it has reaped the process itself, so the destructor never
    // signals a reused process number.
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// A reader that never reads (`--json | sleep 1000`) must cost lines, not
// Modbus answers, and must not hold SIGTERM.
TEST(OutputStall, UndrainedPipeNeitherStallsMastersNorSignals) {
    Temp_Dir dir;
    const auto bank = dir.Write("bank.bin", [] {
        const auto image = Make_Image({{"HDT", 0, 0}});
        return std::string(reinterpret_cast<const char*>(image.data()), image.size());
    }());
    // The log is long enough that its JSON lines overflow the pipe and the device's own buffer.
    const auto log = dir.Write("heading.log", Heading_Log(200000));
    const auto err = dir / "err";

    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // stdout becomes the pipe's write end; dup2 clears close-on-exec on fd 1 only, so the child
    // keeps no other copy.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args{
        VANTOREL_DEVICE, bank.string(), "--rs232", "file:" + log.string(), "--fast",
        "--json",        "--port",      "0",       "--boot-port",          "0"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Child child;
    pid_t& pid = child.pid;
    // The parent closes its write end next, while out[0] stays open so writes fill the pipe
    // instead of failing with a broken pipe.
    ASSERT_EQ(posix_spawn(&pid, VANTOREL_DEVICE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]); // out[0] stays open and is never read

    // Polls the stderr file up to 500 times, 20 ms apart (10 s), and returns capture group 1, or
    // an empty string on timeout.
    const auto wait_for = [&](const std::string& pattern) {
        const std::regex re(pattern);
        for (int i = 0; i < 500; ++i) {
            std::smatch m;
            const std::string text = Read_All(err);
            if (std::regex_search(text, m, re))
                return m[1].str();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::string();
    };
    const int port = std::atoi(wait_for(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(port, 0) << Read_All(err);

    // Five masters poll while the replay fills the pipe and the buffer.
    std::atomic<int> failed = 0, answered = 0;
    // Each master polls registers 0 to 3 and, with the flag true, 28 registers from 1000 for one
    // second. An empty reply counts as failed.
    std::vector<std::thread> masters;
    for (int m = 0; m < 5; ++m)
        masters.emplace_back([&] {
            Modbus_Client client(port);
            if (!client.Connected()) {
                ++failed;
                return;
            }
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (std::chrono::steady_clock::now() < end) {
                if (client.Read(0, 4).empty() || client.Read(1000, 28, true).empty())
                    ++failed;
                else
                    ++answered;
            }
        });
    for (auto& t : masters)
        t.join();
    EXPECT_EQ(failed, 0);
    EXPECT_GT(answered, 50);

    // The lines the pipe did not take are counted, on SIGUSR1 and in the
    // diagnostic registers.
    ::kill(pid, SIGUSR1);
    // SIGUSR1 makes the device print its counters to stderr.
    const std::string dropped = wait_for(R"(output lines dropped (\d+))");
    EXPECT_GT(std::atoll(dropped.c_str()), 0) << Read_All(err);
    Modbus_Client client(port);
    const auto regs = client.Read(1026, 2, true);
    ASSERT_EQ(regs.size(), 2u);
    // The two registers form one 32-bit count, high word first.
    EXPECT_GT(regs[0] << 16 | regs[1], 0);

    // Timing starts before the signal, so took includes the device's whole shutdown.
    const auto signalled = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Reaped here, so Child's destructor has nothing left to kill.
    pid = -1;
    const auto took = std::chrono::steady_clock::now() - signalled;
    ::close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read_All(err);
    std::printf("SIGTERM answered in %.1f ms\n",
                std::chrono::duration<double, std::milli>(took).count());
    EXPECT_LT(took, std::chrono::milliseconds(100));
}

} // namespace
} // namespace vantorel::test
#endif
