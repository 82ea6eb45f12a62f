/*
 * Builds and maintains the two EtherCAT variable tables: their columns, editors and texts, the
 * length each Type implies, and each row's byte Position and Start Bit. Type_Lengths drives both
 * VarSetLength and Calc_Position_Bit. Used_Var_Rows ends every per-row pass at the first row
 * without a Type. Make_Table lays out a table once; Apply_Texts can later replace its headers and
 * hints.
 */
#include "ethercat/ethercat_vars.h"

#include "util/ascii.h"
#include "util/int_conv.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vantorel {

namespace {

struct Type_Length {
    std::string_view type;
    int length; // bytes
    bool fixed; // length not editable, and the size the type takes
};

// Looked up by exact, case-sensitive name. Fixed types supply their size; String and ByteString
// supply 10 only as a starting Length.
constexpr std::array<Type_Length, 10> Type_Lengths{{
    {"Bool", 1, true},
    {"Int8", 1, true},
    {"Int16", 2, true},
    {"Int32", 4, true},
    {"UInt8", 1, true},
    {"UInt16", 2, true},
    {"UInt32", 4, true},
    {"Float32", 4, true},
    {"String", 10, false},
    {"ByteString", 10, false}, // not offered by the list, still known
}};

const Type_Length* Find_Type(std::string_view type) {
    const auto it = std::find_if(Type_Lengths.begin(), Type_Lengths.end(),
                                 [type](const Type_Length& t) { return t.type == type; });
    return it == Type_Lengths.end() ? nullptr : &*it;
}

// Header and hint texts of one table, per column from 0.
struct Column_Texts {
    // These are indices into the UI text table. Each vector needs one entry per column of its
    // table: 9 for Slave To Master, 8 for Master To Slave.
    std::vector<int> headers;
    std::vector<int> hints; // 0 for none
};

const Column_Texts StM_Texts{{1514, 1515, 1516, 1517, 1519, 1520, 1521, 1522, 1523},
                             {0, 1524, 1525, 1526, 1528, 1529, 1530, 1531, 1532}};
// Init_Table gives Master To Slave the Slave To Master headers without Init
// Value; a language change then sets its own headers.
const Column_Texts MtS_Init_Texts{{1514, 1515, 1516, 1517, 1519, 1521, 1522, 1523},
                                  {0, 1544, 1545, 1546, 1547, 1548, 1549, 1550}};
const Column_Texts MtS_Lang_Texts{{1536, 1537, 1538, 1539, 1540, 1541, 1542, 1543},
                                  MtS_Init_Texts.hints};

void Apply_Texts(Grid_Table& table, const Column_Texts& ct, const UI_Texts_Table& texts) {
    for (int c = 0; c < table.All_Col_Count(); ++c) {
        const auto i = static_cast<std::size_t>(c);
        Grid_Column& col = table.Column(c);
        col.Header = texts[ct.headers[i]];
        col.Hint = ct.hints[i] != 0 ? texts[ct.hints[i]] : std::string();
        // Row 0 holds the header texts, so the data rows start at 1.
        table.Set_Text(0, c, col.Header);
    }
}

Grid_Table Make_Table(bool slave_to_master, const Column_Texts& ct, const UI_Texts_Table& texts) {
    const Var_Columns& vc = Var_Layout(slave_to_master);
    std::vector<Grid_Column> columns(static_cast<std::size_t>(vc.Count));
    auto col = [&](int c) -> Grid_Column& { return columns[static_cast<std::size_t>(c)]; };
    // Column 0 (the row numbers), Position and Start Bit are computed, so they are not editable.
    for (int c : {0, vc.Position, vc.Start_Bit})
        col(c).Editor = Cell_Editor::Read_Only;
    col(0).Width = 40;
    col(vc.Enable).Width = 50;
    col(vc.Type).Editor = Cell_Editor::List;
    col(vc.Type).Items = VarType();
    col(vc.Type).Width = 120;
    for (int c : {vc.Length, vc.Position, vc.Start_Bit})
        col(c).Width = 100;
    col(vc.Name).Width = 280;
    if (vc.Init_Value >= 0)
        col(vc.Init_Value).Width = 100;
    col(vc.Mnemonic).Width = 100;
    // One extra row for header row 0, which leaves 256 data rows.
    Grid_Table table(Grid_Kind::String_Grid, EtherCAT_Table_Rows + 1, std::move(columns));
    Apply_Texts(table, ct, texts);
    Clear_Var_Table(table);
    return table;
}

} // namespace

