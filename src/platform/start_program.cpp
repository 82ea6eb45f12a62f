/*
 * Starts an external program without a shell and watches it until it ends or stays silent for too
 * long. Start_Program splits the parameter text into arguments. It can give the program the write
 * end of a progress pipe and name that descriptor in an environment variable, then polls the child
 * with waitpid while Progress_Pipe reads its signs. The limit counts from the start or from the
 * last sign, and a program that wrote a done line is waited for without limit. At the limit the
 * program is either ended by Stop or left to a detached thread that reaps it.
 */
#include "platform/start_program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vantorel {

namespace {

constexpr std::chrono::milliseconds Poll_Interval{10};
constexpr std::chrono::seconds Stop_Grace{2};
// The descriptor the program finds its progress pipe on.
constexpr int Progress_Fd = 3;

// The read end of a program's progress pipe: whether a sign came since the
// last look, and whether the program said it is done.
class Progress_Pipe {
public:
    bool Open() {
        int fds[2];
        // Close-on-exec keeps both ends out of the child; the program only gets the copy made by
        // dup2.
        if (pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read_ = fds[0];
        write_ = fds[1];
        // Non-blocking, so Sign can drain the pipe on each poll without stalling the loop.
        fcntl(read_, F_SETFL, O_NONBLOCK);
        return true;
    }
    ~Progress_Pipe() {
        Close_Write();
        if (read_ >= 0)
            close(read_);
    }
    int Write_End() const { return write_; }
    void Close_Write() {
        if (write_ >= 0)
            close(write_);
        write_ = -1;
    }
    bool Sign() {
        bool any = false;
        char buffer[256];
        // Drains all that is available; read returns 0 once every writer has closed its end and -1
        // when nothing is waiting, and both end the loop.
        for (ssize_t n; (n = read(read_, buffer, sizeof buffer)) > 0;) {
            any = true;
            line_.append(buffer, static_cast<std::size_t>(n));
            for (std::size_t end; (end = line_.find('\n')) != std::string::npos;) {
                // done_ stays set once any complete line equals done; every other line only counts
                // as a sign.
                done_ = done_ || std::string_view(line_).substr(0, end) == "done";
                line_.erase(0, end + 1);
            }
            // The check runs after complete lines are taken, so only an unterminated remainder
            // over 64 bytes is dropped.
            if (line_.size() > 64) // not a line of this protocol
                line_.clear();
        }
        return any;
    }
    bool Done() const { return done_; }

private:
    int read_ = -1;
    int write_ = -1;
    std::string line_;
    bool done_ = false;
};

// Ends the program: asked first, then forced.
void Stop(pid_t pid, const std::function<void(int)>& ended) {
    // SIGTERM first, then a poll every 10 ms; after two seconds, SIGKILL and a blocking wait end
    // it.
    kill(pid, SIGTERM);
    const auto asked = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // A wait error other than EINTR also ends the wait; status then stays 0 for ended.
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() - asked >= Stop_Grace) {
            kill(pid, SIGKILL);
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(Poll_Interval);
    }
    if (ended)
        ended(status);
}

// This program's environment with the entries added, an entry of the same
// name replaced.
std::vector<std::string> Environment_With(const std::vector<std::string>& added) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        // The name keeps its '=', so an added PATH=... replaces only PATH, never PATHEXT.
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced = std::any_of(added.begin(), added.end(), [&](const std::string& a) {
            return std::string_view(a).substr(0, a.find('=') + 1) == name;
        });
        if (!replaced)
            env.emplace_back(entry);
    }
    // Added entries go last, in their given order.
    env.insert(env.end(), added.begin(), added.end());
    return env;
}

} // namespace

// Splits on spaces and tabs outside double quotes; the quotes are removed and can join text into
// one argument or create an empty one. Example: a "b c" "" gives three arguments: a, b c and an
// empty one.
std::vector<std::string> Split_Parameter(std::string_view parameter) {
    std::vector<std::string> args;
    std::string current;
    bool in_argument = false;
    bool quoted = false;
    for (const char c : parameter) {
        if (c == '"') {
            quoted = !quoted;
            // A quote alone starts an argument, which is how "" yields an empty one.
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
    // argv[0] is the program path itself; argv points into path and args, so both must outlive the
    // spawn.
    std::vector<char*> argv{path.data()};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    Progress_Pipe progress;
    std::vector<std::string> added = options.environment;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // No pipe is opened when no variable is asked for, and if the pipe fails the program runs
    // unwatched.
    const bool watched = !options.progress_variable.empty() && progress.Open();
    if (watched) {
        // dup2 clears close-on-exec on the copy the program gets.
        posix_spawn_file_actions_adddup2(&actions, progress.Write_End(), Progress_Fd);
        added.push_back(options.progress_variable + "=" + std::to_string(Progress_Fd));
    }
    std::vector<std::string> env_text = Environment_With(added);
    std::vector<char*> env;
    for (std::string& entry : env_text)
        env.push_back(entry.data());
    env.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end right after the spawn, so the program's copy is the only
    // writer of the pipe.
    progress.Close_Write();
    if (spawned != 0)
        return Program_Run::Not_Started;

    auto since = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        // ended gets the exit status only when the child was reaped here.
        if (done == pid && options.ended)
            options.ended(status);
        // A wait error other than EINTR is reported as Ended too.
        if (done == pid || (done < 0 && errno != EINTR))
            return Program_Run::Ended;
        if (watched && progress.Sign())
            since = std::chrono::steady_clock::now();
        // Example: with a 5 s limit and a sign at 3 s, the loop breaks at 8 s unless another sign
        // comes; after a done line it never breaks here.
        if (!progress.Done() && std::chrono::steady_clock::now() - since >= options.limit)
            break;
        // idle replaces the 10 ms sleep, so the caller sets the polling pace.
        if (options.idle)
            options.idle();
        else
            std::this_thread::sleep_for(Poll_Interval);
    }
    if (options.stop_at_limit) {
        Stop(pid, options.ended);
        return Program_Run::Stopped;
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
