/*
 * Tests the row routines shared by grid windows: the ACG functions act on column grids and the ASG
 * functions on string grids, deleting, inserting, copying and pasting rows. Copies go through a
 * Row_Clipboard. Pastes take a Paste_Context that bundles that clipboard, the UI texts and a
 * Prompt, so Recorder can capture every message box and answer questions from a script.
 * Jump_Next_Field moves the current cell when Enter is pressed.
 */
#include "text/row_routines.h"

#include <deque>
#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Records every box and answers the questions from a script.
class Recorder : public Prompt {
public:
    void Error(const std::string& text) override { boxes.push_back("error: " + text); }
    bool Confirm(const std::string& text) override {
        boxes.push_back("confirm: " + text);
        // When the script runs out, every further question is answered no.
        const bool yes = answers.empty() ? false : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    std::vector<std::string> boxes;
    std::deque<bool> answers;
};

// Skips column 0, which holds the row number, and returns the other columns in order.
std::vector<std::string> Row_Texts(const Grid_Table& grid, int row) {
    std::vector<std::string> out;
    for (int c = 1; c < grid.All_Col_Count(); ++c)
        out.push_back(grid.Text(row, c));
    return out;
}

using Texts = std::vector<std::string>;

// Columns by header; the column grid's data check box column by its index.
std::vector<Grid_Column> Columns(const Texts& headers, int check_box_col = -1) {
    std::vector<Grid_Column> out(headers.size());
    for (std::size_t c = 0; c < headers.size(); ++c)
        out[c].Header = headers[c];
    // Index 0 is the number column, so it is excluded along with the -1 that means no check box
    // column.
    if (check_box_col > 0)
        out[static_cast<std::size_t>(check_box_col)].Editor = Cell_Editor::Check_Box;
    return out;
}

// Column grid: a data check box column, two text columns and one hidden text
// column; four data rows.
class Column_Grid_Rows : public ::testing::Test {
protected:
    Column_Grid_Rows()
        : grid(Grid_Kind::Column_Grid, 5, Columns({"#", "On", "Name", "Value", "Hidden"}, 1), 1) {
        texts.Load_Default_Texts();
        for (int r = 1; r <= 4; ++r) {
            const std::string n = std::to_string(r);
            grid.Set_Text(r, 1, "Y");
            grid.Set_Text(r, 2, "name" + n);
            grid.Set_Text(r, 3, "value" + n);
            grid.Set_Text(r, 4, "hidden" + n);
        }
    }
    Paste_Context Ctx() { return {clipboard, texts, prompt}; }