const std::vector<std::string>& VarType() {
    static const std::vector<std::string> types{"Bool",   "Int8",   "Int16",   "Int32", "UInt8",
                                                "UInt16", "UInt32", "Float32", "String"};
    return types;
}

TEtherCAT_Tables Make_EtherCAT_Tables(const UI_Texts_Table& texts) {
    return {Make_Table(true, StM_Texts, texts), Make_Table(false, MtS_Init_Texts, texts)};
}

void Set_EtherCAT_Texts(TEtherCAT_Tables& tables, const UI_Texts_Table& texts) {
    Apply_Texts(tables.StM, StM_Texts, texts);
    Apply_Texts(tables.MtS, MtS_Lang_Texts, texts);
}

void Clear_Var_Table(Grid_Table& table) {
    std::vector<Grid_Cell> row = table.Blank_Row();
    // The template's column 0 cell is replaced before every row is reset from it.
    row[0] = Grid_Cell{{}, true, true, false};
    table.Reset_Rows(std::move(row));
    table.Number_Rows();
}

int Used_Var_Rows(const Grid_Table& table) {
    // Type is column 2 in both layouts, so the Slave To Master index serves either table.
    const int type_col = StM_Columns.Type;
    int rows = 0;
    // Example: Types in rows 1–3, row 4 blank and row 5 filled give 3; row 5 is ignored.
    while (rows + 1 < table.Row_Count() && !Trim(table.Text(rows + 1, type_col)).empty())
        ++rows;
    return rows;
}

void VarSetLength(Grid_Table& table, int row, std::string_view type) {
    const Type_Length* t = Find_Type(type);
    if (t == nullptr)
        return;
    const int length_col = StM_Columns.Length;
    table.Set_Text(row, length_col, std::to_string(t->length));
    // Example: "Int16" sets "2" read-only, "String" sets "10" editable, and "int16" changes
    // nothing.
    table.Cell(row, length_col).Read_Only = t->fixed;
}

void Refresh_Length_Editable(Grid_Table& table) {
    for (int r = 1; r < table.Row_Count(); ++r) {
        const Type_Length* t = Find_Type(table.Text(r, StM_Columns.Type));
        // An unknown or empty Type leaves Length editable.
        table.Cell(r, StM_Columns.Length).Read_Only = t != nullptr && t->fixed;
    }
}

void Calc_Position_Bit(Grid_Table& table, bool slave_to_master) {
    const Var_Columns& vc = Var_Layout(slave_to_master);
    long long position = 0; // the total size is not limited
    int bit = 0;
    // bool_run marks that the last enabled row was a Bool. A disabled row in between does not end
    // the run.
    bool bool_run = false;
    auto set = [&](int row, long long pos, int start_bit) {
        table.Set_Text(row, vc.Position, std::to_string(pos));
        table.Set_Text(row, vc.Start_Bit, std::to_string(start_bit));
    };
    const int rows = Used_Var_Rows(table);
    for (int row = 1; row <= rows; ++row) {
        const std::string& type = table.Text(row, vc.Type);
        if (!table.Checked(row, vc.Enable)) {
            set(row, 0, 0);
        } else if (type == "Bool") {
            set(row, position, bit);
            bool_run = true;
            // After the eighth bit the byte is full, so position moves on and bit restarts at 0.
            if (++bit == 8) {
                bit = 0;
                ++position;
            }
        } else {
            // Only a partly filled byte is closed. Example: Bool, Bool, Int16 puts the Bools at
            // 0/0 and 0/1, the Int16 at 1/0, and the next row at 3.
            if (bool_run && bit > 0)
                ++position;
            bool_run = false;
            bit = 0;
            set(row, position, 0);
            const Type_Length* t = Find_Type(type);
            // A length that is no number, or a negative one, takes no room.
            const int size = t != nullptr && t->fixed
                                 ? t->length
                                 : std::max(0, Str_To_Int_Def(table.Text(row, vc.Length), 0,
                                                              Int_Digits::Decimal));
            // Example: a String with Length "12" moves position on by 12; one with "abc" moves it
            // by 0.
            position += size;
        }
    }
}

} // namespace vantorel
