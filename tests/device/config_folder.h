/*
 * Writes, for a test, a configuration folder as the device reads it. ParGen.xml enables RS232 and
 * holds the keys given. NMEA_0183_Set_Access.xml has one row per Access_Row. MQTT_Set_Topic.xml
 * has one publish row per Publish_Row and is written only when there are any. Each file ends with
 * a SW_VERSION comment after its root element. Key values, data fields, topics, templates and
 * mnemonics pass through Xml_Text.
 */
#pragma once

#include "temp_dir.h"

#include <string>
#include <utility>
#include <vector>

// A configuration folder as the configurator saves it, written by a test:
// ParGen.xml with the keys given, the access table and the topic table.
namespace vantorel::test {

// One listener row; position goes into the Position attribute as a number.
struct Access_Row {
    std::string sentence;
    std::string field;
    int position;
    std::string channel = "RS232";
};

// One publish row; retained and on_change become Y or N, and qos, dimension and position are
// written as numbers.
struct Publish_Row {
    std::string topic;
    std::string type;
    int dimension;
    int position;
    int qos = 0;
    bool retained = false;
    std::string templ = "";
    bool on_change = true;
    int timer_ms = 0; // OnTimer with this period when above 0
    std::string mnemonic = "";
};

// Escapes &, <, > and " as entities so a value can sit in element text or in a double-quoted
// attribute; for example a<b becomes a&lt;b.
inline std::string Xml_Text(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Writes the folder `name` below dir; its path.
inline std::string Write_Config(const Temp_Dir& dir, const std::string& name,
                                const std::vector<std::pair<std::string, std::string>>& keys,
                                const std::vector<Access_Row>& access,
                                const std::vector<Publish_Row>& topics) {
    // RS232_ENABLE comes before the given keys, so even an empty key list enables the RS232
    // channel.
    std::string pargen = "<Par_Gen>\n<RS232_ENABLE>1</RS232_ENABLE>\n";
    for (const auto& [key, value] : keys)
        pargen += "<" + key + ">" + Xml_Text(value) + "</" + key + ">\n";
    // The version comment follows the closing root tag.
    dir.Write(name + "/ParGen.xml", pargen + "</Par_Gen>\n<!--SW_VERSION = 1.117-->\n");
    std::string rows;
    // Every row is enabled, with an empty Index, no port operation and no swaps.
    for (const Access_Row& r : access)
        rows += "<row Enable=\"Y\" Serial_Channel=\"" + r.channel + "\" Sentence=\"" + r.sentence +
                "\" DataField=\"" + Xml_Text(r.field) +
                "\" Index=\"\" PortOperation=\"None\" SwapAll=\"N\" Swap16=\"N\" Position=\"" +
                std::to_string(r.position) + "\" />\n";
    dir.Write(name + "/NMEA_0183_Set_Access.xml",
              "<NMEA_0183><NMEA_Listener>\n" + rows +
                  "</NMEA_Listener></NMEA_0183>\n<!--SW_VERSION = 1.117-->\n");
    // Without topics, the topic file is not written at all, rather than written empty.
    if (!topics.empty()) {
        std::string pub;
        for (const Publish_Row& t : topics)
            pub += "<row Topic=\"" + Xml_Text(t.topic) + "\" Retained=\"" +
                   (t.retained ? "Y" : "N") + "\" QoS=\"" + std::to_string(t.qos) +
                   "\" DataType=\"" + t.type + "\" Dimension=\"" + std::to_string(t.dimension) +
                   "\" Position=\"" + std::to_string(t.position) +
                   "\" IPAddress=\"\" InputTemplate=\"\" Template=\"" + Xml_Text(t.templ) +
                   "\" OnChange=\"" + (t.on_change ? "Y" : "N") + "\" OnTimer=\"" +
                   (t.timer_ms > 0 ? "Y" : "N") + "\" Time=\"" +
                   (t.timer_ms > 0 ? std::to_string(t.timer_ms) : "") + "\" Mnemonic=\"" +
                   Xml_Text(t.mnemonic) + "\"/>\n";
        dir.Write(name + "/MQTT_Set_Topic.xml",
                  "<MQTT_Set_Topic><MQTT_Publish>\n" + pub +
                      "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>\n"
                      "<!--SW_VERSION = 1.002-->\n");
    }
    // The folder path, ready to pass to --config.
    return (dir / name).string();
}

} // namespace vantorel::test
