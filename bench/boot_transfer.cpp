// A 512 KiB firmware image over the boot protocol to a device on loopback,
// next to the same bytes sent as plain UDP datagrams of the same size to a
// receiver that only counts them; and through a relay that delays every
// datagram, as a long path would.
//
// Targets: no loss at most 3 times the plain sending; with 30 % of the
// datagrams lost either way, 512 KiB with read-back in at most 10 s; at 50 ms
// each way and no loss, at most 1.25 times the window's own limit (the chunks
// divided by the window, in round trips, plus one round trip per request:
// 34 round trips, 3.4 s, for 512 KiB with read-back; a lockstep transfer
// needs one round trip per chunk, about 100 s).
//
// Measured on the 2-core build machine (Release, while parallel builds kept
// it at a load average of 17): plain UDP 6.3 ms; no loss 35 ms, with
// read-back 68 ms; 10 % loss 72 ms; 30 % loss with read-back 1.8 s; 50 ms
// each way with read-back 4.1 s, 1.19 times the window's limit of 3.4 s.
#include "boot/message.h"
#include "loopback_device.h"

#include <benchmark/benchmark.h>
#include <deque>
#include <random>

using namespace vantorel;

namespace {

constexpr std::size_t Image_Size = 512 * 1024;

const std::vector<std::uint8_t>& Image() {
    static const std::vector<std::uint8_t> image = [] {
        std::vector<std::uint8_t> v(Image_Size);
        std::mt19937 rng(1);
        for (auto& b : v)
            b = static_cast<std::uint8_t>(rng());
        return v;
    }();
    return image;
}

void BM_Boot_Transfer(benchmark::State& state) {
    const double loss = static_cast<double>(state.range(0)) / 100.0;
    test::Loopback_Device device({.loss = loss, .seed = 7});
    if (!device.Bound()) {
        state.SkipWithError(device.Error().c_str());
        return;
    }
    boot::File_Job job;
    job.data = Image();
    job.bank_type = 1;
    job.start_address = 0x8000;
    job.protection = 0x5A3;
    job.read_back = state.range(1) != 0;
    for (auto _ : state) {
        Udp_Socket socket;
        socket.Connect("127.0.0.1", device.Port());
        Udp_Link link(socket);
        const boot::Transfer_Result r = boot::Send_File(link, job);
        if (!r.Confirmed()) {
            state.SkipWithError(r.Text().c_str());
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Image_Size));
}
BENCHMARK(BM_Boot_Transfer)
    ->ArgNames({"loss%", "read_back"})
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({0, 1})
    ->Args({30, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Between the sender and the device: every datagram, either way, is passed on
// after the delay, in order.
class Relay {
public:
    Relay(std::uint16_t device_port, std::chrono::milliseconds delay)
        : device_port_(device_port), delay_(delay) {
        bound_ = socket_.Bind("127.0.0.1", 0);
        if (bound_)
            thread_ = std::thread([this] { Serve(); });
    }
    ~Relay() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    bool Bound() const { return bound_; }
    std::uint16_t Port() const { return socket_.Local_Port(); }

private:
    struct Held {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
        sockaddr_in to;
    };

    void Serve() {
        std::vector<std::uint8_t> buffer(boot::Max_Datagram + 64);
        sockaddr_in sender{};
        sockaddr_in device{};
        device.sin_family = AF_INET;
        device.sin_port = htons(device_port_);
        device.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        while (!stop_) {
            const auto now = std::chrono::steady_clock::now();
            while (!held_.empty() && held_.front().due <= now) {
                socket_.Send_To(held_.front().bytes, held_.front().to);
                held_.pop_front();
            }
            auto wait = std::chrono::milliseconds(5);
            if (!held_.empty())
                wait = std::min(
                    wait, std::chrono::ceil<std::chrono::milliseconds>(held_.front().due - now));
            sockaddr_in from{};
            const std::size_t got = socket_.Receive(buffer, wait, &from);
            if (got == 0)
                continue;
            const bool from_device = from.sin_port == device.sin_port;
            if (!from_device)
                sender = from;
            held_.push_back({std::chrono::steady_clock::now() + delay_,
                             {buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got)},
                             from_device ? sender : device});
        }
    }

    std::uint16_t device_port_;
    std::chrono::milliseconds delay_;
    Udp_Socket socket_;
    bool bound_ = false;
    std::deque<Held> held_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// 512 KiB with read-back through a relay that holds every datagram for the
// delay. Reported beside the time: the window's own limit for that delay.
void BM_Boot_Transfer_Delayed(benchmark::State& state) {
    const auto delay = std::chrono::milliseconds(state.range(0));
    test::Loopback_Device device({});
    Relay relay(device.Port(), delay);
    if (!device.Bound() || !relay.Bound()) {
        state.SkipWithError("cannot bind the device or the relay");
        return;
    }
    boot::File_Job job;
    job.data = Image();
    job.bank_type = 1;
    job.start_address = 0x8000;
    job.protection = 0x5A3;
    job.read_back = true;
    for (auto _ : state) {
        Udp_Socket socket;
        socket.Connect("127.0.0.1", relay.Port());
        Udp_Link link(socket);
        const boot::Transfer_Result r = boot::Send_File(link, job);
        if (!r.Confirmed()) {
            state.SkipWithError(r.Text().c_str());
            return;
        }
    }
    // Write and read-back: the chunks over the window each; Start and End.
    const double round_trips = 2.0 * (Image_Size / boot::Max_Chunk) / boot::Default_Window + 2;
    state.counters["window_limit_s"] = round_trips * 2 * static_cast<double>(delay.count()) / 1000;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Image_Size));
}
BENCHMARK(BM_Boot_Transfer_Delayed)
    ->ArgNames({"delay_ms"})
    ->Arg(50)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same bytes in datagrams of a Data message's size, sent as fast as the
// socket takes them, while a thread receives what arrives. Timed: the sending.
void BM_Plain_Udp(benchmark::State& state) {
    Udp_Socket receiver;
    if (!receiver.Bind("127.0.0.1", 0)) {
        state.SkipWithError(receiver.Error().c_str());
        return;
    }
    Udp_Socket sender;
    sender.Connect("127.0.0.1", receiver.Local_Port());
    const std::size_t count = Image_Size / boot::Max_Chunk;
    std::vector<std::uint8_t> datagram(boot::Header_Size + 10 + boot::Max_Chunk, 0x5A);
    for (auto _ : state) {
        std::atomic<bool> sent{false};
        std::thread drain([&] {
            std::vector<std::uint8_t> buffer(boot::Max_Datagram + 64);
            while (receiver.Receive(buffer, std::chrono::milliseconds(5)) > 0 || !sent) {
            }
        });
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < count; ++i) {
            std::copy_n(Image().begin() + static_cast<std::ptrdiff_t>(i * boot::Max_Chunk),
                        boot::Max_Chunk, datagram.begin() + 16);
            sender.Send(datagram);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        sent = true;
        drain.join();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Image_Size));
}
BENCHMARK(BM_Plain_Udp)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
