// check: the OK-time checks of the step windows on a configuration's saved files.
#include "cli/command.h"
#include "comm/pargen_check.h"
#include "mqtt/mqtt_topic_check.h"
#include "mqtt/mqtt_topic_file.h"
#include "mqtt/publish_rules.h"
#include "nmea/access_table.h"
#include "util/error.h"

#include <functional>
#include <iostream>

namespace vantorel::cli {

namespace {

// Prints "<file>: OK" or the file's first error as its window words it.
// Returns false when the file fails.
bool Report(const std::filesystem::path& file, const std::function<std::string()>& first_error) {
    std::string error;
    try {
        error = first_error();
    } catch (const File_Error& e) {
        error = e.what();
    }
    std::cout << file.filename().string() << ": " << (error.empty() ? "OK" : error) << '\n';
    return error.empty();
}

void Setup_Check(CLI::App& app, Context& ctx) {
    static std::string config;
    CLI::App* cmd = app.add_subcommand("check", "Run the step windows' checks on the saved files");
    cmd->add_option("CONFIG", config, "Configuration name, or a folder path containing \"/\"")
        ->required();
    cmd->callback([&ctx] {
        ctx.Open();
        ctx.Open_Configuration(config);
        const Workspace& ws = ctx.ws;
        bool ok = Report(ws.File_ParGen, [&ctx, &ws] {
            return Controllo_Dati(Load_ParGen(ws.File_ParGen), ctx.texts);
        });
        ok &= Report(ws.File_NMEA_Access, [&ctx, &ws] {
            const Access_File_Check check = Check_Access_File(ws, ctx.texts);
            const std::string name = ws.File_NMEA_Access.filename().string();
            if (!check.warning.empty())
                std::cout << name << ": " << check.warning << '\n';
            // Warnings only: the file is what the user saved, and a user may mean an overlap.
            for (const std::string& line : check.rule_warnings)
                std::cout << name << ": " << line << '\n';
            for (const std::string& line : check.overlaps)
                std::cout << name << ": " << line << '\n';
            return check.error;
        });
        // Only a sibling variant's folder has a topic table.
        if (std::filesystem::exists(ws.File_MQTT_Topic))
            ok &= Report(ws.File_MQTT_Topic, [&ctx, &ws] {
                TMQTT_Topics topics = Make_MQTT_Topics(ctx.texts);
                Load_MQTT_Topics(ws.File_MQTT_Topic, topics);
                const std::string name = ws.File_MQTT_Topic.filename().string();
                for (const std::string& line : Publish_Warnings(topics, ctx.texts))
                    std::cout << name << ": " << line << '\n';
                return Check_MQTT_Topics(topics, ctx.texts).value_or("");
            });
        if (!ok)
            throw Failure("configuration " + ctx.ws.Conf_Name + " did not pass its checks");
    });
}

const Registrar check_cmd{Setup_Check};

} // namespace

} // namespace vantorel::cli
