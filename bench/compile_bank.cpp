// Compiling bank.bin from a configuration with 100 rules, against pugixml alone
// parsing the same two files: the compiler's own work should stay below the
// cost of the parse (ratio under 2).
#include "image/bank.h"
#include "nmea/catalogue.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <pugixml.hpp>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vantorel;

namespace {

// A configuration folder with all three channels on and 100 enabled rules
// spread over the catalogue's sentences and fields, removed at exit.
struct Bench_Configuration {
    Workspace ws;

    Bench_Configuration() {
        // The process id keeps two runs of this binary at the same time in separate folders.
        ws.Conf_Dir =
            fs::temp_directory_path() / ("vantorel-bench-bank-" + std::to_string(getpid()));
        fs::create_directories(ws.Conf_Dir);
        // Set_Files is called after Conf_Dir is set and supplies the File_ParGen and
        // File_NMEA_Access paths that are written below.
        Set_Files(ws);
        // All three serial channels are enabled, with different baud rates, parity and stop bits,
        // so rules spread over the three channel names are accepted.
        std::ofstream(ws.File_ParGen)
            << "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE><RS232_BAUDRATE>4800</RS232_BAUDRATE>"
               "<RS232_PARITY>NONE</RS232_PARITY><RS232_STOP_BITS>1 bit</RS232_STOP_BITS>"
               "<RS485_1_ENABLE>1</RS485_1_ENABLE><RS485_1_BAUDRATE>9600</RS485_1_BAUDRATE>"
               "<RS485_1_PARITY>EVEN</RS485_1_PARITY><RS485_1_STOP_BITS>1 bit</RS485_1_STOP_BITS>"
               "<RS485_2_ENABLE>1</RS485_2_ENABLE><RS485_2_BAUDRATE>38400</RS485_2_BAUDRATE>"
               "<RS485_2_PARITY>ODD</RS485_2_PARITY><RS485_2_STOP_BITS>2 bits</RS485_2_STOP_BITS>"
               "<Modbus_TCP_Slave_IP1>192</Modbus_TCP_Slave_IP1><Modbus_TCP_Slave_IP2>168"
               "</Modbus_TCP_Slave_IP2><Modbus_TCP_Slave_IP3>0</Modbus_TCP_Slave_IP3>"
               "<Modbus_TCP_Slave_IP4>5</Modbus_TCP_Slave_IP4><Modbus_TCP_Slave_EN_GAT>1"
               "</Modbus_TCP_Slave_EN_GAT><Modbus_TCP_Slave_Port>502</Modbus_TCP_Slave_Port>"
               "</Par_Gen><!--SW_VERSION = 1.117-->";
        std::ofstream access(ws.File_NMEA_Access);
        access << "<NMEA_0183><NMEA_Listener>";
        const std::vector<std::string> sentences = Supported_Sentences();
        int position = 0;
        // Rule i takes sentence i mod the sentence count and field i mod that sentence's field
        // count; with 5 sentences, rule 7 takes sentence 2 (from 0) and field 7 mod that
        // sentence's field count.
        for (int i = 0; i < 100; ++i) {
            const std::string& id = sentences[static_cast<std::size_t>(i) % sentences.size()];
            const auto& fields = Sentence_Fields(Find_Sentence(id));
            const TFieldSentence& field = fields[static_cast<std::size_t>(i) % fields.size()];
            // The channel cycles over three names, Index runs 1 to 9, and the post-operation
            // cycles over nine entries, each driven by i.
            access << "<row Enable=\"Y\" Serial_Channel=\"" << Serial_Channel_Names[i % 3]
                   << "\" Sentence=\"" << id << "\" Index=\"" << (i % 9 + 1) << "\" DataField=\""
                   << field.Field << "\" PortOperation=\"" << Post_Operations[i % 9]
                   << "\" SwapAll=\"Y\" Swap16=\"N\" Position=\"" << position
                   << "\" Mnemonic=\"Rule " << i << "\"/>";
            // Positions are packed back to back: each rule starts where the previous field ended,
            // so a first field of Dimension 4 puts the second rule at 4.
            position += field.Dimension;
        }
        access << "</NMEA_Listener></NMEA_0183><!--SW_VERSION = 1.117-->";
    }
    ~Bench_Configuration() {
        std::error_code ignored;
        fs::remove_all(ws.Conf_Dir, ignored);
    }
};

// Built on first use and kept until exit, so the folder is written once for both benchmarks.
const Bench_Configuration& Configuration() {
    static const Bench_Configuration conf;
    return conf;
}

void BM_Compile_Bank(benchmark::State& state) {
    const Workspace& ws = Configuration().ws;
    for (auto _ : state) {
        Bank_Result result = Compile_Bank(ws);
        benchmark::DoNotOptimize(result);
    }
    // Checked after the timed loop so this extra compile is not timed; any count other than 100
    // marks the run as an error instead of leaving a time for a configuration that lost rules.
    if (Compile_Bank(ws).accepted != 100)
        state.SkipWithError("the configuration does not compile to 100 rules");
}
BENCHMARK(BM_Compile_Bank);

void BM_Pugixml_Parse_Only(benchmark::State& state) {
    const Workspace& ws = Configuration().ws;
    for (auto _ : state) {
        pugi::xml_document pargen;
        pugi::xml_document access;
        // Fresh documents each iteration, so every parse starts from empty state.
        benchmark::DoNotOptimize(pargen.load_file(ws.File_ParGen.c_str()));
        benchmark::DoNotOptimize(access.load_file(ws.File_NMEA_Access.c_str()));
    }
}
BENCHMARK(BM_Pugixml_Parse_Only);

// Prints the ratio of the two benchmarks after the usual table.
class Ratio_Reporter : public benchmark::ConsoleReporter {
public:
    // Stores each run's adjusted real and CPU time under its name before the table prints it; a
    // later run with the same name overwrites the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            times_[run.benchmark_name()] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        // The base table is finished first, so the ratio line comes after it.
        ConsoleReporter::Finalize();
        const auto compile = times_.find("BM_Compile_Bank");
        const auto parse = times_.find("BM_Pugixml_Parse_Only");
        // If either benchmark did not run, there is nothing to divide and no ratio is printed.
        if (compile == times_.end() || parse == times_.end())
            return;
        // For example, 300 µs of compile against 200 µs of parse prints 1.5.
        std::cout << "compile / parse-only ratio: real time "
                  << compile->second.first / parse->second.first << ", CPU time "
                  << compile->second.second / parse->second.second << " (target: under 2)\n";
    }

private:
    std::map<std::string, std::pair<double, double>> times_; // real, CPU
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Passing this reporter replaces the default console one, so the ratio line is added to the
    // usual output.
    Ratio_Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
