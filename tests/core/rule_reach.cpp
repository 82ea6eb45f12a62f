// Every rule the user enabled reaches the image, or the check, the compiler
// and the access window's OK name it with the reason it does not.
#include "comm/pargen.h"
#include "english_texts.h"
#include "image/bank.h"
#include "image/left_out.h"
#include "nmea/access_table.h"
#include "nmea/simple_table.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

using test::English_Texts;
using test::Temp_Dir;

// Attributes that follow Enable and Serial_Channel, shared by the cases that append them; the
// hexadecimal-position and unknown-sentence cases spell out their own instead.
constexpr const char* Rest =
    R"(Sentence="MTW" DataField="Water temperature, Unit [character]" Index="" )"
    R"(PortOperation="None" SwapAll="N" Swap16="N" Position="5")";

// One access file of a single row and what each stage must make of it. With one row, every message
// names row 1 and the bank accepts either 1 rule or 0.
struct Reach_Case {
    const char* name;
    const char* pargen; // nullptr: no ParGen.xml
    std::string row_attributes;
    bool compiled;           // the rule is in the image as the file stands
    const char* reason;      // what the check and the compiler say; "" when none
    const char* window_says; // what the window's OK question says; "" when it asks nothing
};

// What Look_At gathers: accepted is the bank's rule count, compile_lines is the text of its
// left-out list, check_lines holds the check's warnings each ended by a newline, and
// window_question is what the window asks before OK writes.
struct Seen {
    int accepted;
    std::string compile_lines, check_lines, window_question;
};

// Each case gets its own temporary directory, so no file from an earlier case is read. Conf_Dir is
// set before Set_Files, and both files are written before any of the three readers runs.
Seen Look_At(const Reach_Case& c) {
    Temp_Dir dir;
    Workspace ws;
    ws.Conf_Dir = dir.path();
    Set_Files(ws);
    // A null pargen leaves no ParGen.xml at all, which the "no ParGen.xml" case needs; an empty
    // string would still write the root element.
    if (c.pargen)
        dir.Write("ParGen.xml", std::string("<Par_Gen>") + c.pargen + "</Par_Gen>");
    dir.Write("NMEA_0183_Set_Access.xml", "<NMEA_0183><NMEA_Listener><row " + c.row_attributes +
                                              "/></NMEA_Listener></NMEA_0183>");
    const Bank_Result bank = Compile_Bank(ws);
    // compile_lines is rendered from the compiler's own left-out list, with the same English texts
    // the check uses; the two empty strings are filled below.
    Seen seen{bank.accepted, Left_Out_Lines(English_Texts(), bank.left_out), {}, {}};
    for (const std::string& line : Check_Access_File(ws, English_Texts()).rule_warnings)
        seen.check_lines += line + "\n";
    Access_Table window;
    // The window loads the same two files the compiler read, and ParGen.xml is read again for the
    // question, so all three stages see one state.
    window.Load(ws.File_NMEA_Access, ws.File_ParGen);
    seen.window_question = window.Save_Question(English_Texts(), Read_ParGen(ws.File_ParGen));
    return seen;
}

