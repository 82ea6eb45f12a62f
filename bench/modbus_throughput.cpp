// Read requests per second that vantorel-device serves to 1 and to 50
// masters, against the reference: a plain blocking libmodbus server loop
// over the same 1,000 registers. Then five polite masters' 99th percentile
// while one master pipelines requests without reading its replies: the
// reference stalls under it, the device must not.
#include <benchmark/benchmark.h>

#ifdef VANTOREL_DEVICE
#include "device_process.h"
#include "modbus_client.h"
#include "test_image.h"

#include <algorithm>
#include <atomic>
#include <sys/select.h>
#include <sys/wait.h>

using namespace vantorel;
using namespace std::chrono_literals;

namespace {

// Length of each polling phase; it is also reported as the iteration time, and each benchmark runs
// one iteration.
constexpr auto Run_Time = 2s;

// The reference: a process of its own, as the device is, with one loop:
// select over the connections, and libmodbus' blocking receive and reply for
// each request.
class Reference_Server {
public:
    // Port 0 lets the system choose; getsockname reads it back before the fork, so parent and
    // child agree on it.
    Reference_Server() {
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
        const int listen = modbus_tcp_listen(ctx, 128);
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ::getsockname(listen, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // The child serves until the destructor's SIGKILL; the parent closes its copy of the
        // listening socket and frees its context.
        pid_ = ::fork();
        if (pid_ == 0) {
            Serve(ctx, listen);
            ::_exit(0);
        }
        ::close(listen);
        modbus_free(ctx);
    }
    ~Reference_Server() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // A failed fork leaves pid_ at -1, so Port() returns 0, which both benchmarks treat as a
    // server that did not start.
    int Port() const { return pid_ > 0 ? port_ : 0; }
    pid_t Pid() const { return pid_; }

private:
    static void Serve(modbus_t* ctx, int listen) {
        // 1000 holding and 1000 input registers, the same 1,000 that the masters read from address
        // 0.
        modbus_mapping_t* map = modbus_mapping_new(0, 0, 1000, 1000);
        fd_set all;
        FD_ZERO(&all);
        FD_SET(listen, &all);
        int max_fd = listen;
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            // select overwrites the set it is given, so each round starts from a copy of all.
            fd_set ready = all;
            if (::select(max_fd + 1, &ready, nullptr, nullptr, nullptr) <= 0)
                continue;
            // Ready descriptors are handled in ascending order with one blocking receive and reply
            // each, so each request is finished before the next connection is looked at.
            for (int fd = 0; fd <= max_fd; ++fd) {
                if (!FD_ISSET(fd, &ready))
                    continue;
                if (fd == listen) {
                    const int c = ::accept(listen, nullptr, nullptr);
                    // Only descriptors below FD_SETSIZE fit in an fd_set, so only those are
                    // watched.
                    if (c >= 0 && c < FD_SETSIZE) {
                        FD_SET(c, &all);
                        max_fd = std::max(max_fd, c);
                    }
                    continue;
                }
                // One context serves every connection by switching its socket before each receive.
                modbus_set_socket(ctx, fd);
                const int rc = modbus_receive(ctx, query);
                if (rc > 0) {
                    modbus_reply(ctx, query, rc, map);
                } else if (rc < 0) {
                    ::close(fd);
                    FD_CLR(fd, &all);
                }
            }
        }
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

// The device on an image without rules: every register reads 0, as the
// reference's.
class Device_Server {
public:
    // The device is started on the rule-less image with port 0 and 64 for --max-clients, more than
    // the 50 masters below.
    Device_Server()
        : bank_(dir_.Write("bank.bin", Bytes())),
          device_({bank_.string(), "--port", "0", "--boot-port", "0", "--max-clients", "64"}) {
        // The real port is read back from the device's log line.
        port_ = std::atoi(device_.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    }
    int Port() const { return port_; }
    pid_t Pid() const { return device_.Pid(); }

private:
    static std::string Bytes() {
        const auto image = test::Make_Image({});
        return {reinterpret_cast<const char*>(image.data()), image.size()};
    }
    // Declaration order matters: dir_ exists before bank_ is written into it, and bank_ before
    // device_ starts on it.
    test::Temp_Dir dir_;
    std::filesystem::path bank_;
    test::Running_Device device_;
    int port_ = 0;
};

struct Poll_Result {
    long requests = 0;
    long failures = 0;
    std::vector<double> latencies_ms;
};

// `masters` masters read 125 registers back to back (pause 0) or every
// pause, for the run time.
Poll_Result Poll(int port, int masters, std::chrono::milliseconds pause) {
    // One result per master, each written only by its own thread, so no lock is needed; they are
    // merged after join.
    std::vector<Poll_Result> each(static_cast<std::size_t>(masters));
    std::vector<std::thread> threads;
    // Every master stops at the same deadline.
    const auto end = std::chrono::steady_clock::now() + Run_Time;
    for (auto& r : each)
        threads.emplace_back([&r, port, end, pause] {
            // A master that cannot connect counts one failure and stops.
            test::Modbus_Client client(port);
            if (!client.Connected()) {
                ++r.failures;
                return;
            }
            while (std::chrono::steady_clock::now() < end) {
                const auto start = std::chrono::steady_clock::now();
                // A reply of other than 125 registers counts as a failure, but its latency is
                // still recorded.
                if (client.Read(0, 125).size() == 125)
                    ++r.requests;
                else
                    ++r.failures;
                r.latencies_ms.push_back(std::chrono::duration<double, std::milli>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
                // A zero pause returns at once, giving back-to-back reads.
                std::this_thread::sleep_for(pause);
            }
        });
    for (auto& t : threads)
        t.join();
    Poll_Result total;
    for (const auto& r : each) {
        total.requests += r.requests;
        total.failures += r.failures;
        total.latencies_ms.insert(total.latencies_ms.end(), r.latencies_ms.begin(),
                                  r.latencies_ms.end());
    }
    // Sorted so that callers can index percentiles directly.
    std::sort(total.latencies_ms.begin(), total.latencies_ms.end());
    return total;
}

template <class Server> void BM_Reads(benchmark::State& state) {
    Server server;
    if (server.Port() <= 0) {
        state.SkipWithError("the server did not start");
        return;
    }
    const int masters = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // Server CPU time before and after the phase, divided by requests; max(1, …) avoids
        // dividing by zero. For example, 0.5 s over 100,000 requests gives 5 µs per request.
        const double cpu = test::Cpu_Seconds(server.Pid());
        const auto r = Poll(server.Port(), masters, 0ms);
        state.counters["server_cpu_us_per_request"] = (test::Cpu_Seconds(server.Pid()) - cpu) *
                                                      1e6 /
                                                      static_cast<double>(std::max(1L, r.requests));
        // The fixed run time is reported, not the measured time.
        state.SetIterationTime(std::chrono::duration<double>(Run_Time).count());
        state.counters["requests_per_s"] =
            static_cast<double>(r.requests) / std::chrono::duration<double>(Run_Time).count();
        state.counters["failures"] = static_cast<double>(r.failures);
    }
}
BENCHMARK(BM_Reads<Reference_Server>)
    ->Name("Reads/reference")
    ->Arg(1)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_Reads<Device_Server>)
    ->Name("Reads/device")
    ->Arg(1)
    ->Arg(50)
    ->Iterations(1)
    ->UseManualTime();

// Five masters every 10 ms while one pipelines 20,000 requests unread.
template <class Server> void BM_Polite_Under_Abuse(benchmark::State& state) {
    Server server;
    if (server.Port() <= 0) {
        state.SkipWithError("the server did not start");
        return;
    }
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        // Queues 20,000 copies of one 12-byte request, 240,000 bytes, and sends them without ever
        // reading the replies.
        std::thread abuser([&] {
            const int fd = test::Connect_Local(server.Port());
            std::string pending;
            for (int i = 0; i < 20000; ++i)
                pending += std::string("\x00\x01\x00\x00\x00\x06\x01\x03\x00\x00\x00\x7D", 12);
            while (!stop && !pending.empty()) {
                const ssize_t n =
                    ::send(fd, pending.data(), pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0)
                    pending.erase(0, static_cast<std::size_t>(n));
                std::this_thread::sleep_for(20ms);
            }
            // The connection stays open with its replies unread until the polite masters finish.
            while (!stop)
                std::this_thread::sleep_for(20ms);
            ::close(fd);
        });
        // The polite masters start 200 ms after the abuser begins sending.
        std::this_thread::sleep_for(200ms);
        const auto r = Poll(server.Port(), 5, 10ms);
        stop = true;
        abuser.join();
        state.SetIterationTime(std::chrono::duration<double>(Run_Time).count());
        state.counters["requests"] = static_cast<double>(r.requests);
        state.counters["failures"] = static_cast<double>(r.failures);
        // With no samples the counter is 0; otherwise it is the sorted sample at index
        // size*99/100.
        state.counters["p99_ms"] =
            r.latencies_ms.empty() ? 0 : r.latencies_ms[r.latencies_ms.size() * 99 / 100];
    }
}
BENCHMARK(BM_Polite_Under_Abuse<Reference_Server>)
    ->Name("PoliteUnderAbuse/reference")
    ->Iterations(1)
    ->UseManualTime();
BENCHMARK(BM_Polite_Under_Abuse<Device_Server>)
    ->Name("PoliteUnderAbuse/device")
    ->Iterations(1)
    ->UseManualTime();

} // namespace
#endif

BENCHMARK_MAIN();
