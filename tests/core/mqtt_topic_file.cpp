/*
 * Tests the MQTT topic file round trip. Make_MQTT_Topics builds the publish and subscribe tables
 * from the UI texts, Save_MQTT_Topics writes the publish rows to XML, and Load_MQTT_Topics reads
 * both tables back. Each fixture test gets fresh tables and one file in its own temporary
 * directory, so tests share no state. The cases pin down the exact saved text and where saving
 * stops. They also cover the columns that loading fills without reading them from the file, the
 * 1024-row limit, and how missing, foreign-rooted and unparsable files are handled.
 */
#include "mqtt/mqtt_topic_file.h"

#include "english_texts.h"
#include "temp_dir.h"
#include "util/error.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::Read_All;
using test::Temp_Dir;

// Gives each test its own tables and an empty temporary directory; the XML file exists only once a
// test saves or writes it.
class Mqtt_File : public ::testing::Test {
protected:
    Mqtt_File() : topics(Make_MQTT_Topics(texts)) {}
    // Pub and Sub return the live tables inside topics, so edits made through them are what
    // Save_MQTT_Topics sees.
    Topic_Table& Pub() { return topics.Pub; }
    Topic_Table& Sub() { return topics.Sub; }

    // Must stay declared above topics: members are initialized in declaration order, and the
    // constructor passes texts to Make_MQTT_Topics.
    const UI_Texts_Table& texts = test::English_Texts();
    TMQTT_Topics topics;
    Temp_Dir dir;
    // Built from dir, so dir must be declared first; the name matches the one the tests pass to
    // dir.Write.
    std::filesystem::path file = dir / "MQTT_Set_Topic.xml";
};

// Row 1 sets every publish column, but the expected text holds only thirteen attributes. They are
// written in column order, with OnCMD, Channel, Swap and SwapWord left out.
TEST_F(Mqtt_File, Save_Writes_The_Attributes_In_Order_Untrimmed_And_An_Empty_Subscribe) {
    const std::vector<std::pair<int, std::string>> row{{Pub_Topic, " a/b "},
                                                       {Pub_Retained, "Y"},
                                                       {Pub_QoS, "1"},
                                                       {Pub_DataType, "Int"},
                                                       {Pub_Dimension, "2"},
                                                       {Pub_Position, "7"},
                                                       {Pub_IPAddress, "ip"},
                                                       {Pub_InputTemplate, "in"},
                                                       {Pub_Template, "$VALUE$"},
                                                       {Pub_OnChange, "N"},
                                                       {Pub_OnCMD, "Y"},
                                                       {Pub_OnTimer, "Y"},
                                                       {Pub_Time, "500"},
                                                       {Pub_Channel, "All"},
                                                       {Pub_Swap, "Y"},
                                                       {Pub_SwapWord, "Y"},
                                                       {Pub_Mnemonic, "T & <\"x\">"}};
    for (const auto& [col, text] : row)
        Pub().Set_Text(1, col, text);
    // Subscribe data is never written: the saved file always carries an empty MQTT_Subscribe
    // element.
    Sub().Set_Text(1, Sub_Topic, "dropped on save");

    Save_MQTT_Topics(file, topics);

    // The topic keeps its outer blanks. &, < and quotes are escaped while > is left as is, the
    // whole document sits on one line, and the version comment follows the root.
    EXPECT_EQ(Read_All(file),
              "<MQTT_Set_Topic>"
              "<MQTT_Publish>"
              "<row Topic=\" a/b \" Retained=\"Y\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
              "Position=\"7\" IPAddress=\"ip\" InputTemplate=\"in\" Template=\"$VALUE$\" "
              "OnChange=\"N\" OnTimer=\"Y\" Time=\"500\" Mnemonic=\"T &amp; &lt;&quot;x&quot;>\"/>"
              "</MQTT_Publish>"
              "<MQTT_Subscribe/>"
              "</MQTT_Set_Topic>"
              "<!--SW_VERSION = 1.002-->"); // no indentation
}

// A topic of only blanks and a tab counts as blank, so row 3 is not written even though row 2 is
// the only gap.
TEST_F(Mqtt_File, Save_Stops_At_The_First_Row_With_A_Blank_Topic) {
    Pub().Set_Text(1, Pub_Topic, "one");
    Pub().Set_Text(2, Pub_Topic, " \t ");
    Pub().Set_Text(3, Pub_Topic, "three");
    Save_MQTT_Topics(file, topics);

    // Reading into fresh tables shows what the file holds rather than what remains in topics.
    TMQTT_Topics back = Make_MQTT_Topics(texts);
    Load_MQTT_Topics(file, back);
    EXPECT_EQ(back.Pub.Text(1, Pub_Topic), "one");
    EXPECT_EQ(back.Pub.Text(2, Pub_Topic), "");
    EXPECT_EQ(back.Pub.Text(3, Pub_Topic), "");
}

