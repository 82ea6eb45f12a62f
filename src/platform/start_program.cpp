#include "platform/start_program.h"

#include <algorithm>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace vantorel {

namespace {

constexpr std::chrono::milliseconds Poll_Interval{10};

// This program's environment with the entries added, an entry of the same
// name replaced.
std::vector<std::string> Environment_With(const std::vector<std::string>& added) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::string& a) {
            return std::string_view(a).substr(0, a.find('=') + 1) == name;
        });
        if (!replaced)
            env.emplace_back(entry);
    }
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

} // namespace

std::vector<std::string> Split_Parameter(std::string_view parameter) {
    std::vector<std::string> args;
    std::string current;
    bool in_argument = false;
    bool quoted = false;
    for (const char c : parameter) {
        if (c == '"') {
            quoted = !quoted;
            in_argument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (in_argument)
                args.push_back(std::move(current));
            current.clear();
            in_argument = false;
        } else {
            current += c;
            in_argument = true;
        }
    }
    if (in_argument)
        args.push_back(std::move(current));
    return args;
}

Program_Run Start_Program(const std::filesystem::path& program, std::string_view parameter,
                          std::chrono::milliseconds limit) {
    Run_Options options;
    options.limit = limit;
    return Start_Program(program, parameter, options);
}

Program_Run Start_Program(const std::filesystem::path& program, std::string_view parameter,
                          const Run_Options& options) {
    std::vector<std::string> args = Split_Parameter(parameter);
    std::string path = program.string();
    std::vector<char*> argv{path.data()};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_text = Environment_With(options.environment);
    std::vector<char*> env;
    for (std::string& entry : env_text)
        env.push_back(entry.data());
    env.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0)
        return Program_Run::Not_Started;

    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid && options.ended)
            options.ended(status);
        if (done == pid || (done < 0 && errno != EINTR))
            return Program_Run::Ended;
        if (std::chrono::steady_clock::now() - start >= options.limit)
            break;
        if (options.idle)
            options.idle();
        else
            std::this_thread::sleep_for(Poll_Interval);
    }
    // Left running; reaped whenever it ends, so it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return Program_Run::Still_Running;
}

} // namespace vantorel