TEST(RuleReach, EveryRuleLeftOutIsNamedByCheckCompileAndWindow) {
    // Kept as a named std::string because the cases store only its c_str(); it outlives the array,
    // so those pointers stay valid through the loop.
    const std::string rs232 = "<RS232_ENABLE>1</RS232_ENABLE>";
    // In "lower-case channel" and "hexadecimal position" the rule compiles yet the check warns:
    // the image takes 0x10 as 16, and the window would save "rs232" as an empty cell. In "channel
    // key off", RS485_2_ENABLE holding "yes" does not count as enabled.
    const Reach_Case cases[] = {
        {"reaches the device", rs232.c_str(),
         std::string(R"(Enable="Y" Serial_Channel="RS232" )") + Rest, true, "", ""},
        {"empty channel", rs232.c_str(), std::string(R"(Enable="Y" Serial_Channel="" )") + Rest,
         false, "row 1: no serial channel; the rule will not reach the device",
         "row 1: no serial channel"},
        {"lower-case enable", rs232.c_str(),
         std::string(R"(Enable="y" Serial_Channel="RS232" )") + Rest, false,
         "row 1: the Enable mark is \"y\", not \"Y\"; the rule will not reach the device", ""},
        {"no enable", rs232.c_str(), std::string(R"(Serial_Channel="RS232" )") + Rest, false,
         "row 1: the Enable mark is \"\", not \"Y\"; the rule will not reach the device", ""},
        {"channel key missing", "<RS232_ENABLE>1</RS232_ENABLE><RS485_1_ENABLE>1</RS485_1_ENABLE>",
         std::string(R"(Enable="Y" Serial_Channel="RS485 2" )") + Rest, false,
         "row 1: serial channel RS485 2 was never saved in Set Communication, which shows it "
         "ticked: the device gets this line off until you press OK there; the rule will not "
         "reach the device",
         "row 1: serial channel RS485 2 was never saved"},
        {"channel key off", "<RS232_ENABLE>1</RS232_ENABLE><RS485_2_ENABLE>yes</RS485_2_ENABLE>",
         std::string(R"(Enable="Y" Serial_Channel="RS485 2" )") + Rest, false,
         "row 1: serial channel RS485 2 is not enabled in Set Communication; the rule will not "
         "reach the device",
         "row 1: serial channel RS485 2 is not enabled"},
        {"no ParGen.xml", nullptr, std::string(R"(Enable="Y" Serial_Channel="RS232" )") + Rest,
         false,
         "row 1: Set Communication was never confirmed, so the device gets no serial channel; the "
         "rule will not reach the device",
         "row 1: Set Communication was never confirmed"},
        {"lower-case channel", rs232.c_str(),
         std::string(R"(Enable="Y" Serial_Channel="rs232" )") + Rest, true,
         "row 1: the access window shows \"rs232\" as an empty cell; saving the table there leaves "
         "the rule out of the image",
         "row 1: no serial channel"},
        {"hexadecimal position", rs232.c_str(),
         std::string(R"(Enable="Y" Serial_Channel="RS232" Sentence="MTW" )"
                     R"(DataField="Water temperature, Unit [character]" Index="" )"
                     R"(PortOperation="None" SwapAll="N" Swap16="N" Position="0x10")"),
         true, "row 1: position \"0x10\" is not a plain decimal number; the image takes 16",
         "These rules reach the device other than as written:\nrow 1: position \"0x10\""},
        {"unknown sentence", rs232.c_str(),
         R"(Enable="Y" Serial_Channel="RS232" Sentence="XYZ" DataField="x" Position="0")", false,
         "row 1: \"XYZ\" is not a supported sentence; the rule will not reach the device", ""},
    };
    // SCOPED_TRACE adds the case name to every failure in this iteration, since all cases share
    // one set of expectations.
    for (const Reach_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seen seen = Look_At(c);
        EXPECT_EQ(seen.accepted, c.compiled ? 1 : 0);
        // What the check says of the file, the compiler says too, unless the
        // file's rule is in the image and only the window would lose it.
        EXPECT_EQ(seen.check_lines, *c.reason ? std::string(c.reason) + "\n" : "");
        // For example, in "hexadecimal position" check_lines holds the 0x10 line while
        // compile_lines stays empty, because accepted is 1.
        EXPECT_EQ(seen.compile_lines, c.compiled ? "" : seen.check_lines);
        // window_says is matched as a part of the question, which can also carry a heading such as
        // the one in the hexadecimal case; an empty window_says requires that OK asks nothing at
        // all.
        if (*c.window_says) {
            EXPECT_NE(seen.window_question.find(c.window_says), std::string::npos)
                << seen.window_question;
            EXPECT_NE(seen.window_question.find("Write the file anyway?"), std::string::npos);
        } else {
            EXPECT_EQ(seen.window_question, "");
        }
        // A rule the check passes without a warning is in the image.
        if (seen.check_lines.empty()) {
            EXPECT_EQ(seen.accepted, 1);
        }
    }
}

