#include "convert/plc_map.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vantorel::emu {
namespace {

namespace fs = std::filesystem;

// A configuration with every encoding kind, both swaps, an odd position, a
// value sharing a register, an overlap, and rows that do not reach the image
// (disabled, no channel, a channel that is off).
const fs::path Data = fs::path(VANTOREL_TEST_DATA_DIR) / "register-map";

std::vector<Register_Line> Sample_Map() {
    Workspace ws;
    ws.Conf_Dir = Data;
    ws.Conf_Name = "Ship1";
    Set_Files(ws);
    return Build_Register_Map(ws);
}

TEST(Register_Map, GoldenFilesInTheFourFormats) {
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    const std::vector<Register_Line> lines = Sample_Map();
    const std::pair<Map_Format, const char*> formats[] = {{Map_Format::Csv, "expected.csv"},
                                                          {Map_Format::Json, "expected.json"},
                                                          {Map_Format::Markdown, "expected.md"},
                                                          {Map_Format::Html, "expected.html"}};
    for (const auto& [format, golden] : formats)
        EXPECT_EQ(Write_Register_Map(lines, format, texts, "Ship1"), test::Read_All(Data / golden))
            << golden;
}

TEST(Register_Map, PositionOrderRowsTypesOrdersAndScales) {
    const std::vector<Register_Line> lines = Sample_Map();
    ASSERT_EQ(lines.size(), 9u); // rows 10 to 12 do not reach the image
    std::vector<int> rows;
    for (const Register_Line& l : lines)
        rows.push_back(l.row);
    EXPECT_EQ(rows, (std::vector<int>{1, 9, 2, 3, 5, 4, 6, 7, 8}));

    struct Expect {
        int row;
        std::string order;
        double scale;
        int first, last;
        bool odd;
    };
    const Expect cases[] = {
        {1, "ABCD", 1, 0, 1, false},     // float, no swaps
        {2, "DCBA", 0.1, 2, 3, false},   // both swaps, x 10
        {3, "BA", 1, 4, 4, false},       // 16 bits, bytes swapped
        {4, "A", 1, 5, 5, true},         // signed byte at an odd position
        {6, "CDAB", 100, 6, 7, false},   // 32 bits, words swapped, : 100
        {7, "ABC", 1, 8, 9, false},      // three characters
        {8, "BADC...", 1, 10, 19, false} // twenty characters, bytes swapped
    };
    for (const Expect& e : cases) {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const Register_Line& l) { return l.row == e.row; });
        ASSERT_NE(it, lines.end()) << e.row;
        EXPECT_EQ(it->Byte_Order(), e.order) << e.row;
        EXPECT_DOUBLE_EQ(it->Scale(), e.scale) << e.row;
        EXPECT_EQ(it->First_Register(), e.first) << e.row;
        EXPECT_EQ(it->Last_Register(), e.last) << e.row;
        EXPECT_EQ(it->Odd_Start(), e.odd) << e.row;
    }
    EXPECT_EQ(lines[6].mnemonic, "Power; kW \"main\"");
}

TEST(Register_Map, NoFilesNoLines) {
    test::Temp_Dir dir;
    Workspace ws;
    ws.Conf_Dir = dir.path();
    Set_Files(ws);
    EXPECT_TRUE(Build_Register_Map(ws).empty());
}

} // namespace
} // namespace vantorel::emu
