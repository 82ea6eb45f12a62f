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

// Five masters that read 125 registers every 10 ms, as PLCs would, each on
// its own connection made before the abuse starts.
class Polite_Masters {
public:
    explicit Polite_Masters(int port) : latencies_(5) {
        for (int m = 0; m < 5; ++m)
            clients_.push_back(std::make_unique<Modbus_Client>(port));
        for (int m = 0; m < 5; ++m)
            threads_.emplace_back([this, m] {
                while (!stop_) {
                    const auto start = Steady::now();
                    if (clients_[m]->Read(0, 125).size() != 125)
                        ++failures_;
                    latencies_[m].push_back(
                        std::chrono::duration<double, std::milli>(Steady::now() - start).count());
                    std::this_thread::sleep_for(10ms);
                }
            });
    }
    ~Polite_Masters() { Stop(); }
    bool Connected() const {
        return std::all_of(clients_.begin(), clients_.end(),
                           [](const auto& c) { return c->Connected(); });
    }
    void Stop() {
        stop_ = true;
        for (auto& t : threads_)
            if (t.joinable())
                t.join();
    }
    // After Stop: no request failed and, on the real build, the 99th
    // percentile stayed under 20 ms. A stalled slave leaves the polite
    // masters waiting for hundreds of milliseconds; this one answers within
    // a few. The tests run alone, as a machine busy with other work stretches
    // any latency; instrumented builds run several times slower. The
    // requests made and the 99th percentile, for the report.
    std::pair<std::size_t, double> Check() const {
        EXPECT_EQ(failures_.load(), 0);
        std::vector<double> all;
        for (const auto& l : latencies_)
            all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        EXPECT_GT(all.size(), 1000u);
        const double p99 = all.empty() ? 0 : all[all.size() * 99 / 100];
        if (!Sanitized) {
            EXPECT_LT(p99, 20.0) << "99th percentile of the polite masters, ms";
        }
        return {all.size(), p99};
    }

private:
    std::vector<std::unique_ptr<Modbus_Client>> clients_;
    std::vector<std::vector<double>> latencies_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stop_{false};
    std::atomic<int> failures_{0};
};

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
    std::vector<std::thread> calm, threads;
    calm.reserve(1);
    threads.reserve(4);
    // The polite masters connect first, as a PLC would have.
    Polite_Masters polite(port);
    ASSERT_TRUE(polite.Connected());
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
    polite.Stop();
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
    const auto [requests, p99] = polite.Check();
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
                requests, p99, static_cast<long long>(cpu.count()),
                std::chrono::duration<double>(wall).count(),
                std::chrono::duration<double, std::milli>(answered).count(),
                out.substr(out.rfind("counters:")).c_str());
}

// A status page reader that never takes the answer: the status as JSON.
std::string Http_Get(int port, const std::string& path) {
    const int fd = Connect_Local(port);
    if (fd < 0)
        return {};
    timeval wait{3, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string reply;
    if (Send_All(fd, "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) {
        char buf[4096];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            reply.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

// Hostile browsers against the status page while five masters poll: 500 idle
// connections, a header sent a byte a second, an event stream never read,
// 1 MB of headers and paths that try to leave the page's assets.
TEST(DeviceAbuse, HttpAbuseStallsNoMaster) {
    Temp_Dir dir;
    // Many rules make big events, so that a stream nobody reads fills its
    // buffers within a second or two.
    std::vector<Test_Rule> rules;
    for (int k = 0; k < 128; ++k)
        rules.push_back({"HDT", 0, 10 + 4 * k, 1});
    const auto image = Make_Image(rules);
    const auto bank =
        dir.Write("bank.bin", {reinterpret_cast<const char*>(image.data()), image.size()});
    Running_Device device(
        {bank.string(), "--rs485-1", "tcp:0", "--port", "0", "--boot-port", "0", "--http", "0"});
    const int port = std::atoi(device.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    const int http =
        std::atoi(device.Wait_For(R"(status page: http://127\.0\.0\.1:(\d+)/)").c_str());
    const int input =
        std::atoi(device.Wait_For(R"(RS485 / RS422: tcp 127\.0\.0\.1:(\d+))").c_str());
    ASSERT_GT(port, 0) << device.Output();
    ASSERT_GT(http, 0) << device.Output();
    ASSERT_GT(input, 0);
    const int feed = Connect_Local(input);
    ASSERT_TRUE(Send_All(feed, "$GPHDT,200.0,T*37\r\n"));

    Polite_Masters polite(port);
    ASSERT_TRUE(polite.Connected());
    const auto begin = Steady::now();
    std::atomic<bool> stop{false};
    // A header a byte a second.
    std::thread slow([&] {
        const int fd = Connect_Local(http);
        Send_All(fd, "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: ");
        while (!stop && ::send(fd, "a", 1, MSG_NOSIGNAL) == 1)
            std::this_thread::sleep_for(1s);
        ::close(fd);
    });
    // An event stream whose reader takes nothing, with the smallest window.
    const int unread = ::socket(AF_INET, SOCK_STREAM, 0);
    const int small = 1;
    ::setsockopt(unread, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(http));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(unread, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    ASSERT_TRUE(Send_All(unread, "GET /events HTTP/1.1\r\nHost: x\r\n\r\n"));

    // 1 MB of headers: refused, never served.
    {
        const int fd = Connect_Local(http);
        std::string big =
            "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(1 << 20, 'a') + "\r\n\r\n";
        Send_All(fd, big);
        timeval wait{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buf[64] = {};
        const ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
        EXPECT_TRUE(n <= 0 || std::string(buf).starts_with("HTTP/1.1 4")) << buf;
        ::close(fd);
    }
    for (const char* path :
         {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/%2E%2E%2F%2E%2E%2Fetc%2Fpasswd",
          "/..%2f..%2fetc%2fpasswd", "/..%252f..%252fetc%252fpasswd",
          "/status.css/../../etc/passwd", "/%c0%ae%c0%ae/etc/passwd", "/.%2e/.%2e/etc/passwd"}) {
        const std::string reply = Http_Get(http, path);
        EXPECT_TRUE(reply.starts_with("HTTP/1.1 404")) << path << ": " << reply.substr(0, 40);
        EXPECT_EQ(reply.find("root:"), std::string::npos) << path;
    }
    EXPECT_NE(Http_Get(http, "/metrics").find("vantorel_http_event_streams 1"), std::string::npos);

    // 500 idle connections, held.
    std::vector<int> idle;
    for (int i = 0; i < 500; ++i)
        if (const int fd = Connect_Local(http); fd >= 0)
            idle.push_back(fd);

    // The idle ones and the stream nobody reads time out; then the page is
    // served again, and the stream is gone.
    std::this_thread::sleep_until(begin + 13s);
    const std::string metrics = Http_Get(http, "/metrics");
    polite.Stop();
    stop = true;
    slow.join();
    for (const int fd : idle)
        ::close(fd);
    ::close(unread);
    ::close(feed);

    EXPECT_NE(metrics.find("vantorel_http_event_streams 0"), std::string::npos) << metrics;
    EXPECT_EQ(device.Stop(), 0) << device.Output();
    EXPECT_EQ(idle.size(), 500u);
    const auto [requests, p99] = polite.Check();
    std::printf("polite masters beside the HTTP abuse: %zu requests, 99th percentile %.2f ms\n",
                requests, p99);
}

} // namespace
} // namespace vantorel::test
#endif