// Insert Row left empty above rules, or a row cleared by hand: OK would write
// none of the rules below it, and says so.
TEST(RuleReach, RowsBelowAnEmptyRowAreNamedBeforeSaving) {
    Temp_Dir dir;
    dir.Write("ParGen.xml", "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
    Access_Table table;
    // none.xml is never written, so the table starts with no rules; ParGen.xml enables RS232 for
    // the rows filled next.
    table.Load(dir / "none.xml", dir / "ParGen.xml");
    // Rows 2, 3 and 5 each get a channel, an operation and a sentence, while rows 1 and 4 stay
    // empty.
    for (const int r : {2, 3, 5}) {
        table.Grid().Set_Text(r, Col_Serial_Channel, "RS232");
        table.Grid().Set_Text(r, Col_PortOperation, "None");
        table.Sentence_Picked(r, "MTW");
    }
    // The data check says nothing of the gaps; only Save_Question names the first empty row and
    // every filled row below it.
    EXPECT_EQ(table.Controllo_dati(English_Texts()), "");
    EXPECT_EQ(table.Save_Question(English_Texts(), Read_ParGen(dir / "ParGen.xml")),
              "Row 1 is empty, so the rules below it in rows 2, 3, 5 will not be saved.\n"
              "\nWrite the file anyway?");
    // Filling row 1 moves the first gap to row 4, so only row 5 is named, still under the plural
    // "rows".
    table.Grid().Set_Text(1, Col_Serial_Channel, "RS232");
    table.Grid().Set_Text(1, Col_PortOperation, "None");
    table.Sentence_Picked(1, "MTW");
    EXPECT_EQ(table.Save_Question(English_Texts(), Read_ParGen(dir / "ParGen.xml")),
              "Row 4 is empty, so the rules below it in rows 5 will not be saved.\n"
              "\nWrite the file anyway?");
}

// The simple window warns about a file over 100 rules and asks before OK
// writes fewer, as the access window does.
TEST(RuleReach, TheSimpleWindowAnnouncesAFileLongerThanItsTable) {
    Temp_Dir dir;
    std::string rows;
    // 150 identical rules, 50 more than the table's 100 rows, so both texts quote 150 and 100.
    for (int i = 0; i < 150; ++i)
        rows += R"(<row Enable="Y" Sentence="GGA" Serial_Channel="RS232"/>)";
    dir.Write("access.xml", "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>");
    Simple_Access_Table table;
    table.Load(dir / "access.xml", dir / "ParGen.xml");
    EXPECT_EQ(table.Over_Table_Warning(English_Texts()),
              "The file holds 150 rules, more than the 100 rows of this table. Only the first 100 "
              "are shown, and OK keeps only these.");
    EXPECT_EQ(table.Fewer_Rules_Question(English_Texts()),
              "The file held 150 rules and OK writes 100. Write the file and lose the others?");
    // Loading a file that does not exist drops the count from the earlier load, so both texts go
    // back to empty.
    table.Load(dir / "none.xml", dir / "ParGen.xml");
    EXPECT_EQ(table.Over_Table_Warning(English_Texts()), "");
    EXPECT_EQ(table.Fewer_Rules_Question(English_Texts()), "");
}

TEST(RuleReach, AnImageWithoutRulesIsNeverOfferedWithoutTheQuestion) {
    // With nothing accepted and nothing left out, the question is about the empty image.
    Bank_Result none;
    EXPECT_EQ(Send_Question(English_Texts(), none),
              "The image for the device holds no rule at all.\n\nSend the image to the device "
              "anyway?");
    Bank_Result some;
    some.accepted = 1;
    EXPECT_EQ(Send_Question(English_Texts(), some), "");
    // Each left-out entry carries its row and a reason kind, and Image_Full is worded with the
    // 128-rule limit. Even with one rule accepted, the list brings back the question.
    some.left_out = {{3, Left_Out::No_Channel, ""}, {130, Left_Out::Image_Full, ""}};
    EXPECT_EQ(Send_Question(English_Texts(), some),
              "These rules will not reach the device:\n"
              "row 3: no serial channel; the rule will not reach the device\n"
              "row 130: the image holds no more than 128 rules; the rule will not reach the "
              "device\n\nSend the image to the device anyway?");
}

} // namespace
} // namespace vantorel
