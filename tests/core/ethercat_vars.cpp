/*
 * Tests how EtherCAT variable rows get their byte position, start bit and length. Fixture_Tables
 * builds both tables from the English texts and provides Fill and Read_Places. These address their
 * columns through Var_Layout, so one row list can be run against the StM layout and the MtS layout
 * alike. The Positions cases fill rows, call Calc_Position_Bit and compare each row's
 * "position/start bit" text. The other tests cover where the calculation stops, VarSetLength,
 * Refresh_Length_Editable after rows move, and the shape of new tables.
 */
#include "ethercat/ethercat_vars.h"

#include "english_texts.h"
#include "text/row_routines.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// One input row; an empty length leaves fixed-size types to their own size, and rows are enabled
// unless a case says otherwise.
struct Var {
    const char* type;
    const char* length = "";
    bool enabled = true;
};

// "position/start bit" of each row.
using Places = std::vector<std::string>;

struct Position_Case {
    const char* label;
    std::vector<Var> rows;
    Places expected;
};

// Lets gtest print only a failing case's label instead of dumping its fields.
void PrintTo(const Position_Case& c, std::ostream* os) {
    *os << c.label;
}

class Fixture_Tables {
protected:
    Fixture_Tables() : tables(Make_EtherCAT_Tables(Texts())) {}
    static const UI_Texts_Table& Texts() { return test::English_Texts(); }
    // Data rows start at grid row 1, because row 0 holds the headers (Text(0, Position) reads
    // "Position"); only Enable, Type and Length are written, leaving Position and Start_Bit to
    // Calc_Position_Bit.
    static void Fill(Grid_Table& table, bool stm, const std::vector<Var>& rows) {
        const Var_Columns& vc = Var_Layout(stm);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int r = static_cast<int>(i) + 1;
            table.Set_Checked(r, vc.Enable, rows[i].enabled);
            table.Set_Text(r, vc.Type, rows[i].type);
            table.Set_Text(r, vc.Length, rows[i].length);
        }
    }
    // Reads the first count data rows as strings such as "1/0", so a whole case compares in one
    // EXPECT_EQ.
    static Places Read_Places(const Grid_Table& table, bool stm, std::size_t count) {
        const Var_Columns& vc = Var_Layout(stm);
        Places out;
        for (int r = 1; r <= static_cast<int>(count); ++r)
            out.push_back(table.Text(r, vc.Position) + "/" + table.Text(r, vc.Start_Bit));
        return out;
    }
    TEtherCAT_Tables tables;
};

class Positions : public Fixture_Tables, public ::testing::TestWithParam<Position_Case> {};

TEST_P(Positions, Follow_Bool_Runs_And_Sizes_In_Both_Layouts) {
    const Position_Case& c = GetParam();
    // Each layout gets its own table and the same expected list, which checks that the rule does
    // not depend on where the columns sit.
    for (const bool stm : {true, false}) {
        Grid_Table& table = stm ? tables.StM : tables.MtS;
        Fill(table, stm, c.rows);
        Calc_Position_Bit(table, stm);
        EXPECT_EQ(Read_Places(table, stm, c.rows.size()), c.expected)
            << (stm ? "Slave To Master" : "Master To Slave");
    }
}

// Shared base for With, which takes its rows by value, so this vector is never changed.
const std::vector<Var> Nine_Bools(9, Var{"Bool"});

std::vector<Var> With(std::vector<Var> rows, Var last) {
    rows.push_back(last);
    return rows;
}

// Bools pack into one byte and anything else starts at the next free byte with no alignment. Two
// Bools take 0/0 and 0/1, so Int16 sits at 1 and the next Bool at 3. Eight Bools fill byte 0
// exactly, so Int8 lands at 1, not 2. A disabled row reads 0/0, takes nothing and does not break a
// run. A String takes its Length: Int16 0, UInt8 2, String 3, Int8 23. Lengths like "ten", "-5",
// "0x2" or "$10" count as zero, while the unknown Custom and lower-case "bool" take their Length.
INSTANTIATE_TEST_SUITE_P(
    EtherCAT, Positions,
    ::testing::Values(
        Position_Case{"bool_run_then_int16",
                      {{"Bool"}, {"Bool"}, {"Int16"}, {"Bool"}},
                      {"0/0", "0/1", "1/0", "3/0"}},
        Position_Case{"nine_bools_then_uint8",
                      With(Nine_Bools, {"UInt8"}),
                      {"0/0", "0/1", "0/2", "0/3", "0/4", "0/5", "0/6", "0/7", "1/0", "2/0"}},
        Position_Case{"eight_bools_fill_a_byte_once",
                      With(std::vector<Var>(8, Var{"Bool"}), {"Int8"}),
                      {"0/0", "0/1", "0/2", "0/3", "0/4", "0/5", "0/6", "0/7", "1/0"}},
        Position_Case{"disabled_row_does_not_break_a_run",
                      {{"Bool"}, {"Int32", "4", false}, {"Bool"}, {"UInt16"}},
                      {"0/0", "0/0", "0/1", "1/0"}},
        Position_Case{"no_alignment",
                      {{"UInt8"}, {"Int32"}, {"Float32"}, {"Int16"}},
                      {"0/0", "1/0", "5/0", "9/0"}},
        Position_Case{"string_takes_its_length",
                      {{"Int16"}, {"UInt8"}, {"String", "20"}, {"Int8"}},
                      {"0/0", "2/0", "3/0", "23/0"}},
        Position_Case{
            "fixed_types_ignore_the_length_cell", {{"UInt32", "99"}, {"Int8"}}, {"0/0", "4/0"}},
        Position_Case{"bad_or_negative_length_takes_nothing",
                      {{"String", "ten"}, {"ByteString", "-5"}, {"Custom", "3"}, {"Int8"}},
                      {"0/0", "0/0", "0/0", "3/0"}},
        Position_Case{"hexadecimal_length_takes_nothing",
                      {{"String", "0x2"}, {"String", "$10"}, {"Int8"}},
                      {"0/0", "0/0", "0/0"}},
        Position_Case{"type_names_are_case_sensitive",
                      {{"bool", "1"}, {"Bool"}, {"Bool"}},
                      {"0/0", "1/0", "1/1"}}),
    [](const auto& info) { return std::string(info.param.label); });

