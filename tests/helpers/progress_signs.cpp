// Test helper: progress_signs COUNT INTERVAL_MS LAST LINGER_MS. Writes "moving"
// COUNT times, INTERVAL_MS apart, on the descriptor VANTOREL_PROGRESS_FD names,
// then LAST ("done", or "-" for nothing), then sleeps LINGER_MS.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* fd_text = std::getenv("VANTOREL_PROGRESS_FD");
    if (argc < 5 || fd_text == nullptr)
        return 2;
    const int fd = std::atoi(fd_text);
    const auto interval = std::chrono::milliseconds(std::stoi(argv[2]));
    for (int i = std::stoi(argv[1]); i > 0; --i) {
        if (write(fd, "moving\n", 7) != 7)
            return 3;
        std::this_thread::sleep_for(interval);
    }
    if (std::string(argv[3]) == "done" && write(fd, "done\n", 5) != 5)
        return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[4])));
    return 0;
}
