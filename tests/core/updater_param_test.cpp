/*
 * Exercises the writing of Ethernet_Update.xml, the parameter file for an Ethernet update.
 * Compile_XML_Parameter writes it into a folder from an address, an Update_Option, a read-back
 * flag and master and configuration folders. Updater_Param_Document returns the same text, and
 * Updater_Choices can swap in another firmware file and a single port. The tests parse the result
 * and compare child elements as "name=text" strings, so whole rows compare at once.
 */
#include "image/updater_param.h"
#include "temp_dir.h"
#include "util/xml.h"

#include <gtest/gtest.h>
#include <regex>

namespace vantorel {
namespace {

using Texts = std::vector<std::string>;

// "name=text" for every child element, in order.
Texts Children(pugi::xml_node node) {
    Texts out;
    // child_value gives "" for an element with no text, so an empty element reads as, say,
    // "Ope_IP_Address=".
    for (pugi::xml_node child : node.children())
        out.push_back(std::string(child.name()) + "=" + child.child_value());
    return out;
}

struct Option_Case {
    const char* name;
    Update_Option option;
    bool read_back;
    // Per operation: file, start address, bank type, write CSS, address CSS, go to app after.
    std::vector<Texts> operations;
};

class Updater_Param_Options : public ::testing::TestWithParam<Option_Case> {
protected:
    test::Temp_Dir home;
};

TEST_P(Updater_Param_Options, WritesTheOperationsOfTheOption) {
    const Option_Case& t = GetParam();
    const auto master = home / "MASTER";
    const auto conf = home / "PROJECTS" / "Ship 1";
    Compile_XML_Parameter(home.path(), {"10.0.0.7", t.option, t.read_back, master, conf});

    const Xml_File file = Load_Xml(home / "Ethernet_Update.xml");
    ASSERT_TRUE(file.Parsed()) << file.error;
    // The root comes first and nothing follows it: no declaration, no version comment.
    const pugi::xml_node root = file.Root();
    EXPECT_STREQ(root.name(), "Ethernet_Update");
    // No sibling after the root means no version comment or other node follows it.
    EXPECT_FALSE(root.next_sibling());

    Texts head = Children(root);
    // Nine children: the seven fixed values compared below, then Protections and Operations, which
    // are found by name.
    ASSERT_EQ(head.size(), 9u);
    EXPECT_EQ(Texts(head.begin(), head.begin() + 7),
              (Texts{"Version=1000", "Title=Tarvex - SW40352 Ethernet Update",
                     "IP_Address_Dev=10.0.0.7", "Application_Port=10000", "Boot_Port=2008",
                     "Boot_Port_Sec=2007", "Address_Protection=0x78000"}));
    const Texts protections = Children(root.child("Protections"));
    ASSERT_EQ(protections.size(), 1u);
    // Only the form of the protection value is checked: "0x" and three upper-case hex digits.
    EXPECT_TRUE(std::regex_match(protections[0], std::regex("Protection=0x[0-9A-F]{3}")));

    const std::string read_back = t.read_back ? "1" : "0";
    std::vector<Texts> operations;
    for (pugi::xml_node op : root.child("Operations").children()) {
        EXPECT_STREQ(op.name(), "Operation");
        const Texts values = Children(op);
        // Each operation has 16 values. The ones that never vary are checked here, and the six
        // that depend on the option are collected in the order of Option_Case::operations.
        ASSERT_EQ(values.size(), 16u);
        EXPECT_TRUE(std::regex_match(values[14], std::regex("Ope_Command_CSS=0x[0-9A-F]{2}")));
        EXPECT_EQ(
            Texts(values.begin(), values.begin() + 7),
            (Texts{"Ope_Protection_Enabled=", "Ope_GoToBoot_Before=0", "Ope_GoToApp_Before=0",
                   "Ope_IP_Address=", "Ope_Port=2008", "Ope_Port_Sec=2007", "Ope_Erase_Memory=0"}));
        EXPECT_EQ(values[9], "Ope_Memory_Type=0");
        EXPECT_EQ(values[11], "Ope_Read_Back=" + read_back);
        operations.push_back(
            {values[7], values[8], values[10], values[12], values[13], values[15]});
    }

    std::vector<Texts> expected = t.operations;
    for (Texts& op : expected)
        op[0] = "Ope_FileName=" + ((op[0] == "firmware") ? (master / "Sim40352.sim").string()
                                                         : (conf / "bin" / "bank.bin").string());
    EXPECT_EQ(operations, expected);
}

// go_to_app is "1" only when firmware is the single operation. With a configuration after it, the
// firmware gets "0" and the configuration gets "1".
Texts Firmware(const char* go_to_app) {
    return {"firmware",
            "Ope_Start_Address=0x8000",
            "Ope_Bank_Type=1",
            "Ope_Write_CSS=1",
            "Ope_Address_CSS=0x78100",
            std::string("Ope_GoToApp_After=") + go_to_app};
}
const Texts Configuration{"configuration",   "Ope_Start_Address=0x68000", "Ope_Bank_Type=2",
                          "Ope_Write_CSS=0", "Ope_Address_CSS=0x50100",   "Ope_GoToApp_After=1"};

INSTANTIATE_TEST_SUITE_P(
    , Updater_Param_Options,
    ::testing::Values(Option_Case{"FirmwareAndConfiguration",
                                  Update_Option::Firmware_And_Configuration,
                                  true,
                                  {Firmware("0"), Configuration}},
                      Option_Case{"Firmware", Update_Option::Firmware, true, {Firmware("1")}},
                      Option_Case{
                          "Configuration", Update_Option::Configuration, false, {Configuration}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Updater_Param, ReplacesThePreviousFile) {
    test::Temp_Dir home;
    home.Write("Ethernet_Update.xml", "<old/>");
    // The relative folders "M" and "C" are used as given.
    Compile_XML_Parameter(home.path(), {"1.2.3.4", Update_Option::Firmware, false, "M", "C"});
    const std::string text = test::Read_All(home / "Ethernet_Update.xml");
    EXPECT_EQ(text.find("<old"), std::string::npos);
    // The old file is replaced whole by exactly the text that Updater_Param_Document returns for
    // the same parameters.
    EXPECT_EQ(text, Updater_Param_Document({"1.2.3.4", Update_Option::Firmware, false, "M", "C"}));
}

// vantorel-cli update: a firmware image from anywhere and the one port an
// emulator or a forwarded link listens on, for both operations.
TEST(Updater_Param, OnePortAndAnotherFirmware) {
    const Updater_Params params{"127.0.0.1", Update_Option::Firmware_And_Configuration, true, "M",
                                "C"};
    Updater_Choices choices;
    choices.Firmware_File = "/srv/images/new firmware.sim";
    choices.Port = 1502;
    // Firmware_Of returns the chosen file when one is set. With empty choices it returns
    // master/Sim40352.sim.
    EXPECT_EQ(Firmware_Of(params, choices), "/srv/images/new firmware.sim");
    const Xml_File file = Parse_Xml(Updater_Param_Document(params, choices));
    ASSERT_TRUE(file.Parsed()) << file.error;
    const pugi::xml_node root = file.Root();
    EXPECT_STREQ(root.child_value("Boot_Port"), "1502");
    // With one chosen port, Boot_Port takes it and Boot_Port_Sec is left empty.
    EXPECT_STREQ(root.child_value("Boot_Port_Sec"), "");
    Texts files;
    for (pugi::xml_node op : root.child("Operations").children()) {
        EXPECT_STREQ(op.child_value("Ope_Port"), "1502");
        EXPECT_STREQ(op.child_value("Ope_Port_Sec"), ""); // no second port to fall back to
        files.push_back(op.child_value("Ope_FileName"));
    }
    // Only the firmware operation follows the chosen file. The configuration still uses
    // C/bin/bank.bin.
    EXPECT_EQ(files, (Texts{"/srv/images/new firmware.sim", "C/bin/bank.bin"}));
    EXPECT_EQ(Firmware_Of(params, {}), std::filesystem::path("M") / "Sim40352.sim");
}

} // namespace
} // namespace vantorel
