/*
 * Generates ESI files from several source setups and checks each one against the EtherCATInfo
 * schema with the external xmllint tool, skipping the test when xmllint cannot be found.
 */
#include "cli_run.h"
#include "ethercat/esi_writer.h"
#include "find_program.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;

TEST(Esi_Schema, Generated_Files_Pass_The_Schema) {
    const std::string xmllint = test::Find_Program("xmllint");
    if (xmllint.empty())
        GTEST_SKIP() << "xmllint is not installed";
    // A missing schema is a hard failure, unlike a missing tool, which only skips.
    const fs::path schema = fs::path(VANTOREL_TEST_DATA_DIR) / "esi-schema" / "EtherCATInfo.xsd";
    ASSERT_TRUE(fs::exists(schema)) << schema;

    // Forty rows, every third a bool whose name needs escaping, so the output spans several PDO
    // blocks and has padding wherever a bit run meets a byte entry.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += i % 3 == 0 ? R"(<row Enable="Y" Type="Bool" Length="1" Name="b&amp;&lt;)" +
                                 std::to_string(i) + R"(&gt;"/>)"
                           : R"(<row Enable="Y" Type="UInt16" Length="2" Name="w)" +
                                 std::to_string(i) + R"("/>)";
    // An empty settings string leaves ParGen.xml unwritten, so the generator also runs without a
    // settings file.
    const struct {
        const char* label;
        std::string settings; // empty: no settings file
        std::string stm;
        std::string mts;
    } cases[] = {
        {"no sources", "", "", ""},
        {"identity and padded bits",
         "<EtherCAT_Slave_Name>Pump \xC2\xB0"
         "C &amp; co</EtherCAT_Slave_Name>"
         "<EtherCAT_Slave_Revision_Number>-1</EtherCAT_Slave_Revision_Number>"
         "<EtherCAT_Slave_Node_Address>258</EtherCAT_Slave_Node_Address>",
         R"(<row Enable="Y" Type="Bool" Name="a"/><row Enable="Y" Type="Bool" Name=""/>)"
         R"(<row Enable="Y" Type="String" Length="10" Name="s"/>)"
         R"(<row Enable="Y" Type="Float32" Length="4" Name="f"/>)",
         R"(<row Enable="Y" Type="Bool" Name="o"/><row Enable="Y" Type="Int32" Name="o2"/>)"},
        {"several blocks both ways", "", many, many},
    };
    // Each case gets a fresh folder, so no file carries over from one case to the next.
    for (const auto& c : cases) {
        test::Temp_Dir dir;
        Workspace ws;
        ws.File_ParGen = dir / "ParGen.xml";
        ws.File_EtherCAT = dir / "EtherCAT_Slave.xml";
        if (!c.settings.empty())
            dir.Write("ParGen.xml", "<Par_Gen>" + c.settings + "</Par_Gen>");
        dir.Write("EtherCAT_Slave.xml",
                  "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>" + c.stm +
                      "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>" + c.mts +
                      "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>");
        const fs::path target = dir / "device.xml";
        Create_ESI_File(ws, target);
        const test::Cli_Result r =
            test::Run_Program(xmllint, {"--noout", "--schema", schema.string(), target.string()});
        // A nonzero exit means xmllint rejected the file, and its error output and the case label
        // are shown with the failure.
        EXPECT_EQ(r.status, 0) << c.label << "\n" << r.err;
    }
}

} // namespace
} // namespace vantorel
