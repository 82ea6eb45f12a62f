// diff: two configurations compared in words a reviewer reads.
#include "app/config_diff.h"
#include "cli/command.h"
#include "util/error.h"

#include <iostream>

namespace vantorel::cli {

namespace {

// Exit 0 when equal, 1 when different, 2 when they cannot be compared.
constexpr int Status_Trouble = 2;

// The option strings are static because CLI11 keeps references to them, which are used after this
// function returns.
void Setup_Diff(CLI::App& app, Context& ctx) {
    static std::string a, b;
    CLI::App* cmd = app.add_subcommand(
        "diff", "Compare two configurations: settings and rules; exit 1 when they differ");
    cmd->add_option("A", a, "Configuration name or folder")->required();
    cmd->add_option("B", b, "Configuration name or folder")->required();
    cmd->callback([&ctx] {
        std::vector<std::string> lines;
        try {
            ctx.Open();
            ctx.Open_Configuration(a);
            // This is a copy, because the next Open_Configuration overwrites ctx.ws; a reference
            // would compare B with itself.
            const Workspace first = ctx.ws;
            ctx.Open_Configuration(b);
            lines = Diff_Configurations(first, ctx.ws);
        } catch (const Failure& e) {
            throw Failure(e.what(), Status_Trouble);
        } catch (const File_Error& e) {
            throw Failure(e.what(), Status_Trouble);
        }
        for (const std::string& line : lines)
            std::cout << line << '\n';
        // The differences go to stdout first. Their count then leaves as a status-1 Failure, for
        // example "3 differences" on stderr.
        if (!lines.empty())
            throw Failure(std::to_string(lines.size()) +
                              (lines.size() == 1 ? " difference" : " differences"),
                          1);
    });
}

const Registrar diff_cmd{Setup_Diff};

} // namespace

} // namespace vantorel::cli
