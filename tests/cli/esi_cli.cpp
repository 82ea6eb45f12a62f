/*
 * Tests the esi command, which writes a device description for a configuration from its general
 * settings and its slave variable table. The first test checks the header, CRLF line ends,
 * escaping of the name, the revision in hex and the input byte layout. It also checks that a
 * folder path gives an identical file and, when xmllint is found, that the file passes the schema
 * in the test data folder. The second test checks that failures exit 1 or 2 and leave the target
 * file as it was.
 */
#include "cli_run.h"
#include "find_program.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::Read_All;
using test::Run_Cli;
using test::Temp_Dir;

class Cli_Esi : public ::testing::Test {
protected:
    Temp_Dir home;
    // Built from home, which is declared first so that it exists before these paths are formed.
    fs::path conf = home / "PROJECTS" / "Line1";
    fs::path out = home / "device.xml";

    // Every test starts from a configuration made by new.
    void SetUp() override { ASSERT_EQ(Run_Cli(home.path(), {"new", "Line1"}).status, 0); }
};

TEST_F(Cli_Esi, Writes_The_Description_Of_The_Saved_Configuration) {
    home.Write("PROJECTS/Line1/ParGen.xml",
               "<Par_Gen><EtherCAT_Slave_Name>Line &amp; Pump</EtherCAT_Slave_Name>"
               "<EtherCAT_Slave_Node_Address>258</EtherCAT_Slave_Node_Address>"
               "<EtherCAT_Slave_Revision_Number>300</EtherCAT_Slave_Revision_Number></Par_Gen>");
    home.Write("PROJECTS/Line1/EtherCAT_Slave.xml",
               R"(<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>
                    <row Enable="Y" Type="Bool" Length="1" Name="Run"/>
                    <row Enable="Y" Type="Int16" Length="2" Name="Speed"/>
                  </EtherCAT_Slave_To_Master></EtherCAT_Slave_Variables></EtherCAT_Slave>)");
    const test::Cli_Result r = Run_Cli(home.path(), {"esi", "Line1", out.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string esi = Read_All(out);
    EXPECT_EQ(esi.rfind("<?xml version=\"1.0\"?>\r\n<EtherCATInfo ", 0), 0u);
    // 300 written in hex is 0x12C, and the & in the name stays escaped in the output.
    EXPECT_NE(esi.find("RevisionNo=\"#x12C\">Line &amp; Pump</Type>\r\n"), std::string::npos);
    EXPECT_NE(esi.find("ff00020100800000</ConfigData>"), std::string::npos);
    EXPECT_NE(esi.find("<Name>Speed</Name>"), std::string::npos);
    // The Bool of length 1 and the Int16 of length 2 give the 3 input bytes.
    EXPECT_NE(esi.find("StartAddress=\"#x100C\""), std::string::npos); // 3 input bytes

    // The configuration given as a folder gives the same file.
    const fs::path out2 = home / "device2.xml";
    ASSERT_EQ(Run_Cli(home.path(), {"esi", conf.string(), out2.string()}).status, 0);
    EXPECT_EQ(Read_All(out2), esi);

    const std::string xmllint = test::Find_Program("xmllint");
    // Without xmllint only the schema check is skipped; the checks above have already run.
    if (xmllint.empty())
        GTEST_SKIP() << "xmllint is not installed";
    const fs::path schema = fs::path(VANTOREL_TEST_DATA_DIR) / "esi-schema" / "EtherCATInfo.xsd";
    const test::Cli_Result lint =
        test::Run_Program(xmllint, {"--noout", "--schema", schema.string(), out.string()});
    EXPECT_EQ(lint.status, 0) << lint.err;
}

TEST_F(Cli_Esi, Failures_Leave_The_Target_Alone) {
    home.Write("device.xml", "old");
    test::Cli_Result r = Run_Cli(home.path(), {"esi", "Nowhere", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Nowhere"), std::string::npos) << r.err;

    // An unclosed table makes the variable file unparsable. The error is one line naming that
    // file, and the old target keeps "old".
    home.Write("PROJECTS/Line1/EtherCAT_Slave.xml", "<EtherCAT_Slave><EtherCAT_Slave_Variables>");
    r = Run_Cli(home.path(), {"esi", "Line1", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("EtherCAT_Slave.xml"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(Read_All(out), "old");

    // Without an output path the command is a usage error, exit 2.
    EXPECT_EQ(Run_Cli(home.path(), {"esi", "Line1"}).status, 2);
}

} // namespace
} // namespace vantorel
