/*
 * Tests that Save_EtherCAT_Tables and Load_EtherCAT_Tables carry the StM and MtS variable tables
 * to and from the EtherCAT slave XML file. Each test builds fresh tables from the English texts,
 * uses a file in its own temporary directory and fills rows through Set_Row. It then either
 * compares the exact written text or reads cells back after a load. The expectations show that a
 * row without a type ends the saved list and that loading recomputes positions rather than keeping
 * the file's values. They also show that a file that does not parse throws File_Error and leaves
 * both the tables and the file unchanged.
 */
#include "ethercat/ethercat_file.h"

#include "english_texts.h"
#include "temp_dir.h"
#include "text/row_routines.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::Read_All;
using test::Temp_Dir;

class EtherCAT_File : public ::testing::Test {
protected:
    EtherCAT_File() : tables(Make_EtherCAT_Tables(Texts())) {}
    static const UI_Texts_Table& Texts() { return test::English_Texts(); }
    // Sets one StM row the way the editor would: VarSetLength runs after the type is written, so
    // the Length cell follows the type, which is why the String row is saved with Length="10".
    void Set_Row(int r, bool enabled, const char* type, const char* name) {
        tables.StM.Set_Checked(r, StM_Columns.Enable, enabled);
        tables.StM.Set_Text(r, StM_Columns.Type, type);
        VarSetLength(tables.StM, r, type);
        tables.StM.Set_Text(r, StM_Columns.Name, name);
    }

    TEtherCAT_Tables tables;
    // Declared before file on purpose: members are built in declaration order, so dir exists when
    // file is made from it.
    Temp_Dir dir;
    std::filesystem::path file = dir / "EtherCAT_Slave.xml";
};

TEST_F(EtherCAT_File, Save_Writes_Slave_To_Master_Rows_And_An_Empty_Master_To_Slave) {
    // The name holds & and <, which the expected text shows escaped as &amp; and &lt;, while >
    // stays as it is.
    Set_Row(1, true, "Bool", "Run & <go>");
    tables.StM.Set_Text(1, StM_Columns.Init_Value, "1");
    tables.StM.Set_Text(1, StM_Columns.Mnemonic, "m");
    Set_Row(2, false, "String", " pad ");
    // Row 3 has an empty type, so saving stops after row 2 and "after the end" never reaches the
    // file.
    Set_Row(3, true, "", "after the end");
    tables.MtS.Set_Text(1, MtS_Columns.Type, "Int8");
    // Fills Position and BitStart before saving; the disabled String row gets 0/0, as disabled
    // rows do in the position cases of ethercat_vars.cpp.
    Calc_Position_Bit(tables.StM, true);

    Save_EtherCAT_Tables(file, tables);

    // The whole document is one line with no indentation, and the version comment follows the
    // closing root tag.
    EXPECT_EQ(Read_All(file),
              "<EtherCAT_Slave>"
              "<EtherCAT_Slave_Variables>"
              "<EtherCAT_Slave_To_Master>"
              "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"Run &amp; &lt;go>\" "
              "InitValue=\"1\" Position=\"0\" BitStart=\"0\" Mnemonic=\"m\"/>"
              "<row Enable=\"N\" Type=\"String\" Length=\"10\" Name=\" pad \" InitValue=\"\" "
              "Position=\"0\" BitStart=\"0\" Mnemonic=\"\"/>"
              "</EtherCAT_Slave_To_Master>"
              "<EtherCAT_Master_To_Slave/>"
              "</EtherCAT_Slave_Variables>"
              "</EtherCAT_Slave>"
              "<!--SW_VERSION = 1.000-->"); // no indentation
}

