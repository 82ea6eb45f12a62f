// A 512 KiB firmware image over the boot protocol to a device on loopback,
// next to the same bytes sent as plain UDP datagrams of the same size to a
// receiver that only counts them. Target: no loss at most 3 times the plain
// sending; with 10% of the datagrams lost either way the transfer still ends.
#include "boot/message.h"
#include "loopback_device.h"

#include <benchmark/benchmark.h>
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
