// map and catalogue: the NMEA 0183 commands.
#include "cli/command.h"
#include "nmea/catalogue.h"
#include "nmea/objects_map.h"
#include "util/json.h"

#include <iostream>
#include <numeric>

namespace vantorel::cli {

namespace {

// Sentences are numbered from 1, and n - 1 indexes the table. Commas are written by hand, before
// every field but the first and after every sentence but the last, so the array stays valid JSON.
// Unlike the text form, unsupported sentences still list their fields.
void Print_Catalogue_Json(std::ostream& out) {
    out << "[\n";
    for (int n = 1; n <= Sentence_Count; ++n) {
        const TNMEA0183_Sentence& s = NMEA0183_Sentences[static_cast<std::size_t>(n - 1)];
        out << "{\"number\":" << n << ",\"id\":" << Json_String(s.Sentence)
            << ",\"supported\":" << (s.Supported ? "true" : "false") << ",\"fields\":[";
        const std::vector<TFieldSentence>& fields = Sentence_Fields(n);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            out << (i ? "," : "") << "{\"index\":" << i
                << ",\"field\":" << Json_String(fields[i].Field)
                << ",\"dimension\":" << fields[i].Dimension << "}";
        }
        out << "]}" << (n < Sentence_Count ? ",\n" : "\n");
    }
    out << "]\n";
}

void Print_Catalogue_Text(std::ostream& out) {
    for (int n = 1; n <= Sentence_Count; ++n) {
        const TNMEA0183_Sentence& s = NMEA0183_Sentences[static_cast<std::size_t>(n - 1)];
        const std::vector<TFieldSentence>& fields = Sentence_Fields(n);
        out << n << ' ' << s.Sentence;
        if (!s.Supported) {
            out << " (not supported)\n";
            continue;
        }
        // Sums the field dimensions as int. For example, fields of 2, 4 and 1 bytes print "(3
        // fields, 7 bytes)".
        const int bytes =
            std::accumulate(fields.begin(), fields.end(), 0,
                            [](int sum, const TFieldSentence& f) { return sum + f.Dimension; });
        out << " (" << fields.size() << " fields, " << bytes << " bytes)\n";
        for (std::size_t i = 0; i < fields.size(); ++i)
            out << "    " << i << ": " << fields[i].Field << " (" << fields[i].Dimension
                << (fields[i].Dimension == 1 ? " byte)\n" : " bytes)\n");
    }
}

// The catalogue needs no configuration, only Open for --home and the workspace.
void Setup_Catalogue(CLI::App& app, Context& ctx) {
    static bool json = false;
    CLI::App* cmd = app.add_subcommand("catalogue", "Print the NMEA 0183 sentence catalogue");
    cmd->add_flag("--json", json, "As a JSON array");
    cmd->callback([&ctx] {
        ctx.Open();
        if (json)
            Print_Catalogue_Json(std::cout);
        else
            Print_Catalogue_Text(std::cout);
    });
}

// "map CONFIG FILE" writes the objects map of the opened configuration as CSV.
void Setup_Map(CLI::App& app, Context& ctx) {
    static std::string config;
    static std::string file;
    CLI::App* cmd = app.add_subcommand("map", "Write the objects map of a configuration (CSV)");
    cmd->add_option("CONFIG", config, "Configuration name or folder")->required();
    cmd->add_option("FILE", file, "CSV file to write")->required();
    cmd->callback([&ctx] {
        ctx.Open();
        ctx.Open_Configuration(config);
        Create_Objects_Map(ctx.ws, file);
    });
}

const Registrar catalogue_cmd{Setup_Catalogue};
const Registrar map_cmd{Setup_Map};

} // namespace

} // namespace vantorel::cli
