#pragma once

#include "temp_dir.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <regex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace vantorel::test {

// A program running in the background, its standard output and error
// collected in one file; ended with SIGTERM when it goes.
class Background_Program {
public:
    Background_Program(const std::string& program, const std::vector<std::string>& args) {
        const std::string out = (dir_ / "out").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        std::vector<std::string> argv_text{program};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argv_text)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Background_Program() { Stop(); }
    Background_Program(const Background_Program&) = delete;
    Background_Program& operator=(const Background_Program&) = delete;

    std::string Output() const { return Read_All(dir_ / "out"); }

    // The first match's group 1 (else the whole match) of the pattern in the
    // output, waiting up to the time given for it; empty when it never came.
    std::string Wait_For(const std::string& pattern,
                         std::chrono::milliseconds wait = std::chrono::seconds(10)) const {
        const std::regex re(pattern);
        const auto end = std::chrono::steady_clock::now() + wait;
        for (;;) {
            std::smatch m;
            const std::string out = Output();
            if (std::regex_search(out, m, re))
                return m.size() > 1 ? m[1].str() : m[0].str();
            if (std::chrono::steady_clock::now() >= end)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    pid_t Pid() const { return pid_; }

    void Signal(int sig) const {
        if (pid_ > 0)
            ::kill(pid_, sig);
    }

    // Ends the program with the signal; its exit status, -1 when it did not exit.
    int Stop(int sig = SIGTERM) {
        if (pid_ <= 0)
            return status_;
        ::kill(pid_, sig);
        int wstatus = 0;
        ::waitpid(pid_, &wstatus, 0);
        pid_ = -1;
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        return status_;
    }

private:
    Temp_Dir dir_;
    pid_t pid_ = -1;
    int status_ = -1;
};

} // namespace vantorel::test
