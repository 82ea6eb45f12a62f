#pragma once

// A virtual X display of its own for a test that needs what the window
// manager sees: Xvfb on a free display number, stopped with the object.

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace vantorel::test {

class X_Display {
public:
    // screen as "1366x768x24".
    explicit X_Display(const char* screen = "1366x768x24") {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes the display number once it accepts clients.
        char buffer[16] = {};
        std::size_t got = 0;
        for (ssize_t n; got < sizeof buffer - 1 &&
                        (n = read(ready[0], buffer + got, sizeof buffer - 1 - got)) > 0;) {
            got += static_cast<std::size_t>(n);
            if (buffer[got - 1] == '\n')
                break;
        }
        close(ready[0]);
        if (got > 1)
            name_ = ":" + std::string(buffer, got - 1);
    }
    ~X_Display() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    X_Display(const X_Display&) = delete;
    X_Display& operator=(const X_Display&) = delete;

    // ":N", or empty when Xvfb did not start.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

} // namespace vantorel::test