// Attributes are read by name, so their order in the file does not matter (Retained comes last in
// row 1), and the XML comment between rows is skipped.
TEST_F(Mqtt_File, Load_Fills_Both_Tables_And_Sets_The_Unstored_Columns) {
    dir.Write("MQTT_Set_Topic.xml",
              "<MQTT_Set_Topic><MQTT_Publish>"
              "<row Topic=\"p1\" QoS=\"2\" DataType=\"Float\" Dimension=\"4\" Position=\"9\" "
              "IPAddress=\"1.2.3.4\" InputTemplate=\"i\" Template=\"t\" OnChange=\"Y\" "
              "OnTimer=\"Y\" Time=\"100\" Mnemonic=\"m\" Retained=\"N\"/>"
              "<!-- a comment is no row -->"
              "<row Topic=\"p2\"/>"
              "</MQTT_Publish><MQTT_Subscribe>"
              "<row Topic=\"s1\" Retained=\"Y\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
              "Position=\"3\" IPAddress=\"5.6.7.8\" Port=\"502\" EthType=\"UDP\" "
              "InputTemplate=\"si\" Template=\"st\" Mnemonic=\"sm\"/>"
              "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.002-->");
    // A stale row beyond the file's rows shows that Load clears the whole table before filling it.
    Pub().Set_Text(5, Pub_Topic, "stale");

    Load_MQTT_Topics(file, topics);

    // On every row read from the file, OnCMD and Channel come back empty and Swap and SwapWord as
    // "N", since the file does not store them.
    const std::vector<std::pair<int, std::string>> pub1{
        {Pub_Topic, "p1"},          {Pub_Retained, "N"},      {Pub_QoS, "2"},
        {Pub_DataType, "Float"},    {Pub_Dimension, "4"},     {Pub_Position, "9"},
        {Pub_IPAddress, "1.2.3.4"}, {Pub_InputTemplate, "i"}, {Pub_Template, "t"},
        {Pub_OnChange, "Y"},        {Pub_OnCMD, ""},          {Pub_OnTimer, "Y"},
        {Pub_Time, "100"},          {Pub_Channel, ""},        {Pub_Swap, "N"},
        {Pub_SwapWord, "N"},        {Pub_Mnemonic, "m"}};
    for (const auto& [col, text] : pub1)
        EXPECT_EQ(Pub().Text(1, col), text) << "publish column " << col;
    EXPECT_EQ(Pub().Text(2, Pub_Topic), "p2");
    EXPECT_EQ(Pub().Text(2, Pub_OnChange), ""); // missing attribute: empty
    EXPECT_EQ(Pub().Text(2, Pub_Swap), "N");
    EXPECT_EQ(Pub().Text(3, Pub_Swap), ""); // not from the file
    // Row 5's topic is cleared, but its column 0 still reads "5": the row number column survives
    // the reload.
    EXPECT_EQ(Pub().Text(5, Pub_Topic), "");
    EXPECT_EQ(Pub().Text(5, 0), "5");
    // Used_Rows counts the rows taken from the file, here 2.
    EXPECT_EQ(Pub().Used_Rows(), 2);

    // Subscribe rows also take Port and EthType from the file and, like publish rows, get "N" in
    // both swap columns.
    const std::vector<std::pair<int, std::string>> sub1{
        {Sub_Topic, "s1"},          {Sub_Retained, "Y"},  {Sub_QoS, "1"},
        {Sub_DataType, "Int"},      {Sub_Dimension, "2"}, {Sub_Position, "3"},
        {Sub_IPAddress, "5.6.7.8"}, {Sub_Port, "502"},    {Sub_EthType, "UDP"},
        {Sub_InputTemplate, "si"},  {Sub_Template, "st"}, {Sub_Swap, "N"},
        {Sub_SwapWord, "N"},        {Sub_Mnemonic, "sm"}};
    for (const auto& [col, text] : sub1)
        EXPECT_EQ(Sub().Text(1, col), text) << "subscribe column " << col;

    // Even with a subscribe row loaded, a save still writes the subscribe element empty.
    Save_MQTT_Topics(file, topics);
    EXPECT_NE(Read_All(file).find("<MQTT_Subscribe/>"), std::string::npos);
}

// A file of 1030 rows fills rows 1 to 1024; the other six are dropped without error.
TEST_F(Mqtt_File, Load_Keeps_Only_The_First_1024_Rows) {
    std::string xml = "<MQTT_Set_Topic><MQTT_Publish>";
    for (int r = 1; r <= 1030; ++r)
        xml += "<row Topic=\"t" + std::to_string(r) + "\"/>";
    xml += "</MQTT_Publish></MQTT_Set_Topic>";
    dir.Write("MQTT_Set_Topic.xml", xml);
    Load_MQTT_Topics(file, topics);
    EXPECT_EQ(Pub().Text(1024, Pub_Topic), "t1024");
    EXPECT_EQ(Pub().Used_Rows(), 1024);

    // A shorter file leaves nothing of the longer one, the last row included.
    dir.Write(
        "MQTT_Set_Topic.xml",
        "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"only\"/></MQTT_Publish></MQTT_Set_Topic>");
    Load_MQTT_Topics(file, topics);
    EXPECT_EQ(Pub().Text(1, Pub_Topic), "only");
    EXPECT_EQ(Pub().Text(1024, Pub_Topic), "");
    EXPECT_EQ(Pub().Used_Rows(), 1);
    // Row 1024 is still a usable row after the clear, and writing it does not touch row 1023.
    Pub().Set_Text(1024, Pub_Topic, "last");
    EXPECT_EQ(Pub().Text(1024, Pub_Topic), "last");
    EXPECT_EQ(Pub().Text(1023, Pub_Topic), "");
}

