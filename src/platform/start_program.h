#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Stopped: the program was ended at the limit (Run_Options::stop_at_limit).
enum class Program_Run { Not_Started, Ended, Still_Running, Stopped };

// The parameter text as arguments: blanks separate them, double quotes group
// blanks into one argument and are removed. No shell is involved.
std::vector<std::string> Split_Parameter(std::string_view parameter);

// Starts the program with the parameter's arguments and waits, polling every
// 10 ms, until it ends or the limit has passed; a program still running then
// is left running. A program that cannot be started returns at once. Blocks
// the calling thread.
Program_Run Start_Program(const std::filesystem::path& program, std::string_view parameter,
                          std::chrono::milliseconds limit = std::chrono::seconds(150));

struct Run_Options {
    std::chrono::milliseconds limit = std::chrono::seconds(150);
    // Runs between two polls in place of the 10 ms sleep: a window repaints here.
    std::function<void()> idle;
    // "NAME=value" entries that the program gets on top of this program's environment.
    std::vector<std::string> environment;
    // Told how the program ended (its wait status, as waitpid gives it), when
    // it ended within the limit or was stopped at it.
    std::function<void(int wait_status)> ended;
    // When named, the program gets the write end of a pipe, its descriptor
    // number in this environment variable, and tells on it that it is moving
    // (any line) or that it is done and waits for its user ("done"). The limit
    // then counts from its last sign, and no longer once it is done.
    std::string progress_variable;
    // A program still running at the limit is ended (SIGTERM, SIGKILL after
    // two seconds) instead of left running.
    bool stop_at_limit = false;
};

// Start_Program with a pause of the caller's and an environment of its own.
Program_Run Start_Program(const std::filesystem::path& program, std::string_view parameter,
                          const Run_Options& options);

} // namespace vantorel