    Grid_Table grid;
    UI_Texts_Table texts;
    Recorder prompt;
    Row_Clipboard clipboard;
};

TEST_F(Column_Grid_Rows, DeleteMovesVisibleColumnsUpAndLeavesHiddenOnes) {
    Del_Row_ACG(1, grid);
    // Columns 1 to 3 move up one row. The hidden column stays put, so row 1 now pairs name2 with
    // hidden1. The last row's visible cells are emptied.
    EXPECT_EQ(Row_Texts(grid, 1), (Texts{"Y", "name2", "value2", "hidden1"}));
    EXPECT_EQ(Row_Texts(grid, 3), (Texts{"Y", "name4", "value4", "hidden3"}));
    EXPECT_EQ(Row_Texts(grid, 4), (Texts{"", "", "", "hidden4"}));
}

TEST_F(Column_Grid_Rows, DeletingTheLastRowOnlyEmptiesIt) {
    Del_Row_ACG(4, grid);
    EXPECT_EQ(Row_Texts(grid, 3), (Texts{"Y", "name3", "value3", "hidden3"}));
    EXPECT_EQ(Row_Texts(grid, 4), (Texts{"", "", "", "hidden4"}));
}

TEST_F(Column_Grid_Rows, InsertMovesEveryColumnDownAndDropsTheLastRow) {
    // Every column moves down, hidden included, and row 4's old content is dropped. With true, the
    // new row gets "Y" in the check column and empties elsewhere. With false, as on the next call,
    // the check column is left empty too. The header and the row number column keep their texts.
    Ins_Row_ACG(2, grid, true);
    EXPECT_EQ(Row_Texts(grid, 1), (Texts{"Y", "name1", "value1", "hidden1"}));
    EXPECT_EQ(Row_Texts(grid, 2), (Texts{"Y", "", "", ""}));
    EXPECT_EQ(Row_Texts(grid, 3), (Texts{"Y", "name2", "value2", "hidden2"}));
    EXPECT_EQ(Row_Texts(grid, 4), (Texts{"Y", "name3", "value3", "hidden3"}));

    Ins_Row_ACG(4, grid, false);
    EXPECT_EQ(Row_Texts(grid, 4), (Texts{"", "", "", ""}));
    EXPECT_EQ(grid.Text(0, 2), "Name");
    EXPECT_EQ(grid.Text(4, 0), "4");
}

TEST_F(Column_Grid_Rows, CopyTakesVisibleColumnsAndLeavesTheCheckFlags) {
    clipboard.Copy_Row_Is_Check = {true};
    // Only the visible columns are copied. An ACG copy leaves Copy_Row_Is_Check exactly as it
    // found it.
    Copy_Row_ACG(grid, 2, clipboard);
    EXPECT_EQ(clipboard.Copy_Row_Values, (Texts{"Y", "name2", "value2"}));
    EXPECT_EQ(clipboard.Copy_Row_Is_Check, std::vector<bool>{true});
}

TEST_F(Column_Grid_Rows, PasteIntoAnEmptyRowAsksNothing) {
    Copy_Row_ACG(grid, 1, clipboard);
    // Blanks and data check box values alone leave a row empty.
    grid.Set_Text(3, 1, "N");
    grid.Set_Text(3, 2, "  ");
    grid.Set_Text(3, 3, "");
    // Only visible columns decide whether the target row is in use, so hidden3 does not prompt a
    // question. The paste fills columns 1 to 3 and keeps hidden3.
    EXPECT_TRUE(Paste_Row_ACG(grid, 3, true, Ctx()));
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_EQ(Row_Texts(grid, 3), (Texts{"Y", "name1", "value1", "hidden3"}));
}

TEST_F(Column_Grid_Rows, PasteIntoAUsedRowAsksFirst) {
    Copy_Row_ACG(grid, 1, clipboard);
    const std::string question = "confirm: " + texts[900];

    // Answering no to the overwrite question returns false and leaves the row as it was.
    prompt.answers = {false};
    EXPECT_FALSE(Paste_Row_ACG(grid, 2, true, Ctx()));
    EXPECT_EQ(prompt.boxes, Texts{question});
    EXPECT_EQ(Row_Texts(grid, 2), (Texts{"Y", "name2", "value2", "hidden2"}));

    prompt.answers = {true};
    EXPECT_TRUE(Paste_Row_ACG(grid, 2, true, Ctx()));
    EXPECT_EQ(Row_Texts(grid, 2), (Texts{"Y", "name1", "value1", "hidden2"}));
}

TEST_F(Column_Grid_Rows, PasteRefusals) {
    Copy_Row_ACG(grid, 1, clipboard);
    // Passing false refuses the paste with the first error. A clipboard with one value more than
    // the visible columns gives the second. Neither changes the row.
    EXPECT_FALSE(Paste_Row_ACG(grid, 2, false, Ctx()));
    clipboard.Copy_Row_Values.push_back("one too many");
    EXPECT_FALSE(Paste_Row_ACG(grid, 2, true, Ctx()));
    EXPECT_EQ(prompt.boxes, (Texts{"error: Error!!! Copy a valid row before Paste it",
                                   "error: Error in the Copy values!!! Copy a valid row "
                                   "before Paste it"}));
    EXPECT_EQ(Row_Texts(grid, 2), (Texts{"Y", "name2", "value2", "hidden2"}));
}

// String grid: check boxes in columns 1 and 3, text in 2 and in a hidden 4.
class String_Grid_Rows : public ::testing::Test {
protected:
    String_Grid_Rows()
        : grid(Grid_Kind::String_Grid, 5, Columns({"#", "On", "Name", "Swap", "Hidden"}), 1) {
        texts.Load_Default_Texts();
        for (int r = 1; r <= 4; ++r) {
            // Ticks alternate: odd rows are ticked in column 1, even rows in column 3.
            grid.Add_Check(r, 1, r % 2 == 1);
            grid.Set_Text(r, 2, "name" + std::to_string(r));
            grid.Add_Check(r, 3, r % 2 == 0);
            grid.Set_Text(r, 4, "hidden" + std::to_string(r));
        }
    }
    // Texts of the text cells and the ticks as "Y"/"N".
    Texts Row(int r) {
        Texts out;
        for (int c = 1; c < grid.All_Col_Count(); ++c)
            out.push_back(grid.Has_Check(r, c) ? (grid.Checked(r, c) ? "Y" : "N")
                                               : grid.Text(r, c));
        return out;
    }
    Paste_Context Ctx() { return {clipboard, texts, prompt}; }

