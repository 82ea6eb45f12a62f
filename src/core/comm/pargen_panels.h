#pragma once

#include "comm/pargen.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The panels of the communication window as data: their control rows, the
// order and titles each variant gives them, and the row places and heights of
// the re-layout. The window builds its widgets from this and applies it.

enum class Row_Kind {
    Edit,    // label and edit
    Check,   // check box
    List,    // label and drop-down list
    Octets,  // label and four octet edits
    Gateway, // gateway check box and four octet edits
    Rich     // label and multi-line box
};

// One control row of a panel with its caption and hint by UI text index. An
// octet row is named by the prefix of its edits (prefix + "1" ... "4"), whose
// hints are four consecutive texts from octet_hint (or hint).
struct Par_Row {
    Row_Kind kind;
    std::string_view name;
    int caption;
    int hint;
    std::string_view octets = {};
    int octet_hint = 0;
    std::span<const std::string_view> items = {};
};

struct Par_Panel_Spec {
    Par_Group group;
    std::string_view name;
    std::vector<Par_Row> rows;
};

// The thirteen panels, in the order of Par_Group.
const std::vector<Par_Panel_Spec>& Par_Panels();

// The record fields that a row's controls hold: a text (edit or box), a flag
// (check box, also the box of a gateway row), a list index, or four octets.
struct Row_Fields {
    std::string* text = nullptr;
    bool* flag = nullptr;
    int* index = nullptr;
    TOctets* octets = nullptr;
};
Row_Fields Fields_Of(TParGen_Settings& s, Par_Group panel, std::size_t row);

// The product variants whose windows this code carries.
enum class Par_Variant { V120, V236, V352, V584, V4C2B7, V40691 };
inline constexpr Par_Variant Built_Variant = Par_Variant::V352;
inline constexpr std::array<Par_Variant, 6> All_Variants = {
    Par_Variant::V120, Par_Variant::V236,   Par_Variant::V352,
    Par_Variant::V584, Par_Variant::V4C2B7, Par_Variant::V40691};

// "120", "236", "352", "584", "4C2B7", "40691".
std::string_view Variant_Name(Par_Variant variant);
std::optional<Par_Variant> Variant_From_Name(std::string_view name);

struct Panel_Title {
    Par_Group panel;
    int text; // UI text of the title
};

// The variant's panels from the top, with their title texts. Variant 236
// leaves out the serial panel of the line its Modbus slave uses
// (modbus_slave_serial, an index into the Modbus serial port list).
std::vector<Panel_Title> Panel_Order(Par_Variant variant, int modbus_slave_serial);

// Whether the variant shows the panel, on one Modbus slave line or another.
bool Shows_Panel(Par_Variant variant, Par_Group panel);

// The title of the panel at position (from 0): number, dot, blank and the
// text, joined without trimming.
std::string Panel_Title_Text(std::size_t position, std::string_view text);

// Whether the variant's re-layout routine runs the panel's routine.
bool Relaid_By(Par_Variant variant, Par_Group panel);

// Pixels of a panel: rows 28 apart, an edit 3 above the top of its row's label.
namespace par_layout {
inline constexpr int Header = 24; // the title bar of a panel
inline constexpr int First_Row = 12;
inline constexpr int Row_Step = 28;
inline constexpr int Edit_Raise = 3;
inline constexpr int Edit_Height = 21;
inline constexpr int Check_Height = 17;
inline constexpr int Bottom_Margin = 12;
} // namespace par_layout

// The top of a row's input (a check box sits on the row's top, an edit or
// list 3 above it) and its height; both relative to the panel below its title.
int Input_Top(Row_Kind kind, int row_top);
int Input_Height(Row_Kind kind);

struct Row_Place {
    bool visible = true;
    int top = 0;                // of the row's label (or check box)
    bool enabled = true;        // the row's input (the gateway box of a gateway row)
    bool octets_enabled = true; // its octet edits
};

struct Panel_Place {
    std::vector<Row_Place> rows;
    int height = 0; // title bar included
};

// Every panel's row places and height: the panels the variant re-lays out
// from the entered settings, the others as designed.
std::array<Panel_Place, Par_Group_Count> Lay_Out_Panels(Par_Variant variant,
                                                        const TParGen_Settings& s);

} // namespace vantorel
