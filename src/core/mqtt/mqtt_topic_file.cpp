/*
 * Reads and writes the MQTT topic tables as an XML document with a root element, a publish section
 * and a subscribe section, each holding one element per row. Each row's attributes are matched by
 * name to fixed table columns through the lists below. Loading clears both tables and then fills
 * rows from 1, section by section. Saving writes only the publish table's used rows, and leaves
 * the subscribe section empty.
 */
#include "mqtt/mqtt_topic_file.h"

#include "util/xml.h"

#include <array>
#include <utility>

namespace vantorel {

namespace {

// Element names of the document. File_Version goes to Start_Xml_Document together with the root
// name on every save.
constexpr const char* Root_Name = "MQTT_Set_Topic";
constexpr const char* Pub_Section = "MQTT_Publish";
constexpr const char* Sub_Section = "MQTT_Subscribe";
constexpr const char* File_Version = "1.002";

using Attribute = std::pair<const char*, int>; // name, fixed column

// In the order they are written.
constexpr std::array<Attribute, 13> Pub_Attributes{{
    {"Topic", Pub_Topic},
    {"Retained", Pub_Retained},
    {"QoS", Pub_QoS},
    {"DataType", Pub_DataType},
    {"Dimension", Pub_Dimension},
    {"Position", Pub_Position},
    {"IPAddress", Pub_IPAddress},
    {"InputTemplate", Pub_InputTemplate},
    {"Template", Pub_Template},
    {"OnChange", Pub_OnChange},
    {"OnTimer", Pub_OnTimer},
    {"Time", Pub_Time},
    {"Mnemonic", Pub_Mnemonic},
}};

constexpr std::array<Attribute, 12> Sub_Attributes{{
    {"Topic", Sub_Topic},
    {"Retained", Sub_Retained},
    {"QoS", Sub_QoS},
    {"DataType", Sub_DataType},
    {"Dimension", Sub_Dimension},
    {"Position", Sub_Position},
    {"IPAddress", Sub_IPAddress},
    {"Port", Sub_Port},
    {"EthType", Sub_EthType},
    {"InputTemplate", Sub_InputTemplate},
    {"Template", Sub_Template},
    {"Mnemonic", Sub_Mnemonic},
}};

// Fills rows 1, 2, ... from the section's elements; other nodes are skipped.
// Returns the number of rows filled.
template <std::size_t N>
int Read_Rows(pugi::xml_node section, Topic_Table& table, const std::array<Attribute, N>& attrs) {
    // Only element nodes take a row, so comments or text between rows are skipped. A section with
    // 1030 elements fills rows 1 to 1024 and returns 1024 when the 1025th is reached. A missing
    // section is pugixml's empty node, which has no children, so it gives 0. An absent attribute
    // gives pugixml's empty value, so its cell is blanked.
    int row = 0;
    for (pugi::xml_node node : section.children()) {
        if (node.type() != pugi::node_element)
            continue;
        if (++row > MQTT_Table_Rows)
            return MQTT_Table_Rows;
        for (const auto& [name, col] : attrs)
            table.Set_Text(row, col, node.attribute(name).value());
    }
    return row;
}

} // namespace

void Load_MQTT_Topics(const std::filesystem::path& path, TMQTT_Topics& topics) {
    // The file is loaded before the tables are cleared, so a parse error throws with the tables
    // untouched. A missing file does not parse and leaves both tables empty.
    const Xml_File file = Load_Xml_Or_Throw(path);
    topics.Pub.Clear();
    topics.Sub.Clear();
    if (!file.Parsed())
        return;
    // The first element, whatever its name: a declaration or comment in front
    // must not make the next save drop every row.
    const pugi::xml_node root = file.doc.document_element();

    // Swap and SwapWord are not in the file. Each row read gets "N" for them, while rows past the
    // count keep the blanks Clear left.
    const int pub_rows = Read_Rows(root.child(Pub_Section), topics.Pub, Pub_Attributes);
    for (int r = 1; r <= pub_rows; ++r) {
        topics.Pub.Set_Text(r, Pub_Swap, "N");
        topics.Pub.Set_Text(r, Pub_SwapWord, "N");
    }
    const int sub_rows = Read_Rows(root.child(Sub_Section), topics.Sub, Sub_Attributes);
    for (int r = 1; r <= sub_rows; ++r) {
        topics.Sub.Set_Text(r, Sub_Swap, "N");
        topics.Sub.Set_Text(r, Sub_SwapWord, "N");
    }
}

void Save_MQTT_Topics(const std::filesystem::path& path, const TMQTT_Topics& topics) {
    pugi::xml_document doc;
    pugi::xml_node root = Start_Xml_Document(doc, Root_Name, File_Version);
    pugi::xml_node pub = root.append_child(Pub_Section);
    // Used_Rows stops at the first blank Topic, so rows below a blank one are not written.
    const int rows = topics.Pub.Used_Rows();
    for (int r = 1; r <= rows; ++r) {
        pugi::xml_node row = pub.append_child("row");
        for (const auto& [name, col] : Pub_Attributes)
            row.append_attribute(name).set_value(topics.Pub.Text(r, col).c_str());
    }
    // The subscribe section is written without rows, so any subscribe rows that were loaded are
    // gone after a save.
    root.append_child(Sub_Section);
    Save_Xml(doc, path, Xml_Layout::Flat);
}

} // namespace vantorel