class EtherCAT_Vars : public Fixture_Tables, public ::testing::Test {};

// A type of only blanks counts as none: the calculation stops there, so row 3 keeps "old" and only
// one row is counted as used.
TEST_F(EtherCAT_Vars, Position_Stops_At_The_First_Row_Without_A_Type) {
    Fill(tables.StM, true, {{"Bool"}, {"  "}, {"Int8"}});
    tables.StM.Set_Text(3, StM_Columns.Position, "old");
    Calc_Position_Bit(tables.StM, true);
    EXPECT_EQ(tables.StM.Text(1, StM_Columns.Position), "0");
    EXPECT_EQ(tables.StM.Text(3, StM_Columns.Position), "old");
    EXPECT_EQ(Used_Var_Rows(tables.StM), 1);
}

TEST_F(EtherCAT_Vars, Length_Rule_Sets_Length_And_Its_Editability) {
    const struct {
        const char* type;
        const char* length;
        bool editable;
    } cases[] = {{"Bool", "1", false},    {"Int16", "2", false},  {"UInt32", "4", false},
                 {"Float32", "4", false}, {"String", "10", true}, {"ByteString", "10", true}};
    const int len = StM_Columns.Length;
    for (const auto& c : cases) {
        // Each case starts from "77", so the value checked is the one the rule set, not the one
        // left by the previous type.
        tables.StM.Set_Text(1, len, "77");
        VarSetLength(tables.StM, 1, c.type);
        EXPECT_EQ(tables.StM.Text(1, len), c.length) << c.type;
        EXPECT_EQ(tables.StM.Is_Editable(1, len), c.editable) << c.type;
    }
    // Unknown texts, lower case included, leave both as they are.
    VarSetLength(tables.StM, 1, "Int8");
    for (const char* other : {"string", "Word", ""}) {
        VarSetLength(tables.StM, 1, other);
        EXPECT_EQ(tables.StM.Text(1, len), "1") << other;
        EXPECT_FALSE(tables.StM.Is_Editable(1, len)) << other;
    }
}

// The row routines move cell texts, such as the "25" below, but editability is recomputed from
// each row's type; rows with no type come out editable.
TEST_F(EtherCAT_Vars, Length_Editability_Follows_Rows_Moved_By_The_Row_Routines) {
    Grid_Table& t = tables.StM;
    const int len = StM_Columns.Length;
    for (const auto& [row, type] : {std::pair{1, "Int32"}, {2, "String"}}) {
        t.Set_Text(row, StM_Columns.Type, type);
        VarSetLength(t, row, type);
    }
    t.Set_Text(2, len, "25");
    Ins_Row_ASG(1, t, true); // Int32 now in row 2, String in row 3
    // After the insert, the blank row 1 is editable, the Int32 in row 2 is read-only and the
    // String in row 3 keeps "25" and stays editable.
    Refresh_Length_Editable(t);
    EXPECT_TRUE(t.Is_Editable(1, len));
    EXPECT_FALSE(t.Is_Editable(2, len));
    EXPECT_TRUE(t.Is_Editable(3, len));
    EXPECT_EQ(t.Text(3, len), "25");

    Del_Row_ASG(1, t, true);
    // After two deletes, row 1 holds the String and row 2 is blank, and both are editable.
    Del_Row_ASG(1, t, true); // String back in row 1
    Refresh_Length_Editable(t);
    EXPECT_TRUE(t.Is_Editable(1, len));
    EXPECT_TRUE(t.Is_Editable(2, len));
}

TEST_F(EtherCAT_Vars, Tables_Start_Enabled_With_Read_Only_Positions) {
    // 257 rows means the header row plus 256 data rows; StM has one column more than MtS.
    EXPECT_EQ(tables.StM.Row_Count(), 257);
    EXPECT_EQ(tables.StM.Col_Count(), 9);
    EXPECT_EQ(tables.MtS.Col_Count(), 8);
    for (int r : {1, 256}) {
        EXPECT_TRUE(tables.StM.Has_Check(r, 1));
        EXPECT_TRUE(tables.StM.Checked(r, 1));
        EXPECT_TRUE(tables.MtS.Checked(r, 1));
    }
    EXPECT_FALSE(tables.StM.Is_Editable(1, StM_Columns.Position));
    EXPECT_FALSE(tables.MtS.Is_Editable(1, MtS_Columns.Start_Bit));
    EXPECT_TRUE(tables.MtS.Is_Editable(1, MtS_Columns.Mnemonic));
    EXPECT_EQ(tables.StM.Column(StM_Columns.Type).Items, VarType());
    EXPECT_EQ(tables.MtS.Text(0, MtS_Columns.Position), "Position");

    // Set_EtherCAT_Texts applies the headers and hints of the given texts table to tables that
    // already exist.
    Set_EtherCAT_Texts(tables, Texts());
    EXPECT_EQ(tables.MtS.Column(MtS_Columns.Mnemonic).Header, "Mnemonic");
    EXPECT_EQ(tables.StM.Column(StM_Columns.Init_Value).Hint,
              "Insert the Default Value of EtherCAT Slave Variable");
}

} // namespace
} // namespace vantorel
