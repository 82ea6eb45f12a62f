// The time from a sentence's last byte on a TCP input of vantorel-device to
// its value being readable over Modbus TCP, median and 99th percentile.
#include <benchmark/benchmark.h>

#ifdef VANTOREL_DEVICE
#include "device_process.h"
#include "modbus_client.h"
#include "test_image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace vantorel;

namespace {

void BM_Tcp_To_Modbus(benchmark::State& state) {
    test::Temp_Dir dir;
    const auto image = test::Make_Image({{"MWV", 0, 0}});
    // The image bytes go to bank.bin in a temporary folder, which is the first argument the device
    // is started with.
    const auto bank =
        dir.Write("bank.bin", {reinterpret_cast<const char*>(image.data()), image.size()});
    test::Running_Device device(
        {bank.string(), "--rs232", "tcp:0", "--port", "0", "--boot-port", "0"});
    // Port 0 lets the system choose; the real port is the regex group captured from the device's
    // log line.
    const int input = std::atoi(device.Wait_For(R"(RS232: tcp 127\.0\.0\.1:(\d+))").c_str());
    const int port = std::atoi(device.Wait_For(R"(Modbus TCP: 127\.0\.0\.1:(\d+))").c_str());
    const int fd = test::Connect_Local(input);
    test::Modbus_Client client(port);
    if (fd < 0 || !client.Connected()) {
        state.SkipWithError("the device did not start");
        return;
    }
    std::vector<double> samples;
    int angle = 0;
    for (auto _ : state) {
        // The angle changes every iteration and wraps at 360, so the registers never already hold
        // the value being waited for.
        angle = (angle + 1) % 360;
        char body[64];
        std::snprintf(body, sizeof body, "IIMWV,%d,R,1.0,N,A", angle);
        // NMEA checksum: the XOR of every character between '$' and '*', which the body alone
        // holds, printed as two hex digits.
        unsigned sum = 0;
        for (const char* p = body; *p; ++p)
            sum ^= static_cast<unsigned char>(*p);
        char line[80];
        std::snprintf(line, sizeof line, "$%s*%02X\r\n", body, sum);
        const float expected = static_cast<float>(angle);
        // The float's raw bits, which registers 0 and 1 must hold, high word first.
        std::uint32_t bits = 0;
        std::memcpy(&bits, &expected, 4);
        const auto start = std::chrono::steady_clock::now();
        test::Send_All(fd, line);
        // Busy-polls until the new value appears, so each sample includes at least one Modbus
        // round trip after the device updates.
        for (;;) {
            const auto regs = client.Read(0, 2);
            if (regs.size() == 2 && ((std::uint32_t{regs[0]} << 16) | regs[1]) == bits)
                break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        samples.push_back(took.count() * 1e6);
    }
    ::close(fd);
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["median_us"] = samples[samples.size() / 2];
        // The sorted sample at index size*99/100, which is 1980 for 2000 iterations.
        state.counters["p99_us"] = samples[samples.size() * 99 / 100];
    }
}
BENCHMARK(BM_Tcp_To_Modbus)->UseManualTime()->Iterations(2000);

} // namespace
#endif

BENCHMARK_MAIN();
