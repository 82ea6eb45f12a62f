#pragma once

#include "temp_dir.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace vantorel::test {

struct Cli_Result {
    int status = -1; // exit status, -1 when the program did not exit normally
    std::string out;
    std::string err;
    bool killed = false; // still running at the time limit
};

// Waits for the child; with a limit, kills it when it runs longer.
inline int Wait_Child(pid_t pid, std::chrono::milliseconds limit, bool& killed) {
    int wstatus = 0;
    if (limit.count() == 0) {
        waitpid(pid, &wstatus, 0);
        return wstatus;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return wstatus;
}

// Runs a program with the given arguments (no shell) and collects its output.
// A limit above zero kills a program that would hang.
inline Cli_Result Run_Program(const std::string& program, const std::vector<std::string>& args,
                              std::chrono::milliseconds limit = {}) {
    Temp_Dir io;
    const std::string out_file = (io / "out").string();
    const std::string err_file = (io / "err").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Cli_Result result;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        const int wstatus = Wait_Child(pid, limit, result.killed);
        result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = Read_All(out_file);
    result.err = Read_All(err_file);
    return result;
}

#ifdef VANTOREL_CLI
// Runs vantorel-cli with --home set to the given folder.
inline Cli_Result Run_Cli(const std::filesystem::path& home, std::vector<std::string> args,
                          std::chrono::milliseconds limit = {}) {
    args.insert(args.begin(), {"--home", home.string()});
    return Run_Program(VANTOREL_CLI, args, limit);
}
#endif

} // namespace vantorel::test