// The file's Position="9" and BitStart="9" are ignored: the Bool row takes byte 0 as 0/0, the
// disabled Int16 takes nothing, and the String of length 20 sits at 1, so the Int32 after it lands
// at 1 + 20 = 21.
TEST_F(EtherCAT_File, Load_Reads_Both_Tables_And_Recomputes_Positions) {
    dir.Write("EtherCAT_Slave.xml",
              "<EtherCAT_Slave><EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
              "<row Type=\"Bool\" Length=\"1\" Name=\"no enable\" Position=\"9\" BitStart=\"9\"/>"
              "<row Enable=\"N\" Type=\"Int16\" Length=\"2\" Name=\"off\"/>"
              "<!-- not a row -->"
              "<row Enable=\"n\" Type=\"String\" Length=\"20\" Name=\"s\" InitValue=\"abc\" "
              "Mnemonic=\"mn\"/>"
              "<row Enable=\"Y\" Type=\"Int32\"/>"
              "</EtherCAT_Slave_To_Master><EtherCAT_Master_To_Slave>"
              "<row Enable=\"Y\" Type=\"UInt8\" Length=\"1\" Name=\"out\" Mnemonic=\"om\"/>"
              "<row Enable=\"Y\" Type=\"Bool\" Length=\"1\" Name=\"flag\"/>"
              "</EtherCAT_Master_To_Slave></EtherCAT_Slave_Variables></EtherCAT_Slave>");
    // Row 7 lies past the loaded rows, so reading it back as empty shows that the load blanks
    // every row before filling.
    tables.StM.Set_Text(7, StM_Columns.Type, "stale");

    Load_EtherCAT_Tables(file, tables);

    const Grid_Table& s = tables.StM;
    EXPECT_TRUE(s.Checked(1, 1)); // a missing Enable enables
    EXPECT_FALSE(s.Checked(2, 1));
    // Enable="n" keeps the row enabled, because the comparison is exact and only an upper-case "N"
    // disables.
    EXPECT_TRUE(s.Checked(3, 1)); // only "N" disables
    EXPECT_EQ(s.Text(1, StM_Columns.Position) + "/" + s.Text(1, StM_Columns.Start_Bit), "0/0");
    EXPECT_EQ(s.Text(2, StM_Columns.Position), "0");
    EXPECT_EQ(s.Text(3, StM_Columns.Position), "1");
    EXPECT_EQ(s.Text(3, StM_Columns.Length), "20");
    EXPECT_TRUE(s.Is_Editable(3, StM_Columns.Length));
    EXPECT_EQ(s.Text(3, StM_Columns.Init_Value), "abc");
    EXPECT_EQ(s.Text(3, StM_Columns.Mnemonic), "mn");
    EXPECT_EQ(s.Text(4, StM_Columns.Length), ""); // a missing attribute reads as empty
    EXPECT_FALSE(s.Is_Editable(4, StM_Columns.Length));
    EXPECT_EQ(s.Text(4, StM_Columns.Position), "21");
    EXPECT_EQ(s.Text(7, StM_Columns.Type), "");
    // The comment node between the rows is skipped, so the four row elements give four used rows.
    EXPECT_EQ(Used_Var_Rows(s), 4);

    const Grid_Table& m = tables.MtS;
    EXPECT_EQ(m.Text(1, MtS_Columns.Name), "out");
    EXPECT_EQ(m.Text(1, MtS_Columns.Mnemonic), "om");
    // In MtS the UInt8 takes byte 0, so the Bool after it starts a new byte at 1/0.
    EXPECT_EQ(m.Text(2, MtS_Columns.Position) + "/" + m.Text(2, MtS_Columns.Start_Bit), "1/0");

    // Even with two MtS rows loaded, the file is written again with the Master_To_Slave element in
    // its empty form.
    Save_EtherCAT_Tables(file, tables);
    EXPECT_NE(Read_All(file).find("<EtherCAT_Master_To_Slave/>"), std::string::npos);
}

// Inserting at row 2 pushes "b" to row 3 and leaves row 2 without a type, so the save ends after
// "a" and the load finds a single used row.
TEST_F(EtherCAT_File, An_Inserted_Row_Without_Type_Drops_The_Rows_After_It) {
    Set_Row(1, true, "Int8", "a");
    Set_Row(2, true, "Int8", "b");
    Ins_Row_ASG(2, tables.StM, true);
    Save_EtherCAT_Tables(file, tables);

    Load_EtherCAT_Tables(file, tables);
    EXPECT_EQ(Used_Var_Rows(tables.StM), 1);
    EXPECT_EQ(tables.StM.Text(2, StM_Columns.Name), "");
}

// A missing file is no error: the tables come back blank, so the disabled row written before the
// load reads enabled, with an editable Length.
TEST_F(EtherCAT_File, Missing_File_Gives_Empty_Enabled_Tables) {
    Set_Row(1, false, "Int8", "a");
    Load_EtherCAT_Tables(file, tables);
    EXPECT_EQ(Used_Var_Rows(tables.StM), 0);
    EXPECT_TRUE(tables.StM.Checked(1, 1));
    EXPECT_TRUE(tables.StM.Is_Editable(1, StM_Columns.Length));
}

// The XML declaration and the comment before the root are passed over; the first element is taken
// as the root.
TEST_F(EtherCAT_File, Root_Is_The_First_Element_After_A_Declaration) {
    dir.Write("EtherCAT_Slave.xml", "<?xml version=\"1.0\"?><!--x--><EtherCAT_Slave>"
                                    "<EtherCAT_Slave_Variables><EtherCAT_Slave_To_Master>"
                                    "<row Enable=\"Y\" Type=\"Int8\"/></EtherCAT_Slave_To_Master>"
                                    "</EtherCAT_Slave_Variables></EtherCAT_Slave>");
    Load_EtherCAT_Tables(file, tables);
    EXPECT_EQ(Used_Var_Rows(tables.StM), 1);
}

// The elements are never closed, so the parse fails before any row is touched, which is why "kept"
// survives and the file still holds the same bytes.
TEST_F(EtherCAT_File, A_File_That_Does_Not_Parse_Is_Reported_And_Left_Alone) {
    const std::string broken = "<EtherCAT_Slave><EtherCAT_Slave_Variables>";
    dir.Write("EtherCAT_Slave.xml", broken);
    Set_Row(1, true, "Int8", "kept");
    try {
        Load_EtherCAT_Tables(file, tables);
        // Reached only when the load returns without throwing.
        FAIL() << "no error";
    } catch (const File_Error& e) {
        // The error text names the file so the user can tell which file failed.
        EXPECT_NE(std::string(e.what()).find("EtherCAT_Slave.xml"), std::string::npos);
    }
    EXPECT_EQ(tables.StM.Text(1, StM_Columns.Name), "kept");
    EXPECT_EQ(Read_All(file), broken);
}

} // namespace
} // namespace vantorel
