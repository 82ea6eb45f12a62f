// rules export and rules import: the access table in and out of spreadsheets.
#include "cli/command.h"
#include "nmea/rules_csv.h"
#include "util/file_io.h"

namespace vantorel::cli {

namespace {

void Setup_Rules(CLI::App& app, Context& ctx) {
    static std::string config, file;
    static bool anyway = false;
    CLI::App* rules = app.add_subcommand("rules", "The conversion rules as CSV for spreadsheets");
    // Exactly one of export or import must follow. Both share the same static CONFIG and FILE,
    // since only one of them runs per call.
    rules->require_subcommand(1);
    CLI::App* out = rules->add_subcommand("export", "Write the rules to FILE.csv");
    CLI::App* in = rules->add_subcommand(
        "import", "Check FILE.csv as the access window would and replace the rules with it");
    for (CLI::App* cmd : {out, in}) {
        cmd->add_option("CONFIG", config, "Configuration name or folder")->required();
        cmd->add_option("FILE", file, "The CSV file")->required();
    }
    in->add_flag("--anyway", anyway,
                 "Import rules that will not reach the device with these communication "
                 "settings too, as the access window does when asked");
    out->callback([&ctx] {
        ctx.Open();
        ctx.Open_Configuration(config);
        // The CSV is built in full before the atomic write, so a failure leaves any existing file
        // as it was.
        Write_File_Atomic(file, Export_Rules_Csv(ctx.ws, ctx.texts));
    });
    in->callback([&ctx] {
        ctx.Open();
        ctx.Open_Configuration(config);
        // The importer returns an empty string on success. Otherwise it returns the refusal,
        // reported with the file name in front. --anyway is passed through to decide on rules the
        // device would not receive.
        if (const std::string error =
                Import_Rules_Csv(ctx.ws, Read_File_Bytes(file), ctx.texts, anyway);
            !error.empty())
            throw Failure(file + ": " + error);
    });
}

const Registrar rules_cmd{Setup_Rules};

} // namespace

} // namespace vantorel::cli
