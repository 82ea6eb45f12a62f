#pragma once

#include "text/grid_table.h"
#include "text/ui_texts.h"

#include <string>
#include <vector>

namespace vantorel {

// Fixed column numbers of the publish table: the numbers of the file, the
// checks and the window, whichever columns are shown.
enum Pub_Col : int {
    Pub_N,
    Pub_Topic,
    Pub_Retained,
    Pub_QoS,
    Pub_DataType,
    Pub_Dimension,
    Pub_Position,
    Pub_IPAddress,
    Pub_InputTemplate,
    Pub_Template,
    Pub_OnChange,
    Pub_OnCMD,
    Pub_OnTimer,
    Pub_Time,
    Pub_Channel,
    Pub_Swap,
    Pub_SwapWord,
    Pub_Mnemonic,
    Pub_Col_Count
};

// Fixed column numbers of the subscribe table.
enum Sub_Col : int {
    Sub_N,
    Sub_Topic,
    Sub_Retained,
    Sub_QoS,
    Sub_DataType,
    Sub_Dimension,
    Sub_Position,
    Sub_IPAddress,
    Sub_Port,
    Sub_EthType,
    Sub_InputTemplate,
    Sub_Template,
    Sub_Swap,
    Sub_SwapWord,
    Sub_Mnemonic,
    Sub_Col_Count
};

inline constexpr int MQTT_Table_Rows = 1024;
// Size of the device's input and output data areas (Byte_IN, Byte_OUT).
inline constexpr int MQTT_Data_Bytes = 2000;

// One topic table: the grid behind the window, which holds the shown columns
// first and the hidden ones after them, and the map from fixed column numbers
// to grid columns.
class Topic_Table {
public:
    // columns and shown are indexed by fixed column number; column 0 is shown.
    Topic_Table(std::vector<Grid_Column> columns, std::vector<bool> shown);

    Grid_Table& Grid() { return grid_; }
    const Grid_Table& Grid() const { return grid_; }

    int Grid_Col(int fixed) const { return grid_col_.at(static_cast<std::size_t>(fixed)); }
    bool Shown(int fixed) const { return shown_.at(static_cast<std::size_t>(fixed)); }

    const std::string& Text(int row, int fixed) const { return grid_.Text(row, Grid_Col(fixed)); }
    void Set_Text(int row, int fixed, std::string text) {
        grid_.Set_Text(row, Grid_Col(fixed), std::move(text));
    }

    // Sets the header and hint of a column (fixed number).
    void Set_Header(int fixed, std::string header, std::string hint);

    // Row numbers in column 0, every other cell empty.
    void Clear();

    // The rows that count: those before the first row whose trimmed Topic is empty.
    int Used_Rows() const;

private:
    std::vector<bool> shown_;
    std::vector<int> grid_col_;
    Grid_Table grid_;
};

struct TMQTT_Topics {
    Topic_Table Pub;
    Topic_Table Sub;
    int Byte_IN = MQTT_Data_Bytes;
    int Byte_OUT = MQTT_Data_Bytes;
};

// Which columns a variant shows, per table, indexed by fixed column number.
struct MQTT_Visibility {
    std::vector<bool> Pub;
    std::vector<bool> Sub;
};

// The columns this build shows.
MQTT_Visibility Build_MQTT_Visibility();

// Both tables with their columns and editors, their headers and hints from
// the text table, and the given visibility.
TMQTT_Topics Make_MQTT_Topics(const UI_Texts_Table& texts,
                              const MQTT_Visibility& visibility = Build_MQTT_Visibility());

// Refills the headers and hints from the text table (language change).
void Set_MQTT_Texts(TMQTT_Topics& topics, const UI_Texts_Table& texts);

} // namespace vantorel
