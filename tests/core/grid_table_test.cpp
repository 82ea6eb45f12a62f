/*
 * Tests Grid_Table cell storage on a table of 1025 rows, made of header row 0 and 1024 data rows,
 * with four columns. Row 0 holds the headers and column 0 the row numbers. The tests check that
 * each cell is stored apart from its neighbours, that Reset_Rows copies a template row into every
 * data row, and that positions or row widths outside the table throw.
 */
#include "text/grid_table.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace vantorel {
namespace {

Grid_Table Thousand_Rows() {
    std::vector<Grid_Column> columns(4);
    columns[0].Header = "#";
    columns[1].Header = "A";
    columns[2].Header = "B";
    columns[3].Header = "Hidden";
    // Header texts go into row 0, so Text(0, 2) reads "B", and column 0 of data rows numbers them,
    // so Text(1024, 0) reads "1024".
    return Grid_Table(Grid_Kind::String_Grid, 1025, std::move(columns), 1);
}

TEST(Grid_Table, EveryRowReadsAndWritesOnItsOwn) {
    Grid_Table t = Thousand_Rows();
    EXPECT_EQ(t.Text(0, 2), "B");
    EXPECT_EQ(t.Text(1024, 0), "1024");
    EXPECT_EQ(t.Text(1024, 3), "");
    EXPECT_FALSE(t.Has_Check(1024, 1));

    t.Set_Text(1024, 3, "far");
    t.Add_Check(1000, 1, true);
    t.Cell(999, 2).Read_Only = true;
    EXPECT_EQ(t.Text(1024, 3), "far");
    EXPECT_TRUE(t.Checked(1000, 1));
    EXPECT_FALSE(t.Is_Editable(999, 2));
    // Their neighbours stay empty.
    EXPECT_EQ(t.Text(1023, 3), "");
    EXPECT_FALSE(t.Has_Check(1001, 1));
    EXPECT_TRUE(t.Is_Editable(998, 2));
    EXPECT_EQ(t.Text(1024, 0), "1024");

    // Writing what a cell holds changes nothing.
    t.Set_Text(5, 1, "");
    t.Set_Checked(5, 2, false);
    EXPECT_EQ(t.Text(5, 1), "");
    EXPECT_FALSE(t.Checked(5, 2));
}

TEST(Grid_Table, ResetRowsGivesEveryDataRowTheCells) {
    Grid_Table t = Thousand_Rows();
    t.Set_Text(7, 2, "old");
    // Blank_Row has one cell per column after the number column, so four columns give three cells.
    std::vector<Grid_Cell> row = t.Blank_Row();
    ASSERT_EQ(row.size(), 3u);
    // row[0] lands in column 1, which gives every data row a checked check box.
    row[0] = Grid_Cell{{}, true, true, false};
    row[2].Text = "Y";
    // Row 7's "old" is overwritten and the number column and header row are left alone.
    t.Reset_Rows(row);
    for (const int r : {1, 7, 512, 1024}) {
        EXPECT_TRUE(t.Has_Check(r, 1)) << r;
        EXPECT_TRUE(t.Checked(r, 1)) << r;
        EXPECT_EQ(t.Text(r, 2), "") << r;
        EXPECT_EQ(t.Text(r, 3), "Y") << r;
        EXPECT_EQ(t.Text(r, 0), std::to_string(r));
    }
    EXPECT_EQ(t.Text(0, 1), "A"); // the header row stays

    // Each row got its own copy of the template, so unchecking row 7 leaves row 8 checked.
    t.Set_Checked(7, 1, false);
    EXPECT_FALSE(t.Checked(7, 1));
    EXPECT_TRUE(t.Checked(8, 1));

    // A new blank row takes away the checks and texts the previous template gave.
    t.Reset_Rows(t.Blank_Row());
    EXPECT_FALSE(t.Has_Check(7, 1));
    EXPECT_EQ(t.Text(7, 3), "");
}

TEST(Grid_Table, CellsOutsideTheTableOrARowOfAnotherWidthAreRefused) {
    Grid_Table t = Thousand_Rows();
    const Grid_Table& c = t;
    // Valid rows are 0 to 1024 and valid columns 0 to 3, so 1025, 4 and -1 all throw.
    EXPECT_THROW(t.Cell(1025, 1), std::out_of_range);
    EXPECT_THROW(c.Cell(1, 4), std::out_of_range);
    EXPECT_THROW(c.Cell(-1, 0), std::out_of_range);
    EXPECT_THROW(t.Set_Text(1025, 1, "x"), std::out_of_range);
    // A template must have exactly three cells; two is refused as an invalid argument.
    EXPECT_THROW(t.Reset_Rows(std::vector<Grid_Cell>(2)), std::invalid_argument);
}

} // namespace
} // namespace vantorel
