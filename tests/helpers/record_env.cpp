// Test helper: record_env FILE NAME. Writes the value of the environment
// variable NAME to FILE ("(unset)" when it is not set).
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const char* value = std::getenv(argv[2]);
    std::ofstream(argv[1]) << (value != nullptr ? value : "(unset)");
    return 0;
}