// With no file, the load still clears the tables to zero used rows and throws nothing.
TEST_F(Mqtt_File, Missing_File_Gives_Empty_Tables) {
    Pub().Set_Text(1, Pub_Topic, "old");
    Load_MQTT_Topics(file, topics);
    EXPECT_EQ(Pub().Used_Rows(), 0);
}

// Whatever comes before the first element, an XML declaration or a comment, that element is taken
// as root and its MQTT_Publish child is read whatever the root's name.
TEST_F(Mqtt_File, Root_Is_The_First_Element_Whatever_Its_Name) {
    for (const char* head : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<!--first-->"}) {
        dir.Write("MQTT_Set_Topic.xml", std::string(head) +
                                            "<Other><MQTT_Publish><row Topic=\"x\"/>"
                                            "</MQTT_Publish></Other>");
        Load_MQTT_Topics(file, topics);
        EXPECT_EQ(Pub().Used_Rows(), 1) << head;
    }
    // An empty root has no MQTT_Publish child and yields zero rows.
    dir.Write("MQTT_Set_Topic.xml", "<MQTT_Set_Topic/>");
    Load_MQTT_Topics(file, topics);
    EXPECT_EQ(Pub().Used_Rows(), 0);
}

// A parse failure throws File_Error with the file path in its message; the tables and the file
// stay as they were.
TEST_F(Mqtt_File, A_File_That_Does_Not_Parse_Is_Reported_And_Left_Alone) {
    const std::string broken = "<MQTT_Set_Topic><MQTT_Publish><row Topic=\"x\">";
    dir.Write("MQTT_Set_Topic.xml", broken);
    Pub().Set_Text(1, Pub_Topic, "kept");
    // FAIL inside the try catches a load that returns instead of throwing.
    try {
        Load_MQTT_Topics(file, topics);
        FAIL() << "no error";
    } catch (const File_Error& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_EQ(Pub().Text(1, Pub_Topic), "kept");
    EXPECT_EQ(Read_All(file), broken);
}

// The publish grid shows twelve columns in build order, row number first, and keeps hidden columns
// after them. Its 1025 rows are header row 0 plus one for each of the 1024 publish rows.
TEST(Mqtt_Tables, Grid_Shows_The_Build_Columns_In_Order_And_Keeps_Hidden_Ones_After) {
    TMQTT_Topics topics = Make_MQTT_Topics(test::English_Texts());
    const Grid_Table& pub = topics.Pub.Grid();
    std::vector<std::string> shown;
    for (int c = 0; c < pub.Col_Count(); ++c)
        shown.push_back(pub.Column(c).Header);
    EXPECT_EQ(shown, (std::vector<std::string>{"N", "Topic", "Retained", "QoS", "Data Type",
                                               "Dimension", "Position", "Template", "OnChange",
                                               "OnTimer", "Time(ms)", "Mnemonic"}));
    // This matches the six publish columns absent from the shown list: IPAddress, InputTemplate,
    // OnCMD, Channel, Swap and SwapWord.
    EXPECT_EQ(pub.Hidden_Count(), 6);
    EXPECT_EQ(pub.Row_Count(), 1025);
    // Grid_Col maps a column id to the grid's column index; Retained is edited with a check box
    // and Template offers $VALUE$ as its one item.
    EXPECT_EQ(pub.Column(topics.Pub.Grid_Col(Pub_Retained)).Editor, Cell_Editor::Check_Box);
    EXPECT_EQ(pub.Column(topics.Pub.Grid_Col(Pub_Template)).Items,
              std::vector<std::string>{"$VALUE$"});

    const Grid_Table& sub = topics.Sub.Grid();
    std::vector<std::string> sub_shown;
    for (int c = 0; c < sub.Col_Count(); ++c)
        sub_shown.push_back(sub.Column(c).Header);
    // The subscribe grid shows eight columns; unlike the publish grid, Retained is not among them.
    EXPECT_EQ(sub_shown, (std::vector<std::string>{"N", "Topic", "QoS", "Data Type", "Dimension",
                                                   "Position", "Template", "Mnemonic"}));
    EXPECT_EQ(sub.Column(topics.Sub.Grid_Col(Sub_Topic)).Hint, "Insert the MQTT Topic");
}

} // namespace
} // namespace vantorel