    Grid_Table grid;
    UI_Texts_Table texts;
    Recorder prompt;
    Row_Clipboard clipboard;
};

TEST_F(String_Grid_Rows, DeleteMovesEveryCellUpAndResetsTheLastRow) {
    // Every cell moves up, the hidden one too. The freed last row gets empty texts, column 3
    // unticked, and column 1 ticked only when the last argument is true.
    Del_Row_ASG(1, grid, true);
    EXPECT_EQ(Row(1), (Texts{"N", "name2", "Y", "hidden2"}));
    EXPECT_EQ(Row(3), (Texts{"N", "name4", "Y", "hidden4"}));
    EXPECT_EQ(Row(4), (Texts{"Y", "", "N", ""}));

    Del_Row_ASG(4, grid, false);
    EXPECT_EQ(Row(4), (Texts{"N", "", "N", ""}));
}

TEST_F(String_Grid_Rows, InsertMovesEveryCellDownAndTicksTheFirstColumn) {
    // All cells move down one row. The new row is ticked in column 1 and unticked in column 3.
    Ins_Row_ASG(1, grid, true);
    EXPECT_EQ(Row(1), (Texts{"Y", "", "N", ""}));
    EXPECT_EQ(Row(2), (Texts{"Y", "name1", "N", "hidden1"}));
    EXPECT_EQ(Row(4), (Texts{"Y", "name3", "N", "hidden3"}));
}

TEST_F(String_Grid_Rows, CopyAndPasteCarryTheTicks) {
    // An ASG copy takes every column, hidden included, writes ticks as "Y"/"N", and flags which
    // values came from check boxes.
    Copy_Row_ASG(grid, 2, clipboard);
    EXPECT_EQ(clipboard.Copy_Row_Values, (Texts{"N", "name2", "Y", "hidden2"}));
    EXPECT_EQ(clipboard.Copy_Row_Is_Check, (std::vector<bool>{true, false, true, false}));

    grid.Set_Text(3, 2, "");
    grid.Set_Text(3, 4, "");
    // Row 3 still has ticks set, yet no question is asked: ticks alone do not make a string grid
    // row used.
    EXPECT_TRUE(Paste_Row_ASG(grid, 3, true, Ctx()));
    EXPECT_TRUE(prompt.boxes.empty());
    EXPECT_EQ(Row(3), (Texts{"N", "name2", "Y", "hidden2"}));
}

TEST_F(String_Grid_Rows, BlanksMakeARowUsed) {
    Copy_Row_ASG(grid, 1, clipboard);
    grid.Set_Text(3, 2, "");
    grid.Set_Text(3, 4, " ");
    prompt.answers = {false};
    // A text of only a space, even in the hidden column, makes a string grid row used. In a column
    // grid, blanks would not.
    EXPECT_FALSE(Paste_Row_ASG(grid, 3, true, Ctx()));
    EXPECT_EQ(prompt.boxes, Texts{"confirm: " + texts[900]});
}

TEST_F(String_Grid_Rows, PasteRefusals) {
    Copy_Row_ASG(grid, 1, clipboard);
    EXPECT_FALSE(Paste_Row_ASG(grid, 2, false, Ctx()));
    EXPECT_EQ(prompt.boxes, Texts{"error: " + texts[902]});

    // A row copied from a column grid with another number of columns.
    Grid_Table other(Grid_Kind::Column_Grid, 2, Columns({"#", "A", "B"}));
    Copy_Row_ACG(other, 1, clipboard);
    // The column grid copy holds 2 values against 4 columns here, so the paste is refused with the
    // copy-values error and the row is unchanged.
    EXPECT_FALSE(Paste_Row_ASG(grid, 2, true, Ctx()));
    EXPECT_EQ(prompt.boxes.back(), "error: " + texts[901]);
    EXPECT_EQ(Row(2), (Texts{"N", "name2", "Y", "hidden2"}));
}

TEST_F(String_Grid_Rows, ColumnGridCopyWithStaleFlagsPastesAsText) {
    // Flags of an older, narrower string grid copy stay behind a column grid copy.
    Grid_Table narrow(Grid_Kind::String_Grid, 2, Columns({"#", "On"}));
    narrow.Add_Check(1, 1, true);
    Copy_Row_ASG(narrow, 1, clipboard);
    Grid_Table wide(Grid_Kind::Column_Grid, 2, Columns({"#", "A", "B", "C", "D"}));
    for (int c = 1; c <= 4; ++c)
        wide.Set_Text(1, c, c == 1 ? "N" : "w" + std::to_string(c));
    // The ACG copy replaces the values with 4 texts but leaves the single flag from the narrow
    // copy. The test expects those values to be pasted as texts: column 1 ends unticked, and
    // column 3 keeps its tick off while its text becomes "w3".
    Copy_Row_ACG(wide, 1, clipboard);

    grid.Set_Text(1, 2, "");
    grid.Set_Text(1, 4, "");
    EXPECT_TRUE(Paste_Row_ASG(grid, 1, true, Ctx()));
    EXPECT_EQ(Row(1), (Texts{"N", "w2", "N", "w4"}));
    EXPECT_EQ(grid.Text(1, 3), "w3");
}

struct Jump_Case {
    const char* name;
    bool enabled;
    int key;
    int row, col;
    int key_after, row_after, col_after;
};

class Jump_Next_Field_Cases : public ::testing::TestWithParam<Jump_Case> {};

TEST_P(Jump_Next_Field_Cases, MovesAndConsumes) {
    const Jump_Case& t = GetParam();
    // Three visible data columns and a hidden one the jump never reaches.
    Grid_Table grid(Grid_Kind::Column_Grid, 4, Columns({"#", "A", "B", "C", "H"}), 1);
    grid.Set_Current(t.row, t.col);
    int key = t.key;
    Jump_Next_Field(grid, key, t.enabled);
    EXPECT_EQ(key, t.key_after);
    EXPECT_EQ(grid.Current_Row(), t.row_after);
    EXPECT_EQ(grid.Current_Col(), t.col_after);
}

INSTANTIATE_TEST_SUITE_P(
    , Jump_Next_Field_Cases,
    ::testing::Values(Jump_Case{"EnterGoesToTheNextColumn", true, 13, 1, 1, 0, 1, 2},
                      Jump_Case{"EnterAtTheLastColumnGoesToTheNextRow", true, 13, 2, 3, 0, 3, 1},
                      Jump_Case{"EnterAtTheLastCellGoesToTheFirst", true, 13, 3, 3, 0, 1, 1},
                      Jump_Case{"EnterOnTheFixedRowStays", true, 13, 0, 2, 0, 0, 2},
                      Jump_Case{"OtherKeysPassThrough", true, 9, 1, 1, 9, 1, 1},
                      Jump_Case{"OffLeavesEnterAlone", false, 13, 3, 3, 13, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantorel
