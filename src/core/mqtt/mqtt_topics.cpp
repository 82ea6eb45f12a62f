/*
 * Builds the publish and subscribe topic tables from per-column definitions that are indexed by
 * fixed column number. Each table's grid holds its columns in another order: shown columns first,
 * hidden ones last. Make_MQTT_Topics turns the definitions into grid columns with UI texts,
 * editors, widths and pick lists. The Topic_Table constructor then reorders those columns and
 * keeps the map from fixed to grid column, so callers always address cells by fixed number and
 * Grid_Col translates. Set_MQTT_Texts later refills headers and hints through the same map.
 */
#include "mqtt/mqtt_topics.h"

#include "util/ascii.h"

#include <array>
#include <stdexcept>

namespace vantorel {

namespace {

// One column of a topic table as this build lays it out.
struct Column_Def {
    int header; // UI text
    int hint;   // UI text, 0 for none
    Cell_Editor editor;
    int width;
    bool shown;
};

const std::vector<std::string> QoS_Items{"0", "1", "2"};
const std::vector<std::string> Data_Type_Items{"Int", "Float", "String", "Base64"};
const std::vector<std::string> Template_Items{"$VALUE$"};
const std::vector<std::string> Eth_Type_Items{"TCP", "UDP"};

// Pick list for the publish Channel column: "0" to "63", then "All", 65 items in all.
std::vector<std::string> Channel_Items() {
    std::vector<std::string> items;
    for (int ch = 0; ch <= 63; ++ch)
        items.push_back(std::to_string(ch));
    items.emplace_back("All");
    return items;
}

constexpr auto Text = Cell_Editor::Normal;
constexpr auto List = Cell_Editor::List;
constexpr auto Edit_List = Cell_Editor::Editable_List;
constexpr auto Check = Cell_Editor::Check_Box;
constexpr auto Fixed = Cell_Editor::Read_Only;

// One entry per fixed column, in Pub_Col order, so Pub_Defs[c] describes column c, and the array
// size ties the count to Pub_Col_Count. The last field is the visibility Build_MQTT_Visibility
// returns.
const std::array<Column_Def, Pub_Col_Count> Pub_Defs{{
    {1314, 0, Fixed, 40, true},
    {1315, 1319, Text, 300, true},
    {1316, 1320, Check, 60, true},
    {1317, 1321, List, 80, true},
    {1337, 1340, List, 80, true},
    {1338, 1341, Text, 80, true},
    {1339, 1342, Text, 80, true},
    {1362, 1364, Text, 100, false},
    {1363, 1365, Text, 120, false},
    {1335, 1336, Edit_List, 130, true},
    {1381, 1382, Check, 75, true},
    {1383, 1386, Check, 55, false},
    {1384, 1387, Check, 64, true},
    {1385, 1388, Text, 70, true},
    {1390, 1391, List, 60, false},
    {1393, 1395, Check, 40, false},
    {1394, 1396, Check, 80, false},
    {1318, 1322, Text, 170, true},
}};

// Same layout for the subscribe table, in Sub_Col order.
const std::array<Column_Def, Sub_Col_Count> Sub_Defs{{
    {1324, 0, Fixed, 40, true},
    {1325, 1329, Text, 300, true},
    {1326, 1330, Check, 60, false},
    {1327, 1331, List, 80, true},
    {1343, 1347, List, 80, true},
    {1344, 1348, Text, 80, true},
    {1345, 1349, Text, 80, true},
    {1366, 1370, Text, 100, false},
    {1367, 1371, Text, 50, false},
    {1368, 1372, List, 64, false},
    {1369, 1373, Text, 130, false},
    {1346, 1350, Edit_List, 130, true},
    {1393, 1397, Check, 40, false},
    {1394, 1398, Check, 80, false},
    {1328, 1332, Text, 220, true},
}};

template <std::size_t N> std::vector<bool> Shown(const std::array<Column_Def, N>& defs) {
    std::vector<bool> shown;
    for (const Column_Def& d : defs)
        shown.push_back(d.shown);
    return shown;
}

// Columns are built in fixed order, and pick lists are then attached by fixed index. at() throws
// std::out_of_range for an index past the columns. The move into grid order happens in the
// Topic_Table constructor, which also takes shown.
template <std::size_t N>
Topic_Table Make_Table(const std::array<Column_Def, N>& defs, const UI_Texts_Table& texts,
                       std::vector<bool> shown,
                       const std::vector<std::pair<int, std::vector<std::string>>>& items) {
    std::vector<Grid_Column> columns;
    for (const Column_Def& d : defs) {
        Grid_Column col;
        col.Header = texts[d.header];
        col.Hint = d.hint != 0 ? texts[d.hint] : std::string();
        col.Editor = d.editor;
        col.Width = d.width;
        columns.push_back(std::move(col));
    }
    for (const auto& [fixed, list] : items)
        columns.at(static_cast<std::size_t>(fixed)).Items = list;
    return Topic_Table(std::move(columns), std::move(shown));
}

template <std::size_t N>
void Set_Texts(Topic_Table& table, const std::array<Column_Def, N>& defs,
               const UI_Texts_Table& texts) {
    // c is a fixed column number. Set_Header maps it to its grid column, so hidden columns get
    // their texts too.
    for (std::size_t c = 0; c < N; ++c)
        table.Set_Header(static_cast<int>(c), texts[defs[c].header],
                         defs[c].hint != 0 ? texts[defs[c].hint] : std::string());
}

// The grid's columns: the shown ones in fixed order, then the hidden ones.
std::vector<int> Grid_Order(const std::vector<bool>& shown) {
    // Two passes keep fixed order within each group. Example: shown {T, F, F, T} gives order {0,
    // 3, 1, 2}.
    std::vector<int> order;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t c = 0; c < shown.size(); ++c)
            if (shown[c] == (pass == 0))
                order.push_back(static_cast<int>(c));
    return order;
}

// order maps grid column to fixed column, and the inverse maps fixed to grid. For order {0, 3, 1,
// 2} the inverse is {0, 2, 3, 1}, so fixed column 3 lies at grid column 1.
std::vector<int> Invert(const std::vector<int>& order) {
    std::vector<int> inverse(order.size());
    for (std::size_t g = 0; g < order.size(); ++g)
        inverse[static_cast<std::size_t>(order[g])] = static_cast<int>(g);
    return inverse;
}

std::vector<Grid_Column> Reorder(std::vector<Grid_Column> columns, const std::vector<int>& order) {
    std::vector<Grid_Column> out;
    for (int fixed : order)
        out.push_back(std::move(columns.at(static_cast<std::size_t>(fixed))));
    return out;
}

int Hidden_Count(const std::vector<bool>& shown) {
    int hidden = 0;
    for (bool s : shown)
        hidden += s ? 0 : 1;
    return hidden;
}

} // namespace

// The initializers rely on the members' declaration order (shown_, grid_col_, grid_). shown_ is
// moved in first and then read by the other two, while the shown argument is already moved from.
// The grid gets MQTT_Table_Rows + 1 rows, row 0 being the header row Set_Header writes. The check
// runs after the grid is built, and a table with no columns or a hidden column 0 throws
// std::invalid_argument.
Topic_Table::Topic_Table(std::vector<Grid_Column> columns, std::vector<bool> shown)
    : shown_(std::move(shown)), grid_col_(Invert(Grid_Order(shown_))),
      grid_(Grid_Kind::Column_Grid, MQTT_Table_Rows + 1,
            Reorder(std::move(columns), Grid_Order(shown_)), Hidden_Count(shown_)) {
    if (shown_.empty() || !shown_[0])
        throw std::invalid_argument("the row-number column of a topic table is always shown");
}

void Topic_Table::Set_Header(int fixed, std::string header, std::string hint) {
    // Both the column's stored header and the row 0 cell are set, so the visible header changes
    // without rebuilding the grid.
    Grid_Column& col = grid_.Column(Grid_Col(fixed));
    col.Header = std::move(header);
    col.Hint = std::move(hint);
    grid_.Set_Text(0, Grid_Col(fixed), col.Header);
}

void Topic_Table::Clear() {
    // Numbering follows the reset, which put the same blank row everywhere.
    grid_.Reset_Rows(grid_.Blank_Row());
    grid_.Number_Rows();
}

int Topic_Table::Used_Rows() const {
    int rows = 0;
    // Pub_Topic and Sub_Topic share one fixed number, so this one column serves either table, and
    // the assert keeps the two enums from drifting apart. The loop stops at the grid's last row.
    // Example: topics in rows 1 and 2, a blank row 3 and a topic in row 4 give 2.
    static_assert(static_cast<int>(Pub_Topic) == static_cast<int>(Sub_Topic));
    while (rows + 1 < grid_.Row_Count() && !Trim(Text(rows + 1, Pub_Topic)).empty())
        ++rows;
    return rows;
}

MQTT_Visibility Build_MQTT_Visibility() {
    return {Shown(Pub_Defs), Shown(Sub_Defs)};
}

TMQTT_Topics Make_MQTT_Topics(const UI_Texts_Table& texts, const MQTT_Visibility& visibility) {
    // Only these columns get pick lists. Pub_Channel's list is built afresh on each call.
    return TMQTT_Topics{
        Make_Table(Pub_Defs, texts, visibility.Pub,
                   {{Pub_QoS, QoS_Items},
                    {Pub_DataType, Data_Type_Items},
                    {Pub_Template, Template_Items},
                    {Pub_Channel, Channel_Items()}}),
        Make_Table(Sub_Defs, texts, visibility.Sub,
                   {{Sub_QoS, QoS_Items},
                    {Sub_DataType, Data_Type_Items},
                    {Sub_EthType, Eth_Type_Items},
                    {Sub_Template, Template_Items}}),
    };
}

void Set_MQTT_Texts(TMQTT_Topics& topics, const UI_Texts_Table& texts) {
    Set_Texts(topics.Pub, Pub_Defs, texts);
    Set_Texts(topics.Sub, Sub_Defs, texts);
}

} // namespace vantorel
