// Converting recorded sentences against an image with rules on every sentence
// type of the logs, next to the plain split of the same lines into comma
// fields: conversion should stay within twice the split. On a shared machine
// compare the fastest of several runs:
//   bench_nmea_convert --benchmark_repetitions=12 --benchmark_enable_random_interleaving
#include "convert/rule_converter.h"
#include "test_image.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <string>
#include <vector>

using namespace vantorel;

namespace {

const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        for (const char* log : {"gpsd_ais-nmea.log", "signalk-server_plaka_first8000lines.log",
                                "signalk-server_n2kd-183-merrimac.log"}) {
            std::ifstream in(std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/" + log);
            for (std::string line; std::getline(in, line);)
                if (!line.empty() && line[0] != '#')
                    out.push_back(line);
        }
        return out;
    }();
    return lines;
}

// Four rules on each of the sentences the logs carry most.
bank::Image Image() {
    std::vector<test::Test_Rule> rules;
    int position = 0;
    for (const char* id : {"GGA", "RMC", "VTG", "GSV", "GLL", "GSA", "HDT", "ZDA", "XTE", "VWT",
                           "VHW", "VDR", "MWV", "MWD", "DBT", "HDG"}) {
        const auto& fields = Sentence_Fields(Find_Sentence(id));
        for (int f = 0; f < 4 && f < static_cast<int>(fields.size()); ++f) {
            rules.push_back({id, f, position, 0, 0, 0, 1});
            position += fields[f].Dimension + 1;
        }
    }
    return test::Make_Image(rules);
}

void BM_Split_Fields(benchmark::State& state) {
    const auto& lines = Lines();
    std::vector<std::string_view> fields;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            fields.clear();
            std::string_view rest = line;
            for (;;) {
                const auto comma = rest.find(',');
                fields.push_back(rest.substr(0, comma));
                if (comma == std::string_view::npos)
                    break;
                rest.remove_prefix(comma + 1);
            }
            benchmark::DoNotOptimize(fields.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}
BENCHMARK(BM_Split_Fields);

// The checks and the split of the conversion alone, to show what the rules add.
void BM_Parse(benchmark::State& state) {
    const auto& lines = Lines();
    emu::Sentence s;
    for (auto _ : state) {
        for (const std::string& line : lines)
            benchmark::DoNotOptimize(emu::Parse_Sentence(line, s));
    }
}
BENCHMARK(BM_Parse);

void BM_Convert(benchmark::State& state) {
    const auto& lines = Lines();
    emu::Converter converter(Image());
    for (auto _ : state) {
        for (const std::string& line : lines)
            converter.Convert(0, line);
        benchmark::DoNotOptimize(converter.Data().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
    state.counters["matched_share"] =
        static_cast<double>(converter.Counts().matched) /
        static_cast<double>(std::max<std::uint64_t>(1, converter.Counts().seen));
}
BENCHMARK(BM_Convert);

} // namespace

BENCHMARK_MAIN();
