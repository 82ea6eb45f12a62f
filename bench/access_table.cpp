// Loading and checking a full access table (100 rules), as the access window
// does on every showing and on OK, and as the check command does.
#include "nmea/access_table.h"

#include "nmea/catalogue.h"
#include "nmea/objects_map.h"
#include "nmea/simple_table.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <random>

namespace {

using namespace vantorel;
namespace fs = std::filesystem;

// A temporary folder holding a 100-rule access file, removed at exit.
struct Fixture {
    // Folder unique to this run; the name is drawn at random until a new folder is made, and the
    // whole folder is removed at exit.
    fs::path dir;
    fs::path access;
    fs::path pargen;
    UI_Texts_Table texts;

    Fixture() {
        std::random_device rd;
        // create_directory returns false when the path already exists, so a name that clashes with
        // another run's folder draws a new random suffix instead of sharing that folder.
        do {
            dir = fs::temp_directory_path() / ("vantorel-bench-" + std::to_string(rd()));
        } while (!fs::create_directory(dir));
        access = dir / "NMEA_0183_Set_Access.xml";
        pargen = dir / "ParGen.xml";
        // Controllo_dati takes these texts to build its messages, so they are loaded before the
        // table is checked below.
        texts.Load_Default_Texts();
        std::ofstream(pargen) << "<Par_Gen><RS485_2_ENABLE>0</RS485_2_ENABLE></Par_Gen>";
        // Every field of the supported sentences in turn, packed like the
        // window proposes, so that every row passes the checks.
        Access_Table table;
        int row = 1;
        // One row per field, sentence after sentence, stopping once Access_Row_Count rows are
        // filled; if the first sentence had 6 fields, rows 1 to 6 take them and row 7 starts the
        // second sentence.
        for (int n = 1; n <= Sentence_Count && row <= Access_Row_Count; ++n) {
            for (std::size_t f = 0; f < Sentence_Fields(n).size() && row <= Access_Row_Count;
                 ++f, ++row) {
                // Sentences are counted from 1 here but the catalogue array from 0, hence n - 1.
                const std::string id(NMEA0183_Sentences[static_cast<std::size_t>(n - 1)].Sentence);
                table.Grid().Set_Text(row, Col_Serial_Channel, "RS232");
                table.Sentence_Picked(row, id);
                table.Data_Field_Picked(row, Sentence_Fields(n)[f].Field);
                table.Grid().Set_Text(row, Col_Index, "1");
                table.Grid().Set_Text(row, Col_PortOperation, "None");
                table.Grid().Set_Text(row, Col_Mnemonic, "Rule " + std::to_string(row));
            }
        }
        // If the saved table fails its own checks, the constructor throws, so no benchmark times a
        // table that has errors.
        table.Save(access);
        if (!table.Controllo_dati(texts).empty())
            throw std::logic_error("benchmark table does not pass its checks");
    }
    // Removal errors go into the error_code, so this destructor, run at exit for the static
    // fixture, does not throw.
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

// Built on the first call and shared by every benchmark, so the folder is written once per
// process.
Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_Access_Load(benchmark::State& state) {
    Fixture& fx = Shared();
    // One table reused across iterations, so each Load refills an existing object and construction
    // is not timed.
    Access_Table table;
    for (auto _ : state) {
        table.Load(fx.access, fx.pargen);
        benchmark::DoNotOptimize(table.Grid().Text(100, Col_Position));
    }
}
BENCHMARK(BM_Access_Load)->Unit(benchmark::kMicrosecond);

void BM_Access_Check(benchmark::State& state) {
    Fixture& fx = Shared();
    Access_Table table;
    // Loaded once outside the loop, so only the check is timed.
    table.Load(fx.access, fx.pargen);
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Controllo_dati(fx.texts));
}
BENCHMARK(BM_Access_Check)->Unit(benchmark::kMicrosecond);

void BM_Check_Access_File(benchmark::State& state) {
    Fixture& fx = Shared();
    Workspace ws;
    ws.File_NMEA_Access = fx.access;
    ws.File_ParGen = fx.pargen;
    for (auto _ : state)
        benchmark::DoNotOptimize(Check_Access_File(ws, fx.texts).error);
}
BENCHMARK(BM_Check_Access_File)->Unit(benchmark::kMicrosecond);

void BM_Position_Proposal_Last_Row(benchmark::State& state) {
    Fixture& fx = Shared();
    Access_Table table;
    table.Load(fx.access, fx.pargen);
    // Asks for a position proposal for the last row of the table.
    for (auto _ : state)
        benchmark::DoNotOptimize(table.Get_Last_Position(Access_Row_Count));
}
BENCHMARK(BM_Position_Proposal_Last_Row)->Unit(benchmark::kMicrosecond);

void BM_Simple_Load_And_Check(benchmark::State& state) {
    Fixture& fx = Shared();
    Simple_Access_Table table;
    for (auto _ : state) {
        table.Load(fx.access, fx.pargen);
        benchmark::DoNotOptimize(table.Controllo_dati(fx.texts));
    }
}
BENCHMARK(BM_Simple_Load_And_Check)->Unit(benchmark::kMicrosecond);

void BM_Objects_Map_Text(benchmark::State& state) {
    Fixture& fx = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(Objects_Map_Text(fx.access));
}
BENCHMARK(BM_Objects_Map_Text)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
