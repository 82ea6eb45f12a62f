// Test helper standing in for Ethernet_Update: writes "ran" and its argument
// count to $VANTOREL_HOME/updater-ran, then sleeps FAKE_UPDATER_MS
// milliseconds (0 when unset) and exits with FAKE_UPDATER_EXIT (0 when unset),
// or dies of a segmentation fault when that is "SEGV".
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

int main(int argc, char**) {
    const char* home = std::getenv("VANTOREL_HOME");
    if (home == nullptr)
        return 2;
    std::ofstream(std::string(home) + "/updater-ran") << "ran " << argc - 1;
    const char* ms = std::getenv("FAKE_UPDATER_MS");
    std::this_thread::sleep_for(std::chrono::milliseconds(ms != nullptr ? std::atoi(ms) : 0));
    const char* exit = std::getenv("FAKE_UPDATER_EXIT");
    if (exit != nullptr && std::string(exit) == "SEGV") {
        std::signal(SIGSEGV, SIG_DFL);
        std::raise(SIGSEGV);
    }
    return exit != nullptr ? std::atoi(exit) : 0;
}
