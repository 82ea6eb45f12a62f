#pragma once

#include "text/grid_table.h"
#include "text/ui_texts.h"

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

inline constexpr int EtherCAT_Table_Rows = 256;

// Where a variable table keeps its fields. Slave To Master has an Init Value
// column; Master To Slave has none, so its later columns sit one to the left.
struct Var_Columns {
    int Enable = 1;
    int Type = 2;
    int Length = 3;
    int Name = 4;
    int Init_Value; // -1 in Master To Slave
    int Position;
    int Start_Bit;
    int Mnemonic;
    int Count;
};

inline constexpr Var_Columns StM_Columns{
    .Init_Value = 5, .Position = 6, .Start_Bit = 7, .Mnemonic = 8, .Count = 9};
inline constexpr Var_Columns MtS_Columns{
    .Init_Value = -1, .Position = 5, .Start_Bit = 6, .Mnemonic = 7, .Count = 8};

inline const Var_Columns& Var_Layout(bool slave_to_master) {
    return slave_to_master ? StM_Columns : MtS_Columns;
}

// The types the Type list offers, in list order.
const std::vector<std::string>& VarType();

// Slave To Master and Master To Slave. The Enable cells carry check boxes.
struct TEtherCAT_Tables {
    Grid_Table StM;
    Grid_Table MtS;
};

// Both tables as Init_Table lays them out: 256 rows, the widths and editors of
// the window, headers and hints from the text table, every row enabled.
TEtherCAT_Tables Make_EtherCAT_Tables(const UI_Texts_Table& texts);

// The headers and hints that a language change sets (Set_Lang).
void Set_EtherCAT_Texts(TEtherCAT_Tables& tables, const UI_Texts_Table& texts);

// Row numbers in column 0, Enable checked, every other cell empty and editable.
void Clear_Var_Table(Grid_Table& table);

// The rows before the first row whose trimmed Type is empty.
int Used_Var_Rows(const Grid_Table& table);

// The length rule of a chosen type: fixed-size types set their Length and
// make it read-only, the string types set "10" and leave it editable, any
// other text changes nothing. Types compare case-sensitively.
void VarSetLength(Grid_Table& table, int row, std::string_view type);

// Makes each row's Length read-only exactly when its Type has a fixed size,
// leaving the texts alone. The row routines move texts and check boxes but
// not editability, so the window calls this after a row is moved.
void Refresh_Length_Editable(Grid_Table& table);

// Recomputes Position and Start Bit of every used row: enabled Bool rows
// share bytes, eight to a byte; any other type starts on a fresh byte and
// takes its size; disabled rows show 0/0 and take nothing.
void Calc_Position_Bit(Grid_Table& table, bool slave_to_master);

} // namespace vantorel
