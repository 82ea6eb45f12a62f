// Test helper: record_args FILE DELAY_MS [ARG...]. Sleeps DELAY_MS, then writes
// every argument after DELAY_MS to FILE, one a line.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[2])));
    std::ofstream out(argv[1]);
    for (int i = 3; i < argc; ++i)
        out << argv[i] << '\n';
    return 0;
}
