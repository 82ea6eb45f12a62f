#include "nmea/access_file.h"

#include "nmea/catalogue.h"
#include "util/ascii.h"

namespace vantorel {

pugi::xml_node Access_Listener_Node(const Xml_File& file) {
    return file.doc.document_element().child(Access_Listener);
}

std::string Attribute_Or(pugi::xml_node row, const char* name, std::string_view missing) {
    const pugi::xml_attribute attr = row.attribute(name);
    return attr ? std::string(attr.value()) : std::string(missing);
}

int Read_Channel_Mask(const std::filesystem::path& file_pargen) {
    static constexpr const char* Enable_Keys[] = {"RS232_ENABLE", "RS485_1_ENABLE",
                                                  "RS485_2_ENABLE"};
    int mask = Mask_All_Channels;
    const Xml_File file = Load_Xml_Or_Throw(file_pargen);
    for (int code = 0; code < 3; ++code) {
        const Xml_Text key = Child_Text(file.Root(), Enable_Keys[code]);
        if (key.found && key.text == "0")
            mask &= ~Channel_Mask_Bit(code);
    }
    return mask;
}

std::vector<std::string> Offered_Channels(int mask) {
    std::vector<std::string> names;
    for (int code = 0; code < static_cast<int>(Serial_Channel_Names.size()); ++code) {
        if (mask & Channel_Mask_Bit(code))
            names.emplace_back(Serial_Channel_Names[static_cast<std::size_t>(code)]);
    }
    return names;
}

std::string Get_Serial_Channel(std::string_view ser_cha) {
    const std::string upper = Upper_Case(Trim(ser_cha));
    if (upper == Serial_Channel_Names[Channel_RS485_1] || upper == Old_RS485_1_Name)
        return std::string(Serial_Channel_Names[Channel_RS485_1]);
    return std::string(ser_cha);
}

bool Check_Serial(std::string_view serial, int mask) {
    const int code = Channel_Code(serial);
    return code >= 0 && (mask & Channel_Mask_Bit(code)) != 0;
}

} // namespace vantorel
