#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

enum class Program_Run { Not_Started, Ended, Still_Running };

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
    // it ended within the limit.
    std::function<void(int wait_status)> ended;
};

// Start_Program with a pause of the caller's and an environment of its own.
Program_Run Start_Program(const std::filesystem::path& program, std::string_view parameter,
                          const Run_Options& options);

} // namespace vantorel
