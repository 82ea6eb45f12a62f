#pragma once

#include "boot/sender.h"
#include "updater/updater_job.h"

#include <functional>
#include <string>

namespace vantorel::updater {

// Exit codes of Ethernet_Update.
inline constexpr int Exit_Confirmed = 0;      // every byte of every file confirmed
inline constexpr int Exit_Failed = 1;         // refused, no answer, or the network failed
inline constexpr int Exit_Bad_Parameters = 2; // bad command line or parameter file: nothing sent
inline constexpr int Exit_Read_Back = 3;      // the data read back differs from the file
// Every file written and confirmed (and read back when asked), but the device
// did not acknowledge the start of its application.
inline constexpr int Exit_Run_Unacknowledged = 4;

// What the run tells its window or console as it goes. Every member may be empty.
struct Run_Events {
    std::function<void(std::size_t index, const Operation& op)> started;
    std::function<void(std::size_t index, const boot::Progress& p)> progress;
    std::function<void(const std::string& line)> note;
    std::function<void(std::size_t index, const boot::Transfer_Result& r)> ended;
};

struct Run_Outcome {
    int exit_code = Exit_Confirmed;
    std::string summary; // one line, e.g. "Update complete: ..."
};

// Sends the job's files one after the other, each to its device port, trying
// the second port when the first never answers. Stops at the first failure.
Run_Outcome Run_Job(const Job& job, const Run_Events& events,
                    const boot::Transfer_Options& options = {});

// "Operation 1 of 2: Sim40352.sim, 524288 bytes, to 127.0.0.1 port 2008 at 0x8000"
std::string Operation_Line(const Job& job, std::size_t index);

} // namespace vantorel::updater
