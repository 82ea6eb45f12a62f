// registers: the register map a PLC programmer reads.
#include "cli/command.h"
#include "convert/plc_map.h"
#include "util/file_io.h"

#include <iostream>
#include <map>

namespace vantorel::cli {

namespace {

void Setup_Registers(CLI::App& app, Context& ctx) {
    static std::string config, output;
    // Static so the --format binding outlives this function. The callback overwrites it when
    // --format is absent.
    static emu::Map_Format format = emu::Map_Format::Csv;
    CLI::App* cmd = app.add_subcommand(
        "registers", "The register map: the Modbus registers of every rule, their type and order");
    cmd->add_option("CONFIG", config, "Configuration name or folder")->required();
    // Checked case-insensitively, so "HTML" is accepted. Any other word is a parse error, which
    // exits with status 2.
    const std::map<std::string, emu::Map_Format> formats = {{"csv", emu::Map_Format::Csv},
                                                            {"json", emu::Map_Format::Json},
                                                            {"md", emu::Map_Format::Markdown},
                                                            {"html", emu::Map_Format::Html}};
    CLI::Option* format_option =
        cmd->add_option("--format", format,
                        "csv, json, md or html; by default the extension of -o FILE, else csv")
            ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
    cmd->add_option("-o", output, "Write to FILE instead of standard output");
    cmd->callback([&ctx, format_option] {
        // The format is derived only when --format was not given: from the extension of -o FILE,
        // else csv.
        if (format_option->count() == 0)
            format = emu::Map_Format_Of(output).value_or(emu::Map_Format::Csv);
        ctx.Open();
        ctx.Open_Configuration(config);
        const std::string text = emu::Write_Register_Map(emu::Build_Register_Map(ctx.ws), format,
                                                         ctx.texts, ctx.ws.Conf_Name);
        // Without -o the map goes to stdout. Otherwise it is written atomically to the file.
        if (output.empty())
            std::cout << text;
        else
            Write_File_Atomic(output, text);
    });
}

const Registrar registers_cmd{Setup_Registers};

} // namespace

} // namespace vantorel::cli
