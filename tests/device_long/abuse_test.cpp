// Hostile masters against the running converter on 127.0.0.1, bounded in
// time: while a log replays and a TCP input is fed, one master pipelines
// requests without reading, one sends a byte every 150 ms, one sends half
// headers, one sends frames that are not Modbus TCP, and 2,000 connections
// arrive under a file limit of 1,024. Five polite masters must not notice.
#ifdef VANTOREL_DEVICE
#include "device_process.h"
#include "modbus_client.h"
#include "test_image.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>

namespace vantorel::test {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr auto Abuse_Time = 10s;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif

std::string Log(const std::string& name) {
    return std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/" + name;
}

std::string Read_Request(std::uint16_t transaction) {
    const char bytes[] = {static_cast<char>(transaction >> 8),
                          static_cast<char>(transaction),
                          0,
                          0,
                          0,
                          6,
                          1,
                          3,
                          0,
                          0,
                          0,
                          125};
    return {bytes, sizeof bytes};
}

// Sends what the socket takes now; the rest stays for later.
void Send_Some(int fd, std::string& pending) {
    const ssize_t n = ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0)
        pending.erase(0, static_cast<std::size_t>(n));
}

// Reset or closed by the peer, seen without reading what waits.
bool Closed_By_Peer(int fd) {
    pollfd p{fd, 0, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

TEST(DeviceAbuse, NoMasterStallsTheOthers) {
    Temp_Dir dir;
    const auto image = Make_Image({{"GGA", 4, 0}, {"RMC", 11, 6}, {"HDT", 0, 10, 1}});
    const auto bank =
        dir.Write("bank.bin", {reinterpret_cast<const char*>(image.data()), image.size()});

    // The device gets a file limit of 1,024; this process keeps room for its
    // own 2,000 connections.
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_max < 4096) { // allowed to root only
        rlimit more{4096, 4096};
        if (::setrlimit(RLIMIT_NOFILE, &more) == 0)
            limit = more;
    }
    const rlimit own = limit;
    limit.rlim_cur = std::min<rlim_t>(1024, limit.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &limit);
    Running_Device device(
        {bank.string(), "--rs232", "file:" + Log("signalk-server_plaka_first8000lines.log"),
         "--fast", "--rs485-1", "tcp:0", "--port", "0", "--boot-port", "0", "--idle-timeout", "3"});
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const int port = std::atoi(device.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    const int input =
        std::atoi(device.Wait_For(R"(RS485 / RS422: tcp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(port, 0) << device.Output();
    ASSERT_GT(input, 0);

    std::atomic<bool> calm_stop{false}, stop{false};
    std::atomic<int> failures{0};
    std::vector<std::vector<double>> latencies(5);
    std::vector<std::thread> calm, threads;
    calm.reserve(6);
    threads.reserve(4);
    // The polite masters connect first, as a PLC would have.
    std::vector<std::unique_ptr<Modbus_Client>> polite;
    for (int m = 0; m < 5; ++m) {
        polite.push_back(std::make_unique<Modbus_Client>(port));
        ASSERT_TRUE(polite.back()->Connected());
    }
    for (int m = 0; m < 5; ++m)
        calm.emplace_back([&, m] {
            while (!calm_stop) {
                const auto start = Steady::now();
                if (polite[m]->Read(0, 125).size() != 125)
                    ++failures;
                latencies[m].push_back(
                    std::chrono::duration<double, std::milli>(Steady::now() - start).count());
                std::this_thread::sleep_for(10ms);
            }
        });
    // The NMEA input, fed all along.
    std::atomic<int> lines_sent{0};
    calm.emplace_back([&] {
        const int fd = Connect_Local(input);
        while (!calm_stop) {
            std::string burst;
            for (int i = 0; i < 20; ++i)
                burst += "$GPHDT,200.0,T*37\r\n";
            if (!Send_All(fd, burst))
                break;
            lines_sent += 20;
            std::this_thread::sleep_for(10ms);
        }
        ::close(fd);
    });
    // Read requests 20,000 at a time, never a reply read; again when dropped.
    std::atomic<int> pipeliner_dropped{0};
    threads.emplace_back([&] {
        std::string batch;
        for (int i = 0; i < 20000; ++i)
            batch += Read_Request(static_cast<std::uint16_t>(i));
        while (!stop) {
            const int fd = Connect_Local(port);
            std::string pending;
            while (!stop && !Closed_By_Peer(fd)) {
                if (pending.empty())
                    pending = batch;
                Send_Some(fd, pending);
                std::this_thread::sleep_for(50ms);
            }
            pipeliner_dropped += !stop;
            ::close(fd);
        }
    });
    // A byte every 150 ms.
    threads.emplace_back([&] {
        const int fd = Connect_Local(port);
        for (std::uint16_t t = 0; !stop; ++t)
            for (const char b : Read_Request(t)) {
                if (stop || ::send(fd, &b, 1, MSG_NOSIGNAL) != 1)
                    break;
                std::this_thread::sleep_for(150ms);
            }
        ::close(fd);
    });
    // Half headers, 5 bytes every 0.2 s, on a connection made again when closed.
    threads.emplace_back([&] {
        int fd = Connect_Local(port);
        while (!stop) {
            if (fd < 0 || ::send(fd, "\x00\x07\x00\x00\x00", 5, MSG_NOSIGNAL) != 5) {
                ::close(fd);
                fd = Connect_Local(port);
            }
            std::this_thread::sleep_for(200ms);
        }
        ::close(fd);
    });
    // Frames with protocol 7 and with length 65535.
    std::atomic<int> bad_closed{0};
    threads.emplace_back([&] {
        const std::string frames[] = {
            std::string("\x00\x01\x00\x07\x00\x06\x01\x03\x00\x00\x00\x01", 12),
            std::string("\x00\x01\x00\x00\xFF\xFF\x01\x03\x00\x00\x00\x01", 12)};
        for (int i = 0; !stop; ++i) {
            const int fd = Connect_Local(port);
            if (fd >= 0 && Send_All(fd, frames[i % 2])) {
                timeval wait{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
                char b;
                bad_closed += ::recv(fd, &b, 1, 0) <= 0;
            }
            ::close(fd);
            std::this_thread::sleep_for(100ms);
        }
    });

    const double cpu_before = Cpu_Seconds(device.Pid());
    const auto begin = Steady::now();
    // 2,000 connections in a burst, held open.
    std::vector<int> held;
    const int wanted = static_cast<int>(std::min<rlim_t>(2000, own.rlim_max - 200));
    for (int i = 0; i < wanted; ++i) {
        const int fd = Connect_Local(port);
        if (fd >= 0)
            held.push_back(fd);
    }
    // SIGUSR1 in the thick of it: the counters come at once.
    std::this_thread::sleep_until(begin + Abuse_Time / 2);
    const auto asked = Steady::now();
    device.Signal(SIGUSR1);
    while (device.Output().find("counters:") == std::string::npos && Steady::now() - asked < 2s)
        std::this_thread::sleep_for(1ms);
    const auto answered = Steady::now() - asked;
    std::this_thread::sleep_until(begin + Abuse_Time);
    const auto cpu = std::chrono::milliseconds(
        static_cast<long long>((Cpu_Seconds(device.Pid()) - cpu_before) * 1000));
    const auto wall = Steady::now() - begin;
    calm_stop = true;
    for (auto& t : calm)
        t.join();

    // SIGTERM in the thick of it, once the fed lines are in.
    std::this_thread::sleep_for(200ms);
    const auto term = Steady::now();
    const int status = device.Stop();
    const auto took = Steady::now() - term;
    stop = true;
    for (auto& t : threads)
        t.join();
    for (const int fd : held)
        ::close(fd);

    EXPECT_EQ(status, 0);
    EXPECT_LT(took, 1s);
    EXPECT_LT(answered, 100ms);
    EXPECT_EQ(failures, 0);
    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    ASSERT_GT(all.size(), 1000u);
    const double p99 = all[all.size() * 99 / 100];
    // A stalled slave leaves the polite masters waiting for hundreds of
    // milliseconds. The quiet-machine figure (under 20 ms) is bench_modbus_throughput's
    // to measure: a shared CI machine's scheduler alone can stretch it here.
    // Instrumented builds run several times slower: latency is judged on the
    // real build only.
    if (!Sanitized) {
        EXPECT_LT(p99, 200.0) << "99th percentile of the polite masters, ms";
    }
    // Busy, but far from spinning.
    EXPECT_LT(cpu, std::chrono::duration_cast<std::chrono::milliseconds>(wall) / 2)
        << "CPU time " << cpu.count() << " ms in " << std::chrono::duration<double>(wall).count()
        << " s";
    EXPECT_EQ(held.size(), static_cast<std::size_t>(wanted));
    EXPECT_GE(pipeliner_dropped, 1);
    EXPECT_GT(bad_closed, 10);
    const std::string out = device.Output();
    EXPECT_NE(out.find("replayed, 8000 lines"), std::string::npos) << out;
    // Every line of the log and the TCP input is counted: no input was starved.
    int log_lines = 0;
    std::ifstream in(Log("signalk-server_plaka_first8000lines.log"));
    for (std::string l; std::getline(in, l);)
        log_lines += !l.empty() && l[0] != '#';
    const std::regex counters(R"(counters: seen (\d+),)");
    std::smatch m;
    std::string last;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), counters);
         it != std::sregex_iterator(); ++it)
        last = (*it)[1];
    EXPECT_EQ(std::stoll(last), log_lines + lines_sent) << out;
    std::printf("polite masters: %zu requests, 99th percentile %.2f ms; device CPU %lld ms in "
                "%.1f s; SIGUSR1 answered in %.1f ms\n%s",
                all.size(), p99, static_cast<long long>(cpu.count()),
                std::chrono::duration<double>(wall).count(),
                std::chrono::duration<double, std::milli>(answered).count(),
                out.substr(out.rfind("counters:")).c_str());
}

} // namespace
} // namespace vantorel::test
#endif
