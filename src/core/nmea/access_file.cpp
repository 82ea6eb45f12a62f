/*
 * Reads and writes the NMEA access file and answers channel questions for the access windows. Rows
 * pass in and out of Access_Rule through tables of attribute names and member pointers: the full
 * one, or the shorter 1.007 one for writing. Those lists alone decide which attributes are read
 * and written. The channel helpers test names against a bit mask taken from the communication
 * settings, one bit per channel code.
 */
#include "nmea/access_file.h"

#include "comm/pargen.h"
#include "nmea/catalogue.h"
#include "util/ascii.h"

#include <iterator>

namespace vantorel {

std::string Text_Or(const std::optional<std::string>& text, std::string_view missing) {
    return text ? *text : std::string(missing);
}

std::vector<Access_Rule> Read_Access_Rules(const Xml_File& file) {
    std::vector<Access_Rule> rules;
    const auto take = [](pugi::xml_node row, const char* name, pugi::xml_attribute& hint) {
        // The attributes are looked up in the order the access window writes
        // them, so that each lookup starts where the previous one ended.
        const pugi::xml_attribute attr = row.attribute(name, hint);
        return attr ? std::optional<std::string>(attr.value()) : std::nullopt;
    };
    const pugi::xml_node listener = file.doc.document_element().child(Access_Listener);
    // Rows are counted first so the vector is allocated once. A missing listener is pugixml's
    // empty node and yields no rows.
    rules.reserve(static_cast<std::size_t>(
        std::distance(listener.children(Access_Row).begin(), listener.children(Access_Row).end())));
    for (pugi::xml_node row : listener.children(Access_Row)) {
        // The hint restarts for each row, so each row's lookups begin at its first attribute. A
        // missing attribute becomes nullopt, not an empty text.
        pugi::xml_attribute hint;
        Access_Rule& r = rules.emplace_back();
        for (const Access_Attribute& a : Access_Attributes)
            r.*a.member = take(row, a.name, hint);
    }
    return rules;
}

std::vector<Access_Rule> Read_Access_File(const std::filesystem::path& file_access) {
    return Read_Access_Rules(Load_Xml_Or_Throw(file_access));
}

void Build_Access_Document(pugi::xml_document& doc, const std::vector<Access_Rule>& rules,
                           bool old_version) {
    pugi::xml_node listener =
        Start_Xml_Document(doc, Access_Root, old_version ? Access_Version_Old : Access_Version)
            .append_child(Access_Listener);
    // Generic so it takes either the 10- or the 5-attribute array. A member that is nullopt is
    // written as an empty attribute, so every row carries every attribute of the chosen version.
    const auto write = [&listener](const auto& attributes, const Access_Rule& rule) {
        pugi::xml_node row = listener.append_child(Access_Row);
        for (const Access_Attribute& a : attributes)
            row.append_attribute(a.name) = (rule.*a.member).value_or("").c_str();
    };
    for (const Access_Rule& rule : rules) {
        if (old_version)
            write(Access_Attributes_Old, rule);
        else
            write(Access_Attributes, rule);
    }
}

void Save_Access_File(const std::filesystem::path& file_access,
                      const std::vector<Access_Rule>& rules, bool old_version) {
    pugi::xml_document doc;
    // The whole document is built before Save_Xml touches the file.
    Build_Access_Document(doc, rules, old_version);
    Save_Xml(doc, file_access);
}

int Read_Channel_Mask(const std::filesystem::path& file_pargen) {
    return Window_Channel_Mask(Read_ParGen(file_pargen));
}

std::vector<std::string> Offered_Channels(int mask) {
    std::vector<std::string> names;
    // Names follow channel-code order and are offered only for codes whose Channel_Mask_Bit is set
    // in the mask.
    for (int code = 0; code < static_cast<int>(Serial_Channel_Names.size()); ++code) {
        if (mask & Channel_Mask_Bit(code))
            names.emplace_back(Serial_Channel_Names[static_cast<std::size_t>(code)]);
    }
    return names;
}

std::string Over_Table_Warning(const UI_Texts_Table& texts, int file_rules) {
    return file_rules > Access_Row_Count ? Format_Numbers(texts[1047], {file_rules})
                                         : std::string();
}

std::string Fewer_Rules_Question(const UI_Texts_Table& texts, int file_rules, int saved_rules) {
    return file_rules > Access_Row_Count ? Format_Numbers(texts[1048], {file_rules, saved_rules})
                                         : std::string();
}

std::string Get_Serial_Channel(std::string_view ser_cha) {
    // The comparison uses the trimmed, upper-cased text, so it matches only when both names are
    // upper-case. Any other text is returned as given, blanks included.
    const std::string upper = Upper_Case(Trim(ser_cha));
    if (upper == Serial_Channel_Names[Channel_RS485_1] || upper == Old_RS485_1_Name)
        return std::string(Serial_Channel_Names[Channel_RS485_1]);
    return std::string(ser_cha);
}

bool Check_Serial(std::string_view serial, int mask) {
    // An unknown name has a negative code and is refused whatever the mask.
    const int code = Channel_Code(serial);
    return code >= 0 && (mask & Channel_Mask_Bit(code)) != 0;
}

} // namespace vantorel
