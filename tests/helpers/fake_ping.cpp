// Test helper standing in for the system's ping program: appends its
// arguments, one line per run, to the file named by FAKE_PING_LOG and exits
// with FAKE_PING_EXIT (0 when unset). Sends nothing.
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (const char* log = std::getenv("FAKE_PING_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << (i > 1 ? " " : "") << argv[i];
        out << '\n';
    }
    const char* code = std::getenv("FAKE_PING_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
