/*
 * Builds the XML parameter document that the external updater reads, and writes it into the
 * program folder. Updater_Param_Document writes the device address and boot ports at the root. It
 * then adds one Operation element for each part to send: the firmware image, the configuration
 * image, or both in that order. Ports_Of decides the ports once, so the root and every operation
 * carry the same pair.
 */
#include "image/updater_param.h"

#include "app/build_constants.h"
#include "image/memory_map.h"
#include "util/file_io.h"
#include "util/xml.h"

namespace vantorel {

namespace {

// The ports an operation tries: the one given, else the device's two.
struct Ports {
    std::string first;
    std::string second;
};

Ports Ports_Of(const Updater_Choices& choices) {
    // A chosen port fills only the first slot and leaves the second empty. Otherwise both device
    // boot ports are used, with Boot_Port first.
    if (choices.Port != 0)
        return {std::to_string(choices.Port), ""};
    return {std::to_string(bank::Boot_Port), std::to_string(bank::Boot_Port_Sec)};
}

// What tells the firmware operation from the configuration one.
struct Operation_Values {
    std::string File_Name;
    std::uint32_t Start_Address;
    std::uint8_t Bank_Type;
    const char* Write_CSS;
    const char* Address_CSS;
    bool Go_To_App_After;
};

void Add(pugi::xml_node parent, const char* name, std::string_view text) {
    // pugixml copies the text when it is set, so the temporary string may end at once.
    parent.append_child(name).text().set(std::string(text).c_str());
}

void Add_Operation(pugi::xml_node operations, const Operation_Values& op, const Ports& ports,
                   bool read_back) {
    // Every Operation gets the same child elements in the same order. Only the Operation_Values,
    // the ports and the read-back flag differ between them.
    pugi::xml_node node = operations.append_child("Operation");
    Add(node, "Ope_Protection_Enabled", "");
    Add(node, "Ope_GoToBoot_Before", "0");
    Add(node, "Ope_GoToApp_Before", "0");
    Add(node, "Ope_IP_Address", "");
    Add(node, "Ope_Port", ports.first);
    Add(node, "Ope_Port_Sec", ports.second);
    Add(node, "Ope_Erase_Memory", "0");
    Add(node, "Ope_FileName", op.File_Name);
    Add(node, "Ope_Start_Address", bank::Address_Text(op.Start_Address));
    Add(node, "Ope_Memory_Type", "0");
    Add(node, "Ope_Bank_Type", std::to_string(op.Bank_Type));
    Add(node, "Ope_Read_Back", read_back ? "1" : "0");
    Add(node, "Ope_Write_CSS", op.Write_CSS);
    Add(node, "Ope_Address_CSS", op.Address_CSS);
    Add(node, "Ope_Command_CSS", build::Boot_Command_CSS);
    Add(node, "Ope_GoToApp_After", op.Go_To_App_After ? "1" : "0");
}

} // namespace

std::filesystem::path Updater_Program(const std::filesystem::path& exe_dir) {
#ifdef _WIN32
    return exe_dir / "Ethernet_Update.exe";
#else
    return exe_dir / "Ethernet_Update";
#endif
}

std::filesystem::path Firmware_Of(const Updater_Params& params, const Updater_Choices& choices) {
    // An empty Firmware_File selects the default image inside Master_Dir.
    return choices.Firmware_File.empty() ? params.Master_Dir / build::Firmware_Image
                                         : choices.Firmware_File;
}

std::string Updater_Param_Document(const Updater_Params& params, const Updater_Choices& choices) {
    const Ports ports = Ports_Of(choices);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Ethernet_Update");
    Add(root, "Version", "1000");
    Add(root, "Title", build::Updater_Title);
    Add(root, "IP_Address_Dev", params.IP_Address_Dev);
    Add(root, "Application_Port", std::to_string(bank::Application_Port));
    Add(root, "Boot_Port", ports.first);
    Add(root, "Boot_Port_Sec", ports.second);
    Add(root, "Address_Protection", "0x78000");
    Add(root.append_child("Protections"), "Protection", build::Boot_Protection);
    pugi::xml_node operations = root.append_child("Operations");

    // Both flags are true for Firmware_And_Configuration, and each of the other options clears one
    // of them.
    const bool firmware = params.Option != Update_Option::Configuration;
    const bool configuration = params.Option != Update_Option::Firmware;
    // When configuration follows the firmware, this operation does not ask the updater to go to
    // the application afterwards. The configuration operation always asks it to.
    if (firmware)
        Add_Operation(operations,
                      {Firmware_Of(params, choices).string(), bank::Firmware_Address,
                       bank::Firmware_Bank_Type, "1", "0x78100", !configuration},
                      ports, params.Read_Back);
    if (configuration)
        Add_Operation(operations,
                      {(params.Conf_Dir / bank::Image_Path).string(), bank::Configuration_Address,
                       bank::Configuration_Bank_Type, "0", "0x50100", true},
                      ports, params.Read_Back);
    return Xml_To_String(doc);
}

void Compile_XML_Parameter(const std::filesystem::path& program_folder,
                           const Updater_Params& params, const Updater_Choices& choices) {
    // The whole document is built in memory before Write_File_Atomic replaces Ethernet_Update.xml
    // in program_folder.
    Write_File_Atomic(program_folder / Updater_Param_File, Updater_Param_Document(params, choices));
}

} // namespace vantorel
