/*
 * Turns a loaded job into transfers. Run_Job builds a boot File_Job from each operation, and
 * Send_To_Port opens a UDP socket to the operation's address and port and sends it, while the
 * run's events report each step. Operations go strictly in order, and a lack of any answer on the
 * first port leads to one try on the second. The first operation not written ends the run with an
 * exit code and a one-line summary.
 */
#include "updater/update_run.h"

#include "platform/udp_socket.h"

#include <cstdio>

namespace vantorel::updater {

namespace {

// Upper-case hexadecimal with a 0x prefix; for example, 32768 gives "0x8000". The 16 bytes hold
// any 32-bit value.
std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// Opens a new socket on each call, so a retry on the second port starts afresh. A failed connect
// is reported through note and returned as a Link_Error without sending.
boot::Transfer_Result Send_To_Port(const Operation& op, std::uint16_t port,
                                   const boot::File_Job& file, std::size_t index,
                                   const Run_Events& events,
                                   const boot::Transfer_Options& options) {
    Udp_Socket socket;
    if (!socket.Connect(op.ip, port)) {
        if (events.note)
            events.note(socket.Error());
        boot::Transfer_Result failed;
        failed.outcome = boot::Transfer_Result::Outcome::Link_Error;
        return failed;
    }
    Udp_Link link(socket);
    // Progress from the sender is tagged with the operation index before it reaches the events.
    return boot::Send_File(link, file, options, [&](const boot::Progress& p) {
        if (events.progress)
            events.progress(index, p);
    });
}

} // namespace

std::string Operation_Line(const Job& job, std::size_t index) {
    const Operation& op = job.operations[index];
    return "Operation " + std::to_string(index + 1) + " of " +
           std::to_string(job.operations.size()) + ": " + op.file.filename().string() + ", " +
           std::to_string(op.data.size()) + " bytes, to " + op.ip + " port " +
           std::to_string(op.port) + " at " + Hex(op.start_address);
}

Run_Outcome Run_Job(const Job& job, const Run_Events& events,
                    const boot::Transfer_Options& options) {
    // Becomes true once any operation is written but not confirmed, and a run that then completes
    // ends with Exit_Run_Unacknowledged.
    bool run_unacknowledged = false;
    for (std::size_t i = 0; i < job.operations.size(); ++i) {
        const Operation& op = job.operations[i];
        if (events.started)
            events.started(i, op);
        boot::File_Job file;
        file.data = op.data;
        file.bank_type = op.bank_type;
        file.memory_type = op.memory_type;
        file.start_address = op.start_address;
        file.protection = job.protection;
        file.read_back = op.read_back;
        file.css = op.css;
        file.run_after = op.go_to_app_after;

        boot::Transfer_Result r = Send_To_Port(op, op.port, file, i, events, options);
        // The second port is tried only when the first gave no answer at all, and only when the
        // second is not 0 and differs from the first.
        if (!r.answered && r.outcome == boot::Transfer_Result::Outcome::No_Answer &&
            op.port_sec != 0 && op.port_sec != op.port) {
            if (events.note)
                events.note("No answer on port " + std::to_string(op.port) + ", trying port " +
                            std::to_string(op.port_sec));
            r = Send_To_Port(op, op.port_sec, file, i, events, options);
        }
        if (events.ended)
            events.ended(i, r);
        run_unacknowledged = run_unacknowledged || !r.Confirmed();
        if (!r.Written()) {
            std::string reason = r.Text();
            // Only a device that never answered gets its address in the reason; other failures
            // keep the result's own text.
            if (!r.answered && r.outcome == boot::Transfer_Result::Outcome::No_Answer)
                reason = "the device at " + op.ip + " does not answer";
            return {r.outcome == boot::Transfer_Result::Outcome::Read_Back_Mismatch ? Exit_Read_Back
                                                                                    : Exit_Failed,
                    "Update failed: operation " + std::to_string(i + 1) + " of " +
                        std::to_string(job.operations.size()) + " (" + op.file.filename().string() +
                        "): " + reason};
        }
    }
    std::size_t read_back = 0;
    for (const Operation& op : job.operations)
        read_back += op.read_back ? 1 : 0;
    // For example, two operations with one reading back give "2 files written and confirmed by the
    // device, every byte read back equal".
    const std::string files = std::to_string(job.operations.size()) +
                              (job.operations.size() == 1 ? " file" : " files") +
                              " written and confirmed by the device" +
                              (read_back > 0 ? ", every byte read back equal" : "");
    if (run_unacknowledged)
        return {Exit_Run_Unacknowledged,
                "Update written: " + files + "; the device did not acknowledge the start"};
    return {Exit_Confirmed, "Update complete: " + files};
}

} // namespace vantorel::updater
