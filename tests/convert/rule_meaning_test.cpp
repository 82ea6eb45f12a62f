// One reading of every rule: hand-written rows and random configurations run
// through the typed rule, and the window, check, compile, the image bytes, the
// register map, the rules CSV and diff all agree with it.
#include "app/config_diff.h"
#include "comm/pargen.h"
#include "convert/plc_map.h"
#include "english_texts.h"
#include "image/bank.h"
#include "image/left_out.h"
#include "image/rule_meaning.h"
#include "nmea/access_table.h"
#include "nmea/rules_csv.h"
#include "temp_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace vantorel {
namespace {

namespace fs = std::filesystem;
using test::English_Texts;

using Attributes = std::map<std::string, std::string>;

// GGA (7), "Latitude, Minutes [floating point]" (field 6, four bytes), on RS232.
Attributes Base_Row() {
    // The base row that every case starts from. Its Index is empty and its Position is "0", so a
    // case's expected slot differs from the plain GGA slot only in the bytes that the case's own
    // change touches.
    return {{"Enable", "Y"},
            {"Serial_Channel", "RS232"},
            {"Sentence", "GGA"},
            {"Index", ""},
            {"DataField", "Latitude, Minutes [floating point]"},
            {"PortOperation", "None"},
            {"SwapAll", "N"},
            {"Swap16", "N"},
            {"Position", "0"},
            {"Mnemonic", "m"}};
}

// A missing attribute is written as "-" in a case.
std::string Row_Xml(const Attributes& a) {
    // Builds the attributes in the order of Access_Attributes, not in the map's order. Names in
    // the map that are not in Access_Attributes are dropped without notice.
    std::string xml = "<row";
    for (const Access_Attribute& at : Access_Attributes) {
        const auto it = a.find(at.name);
        // Skipping "-" instead of writing an empty value lets a case tell an absent attribute (as
        // in "no position") apart from an empty one (as in the plain Enable "" of "no enable").
        if (it == a.end() || it->second == "-")
            continue;
        std::string value;
        // Only the double quote and the ampersand are escaped, so that values such as say "hi"
        // still fit inside the double-quoted attribute; every other character is written as it
        // stands.
        for (const char c : it->second)
            value += c == '"'   ? std::string("&quot;")
                     : c == '&' ? std::string("&amp;")
                                : std::string(1, c);
        xml += " " + std::string(at.name) + "=\"" + value + "\"";
    }
    return xml + "/>";
}

// A workspace rooted in its own temporary directory, which owns the files for as long as the
// Config lives. Each case and each side of a diff gets a separate one, so no files carry over
// between them.
struct Config {
    test::Temp_Dir dir;
    Workspace ws;
    explicit Config(const std::string& name = "") {
        // An empty name uses the temporary directory itself; any other name makes a subdirectory
        // below it. Set_Files runs only once Conf_Dir is set and the directory exists.
        ws.Conf_Dir = name.empty() ? dir.path() : dir / name;
        fs::create_directories(ws.Conf_Dir);
        Set_Files(ws);
    }
    // A null pargen writes no ParGen file at all, which is how the "no ParGen.xml" case gets none
    // in a fresh Config. The access file is always rewritten whole, and an empty rows vector gives
    // a listener with no rows.
    void Write(const char* pargen, const std::vector<std::string>& rows) const {
        if (pargen != nullptr)
            Write_File(ws.File_ParGen, std::string("<Par_Gen>") + pargen + "</Par_Gen>");
        std::string xml = "<NMEA_0183><NMEA_Listener>";
        for (const std::string& row : rows)
            xml += row;
        Write_File(ws.File_NMEA_Access, xml + "</NMEA_Listener></NMEA_0183>");
    }
    static void Write_File(const fs::path& file, const std::string& text) {
        // Binary mode keeps the text byte for byte. The temporary stream is closed at the end of
        // the statement, so the file is complete before any reader opens it.
        std::ofstream(file, std::ios::binary) << text;
    }
    // Reads both files back from disk and then interprets them, so the meanings reflect exactly
    // what Write put there.
    std::vector<Rule_Meaning> Meanings() const {
        return Interpret_Rules(Read_ParGen(ws.File_ParGen), Read_Access_File(ws.File_NMEA_Access));
    }
};

// Every line gets its own trailing newline, including the last. One warning "w" becomes "w\n" and
// no warnings become "", which is the shape that the check comparison expects.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// What the access window shows of a row, from its grid.
Window_View Shown(const Access_Table& t, int r) {
    // The members are listed in Window_View's member order because the struct is filled by
    // aggregate initialization. The tests address the grid from row 1 upward.
    const Grid_Table& g = t.Grid();
    return {g.Checked(r, Col_Enable),  g.Text(r, Col_Serial_Channel), g.Text(r, Col_Sentence),
            g.Text(r, Col_Index),      g.Text(r, Col_DataField),      g.Text(r, Col_PortOperation),
            g.Checked(r, Col_SwapAll), g.Checked(r, Col_Swap16),      g.Text(r, Col_Position),
            g.Text(r, Col_Mnemonic)};
}

// Rs232 turns on only the RS232 line. All_Lines turns on all three, which is what lets the "old
// RS485 1 name" case put channel byte 1 into the image.
const char* const Rs232 = "<RS232_ENABLE>1</RS232_ENABLE>";
const char* const All_Lines = "<RS232_ENABLE>1</RS232_ENABLE><RS485_1_ENABLE>1</RS485_1_ENABLE>"
                              "<RS485_2_ENABLE>1</RS485_2_ENABLE>";

struct Row_Case {
    const char* what;
    const char* pargen; // nullptr: no ParGen.xml
    Attributes change;  // over the base row
    // The slot as the image holds it, byte for byte; empty: not in the image.
    std::vector<int> slot;
    // What check says of the row ("" when nothing) and whether compile, the
    // register map and the send question say it too (not for the window alone).
    std::string says;
    bool image_says;
    // The same rule written plainly: whether diff finds them equal.
    Attributes plain;
    bool same_as_plain;
};

TEST(Rule_Meaning, EveryReaderAgreesWithTheTypedRuleAndTheImageBytes) {
    // The expected twelve-byte slot of the base row: byte 0 is 7 and byte 5 is 6. The with lambda
    // copies it and overwrites single bytes. For example, position 2500 is 0x09C4, so byte 2
    // becomes 0xC4 and byte 3 becomes 0x09; position -1 becomes 65535, which is 0xFF and 0xFF.
    const std::vector<int> gga = {7, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0};
    const auto with = [&gga](std::initializer_list<std::pair<int, int>> bytes) {
        std::vector<int> slot = gga;
        for (const auto& [at, value] : bytes)
            slot[static_cast<std::size_t>(at)] = value;
        return slot;
    };
    // An empty slot means the rule is left out of the image, and an empty says means check stays
    // silent. The other bytes, as the cases show them: byte 4 is the channel, byte 6 the post
    // operation, byte 7 the swap flags (1 for SwapAll, 2 for Swap16) and byte 8 the index. Index
    // 300 is stored as 300 - 256 = 44.
    const Row_Case cases[] = {
        {"as written", Rs232, {}, gga, "", false, {}, true},
        {"position 65536 wraps to 0",
         Rs232,
         {{"Position", "65536"}},
         gga,
         "row 1: position \"65536\" is outside 0 to 1999; the image takes 0",
         true,
         {{"Position", "0"}},
         false},
        {"position abc",
         Rs232,
         {{"Position", "abc"}},
         gga,
         "row 1: position \"abc\" is not a number; the image takes 0",
         true,
         {{"Position", "0"}},
         false},
        {"no position",
         Rs232,
         {{"Position", "-"}},
         gga,
         "row 1: position \"\" is not a number; the image takes 0",
         true,
         {{"Position", "0"}},
         false},
        {"position 2500: stored, never filled",
         Rs232,
         {{"Position", "2500"}},
         with({{2, 0xC4}, {3, 0x09}}),
         "row 1: position \"2500\" is outside 0 to 1999; the image takes 2500",
         true,
         {},
         true},
        {"position -1",
         Rs232,
         {{"Position", "-1"}},
         with({{2, 0xFF}, {3, 0xFF}}),
         "row 1: position \"-1\" is outside 0 to 1999; the image takes 65535",
         true,
         {},
         true},
        {"position 0x10",
         Rs232,
         {{"Position", "0x10"}},
         with({{2, 16}}),
         "row 1: position \"0x10\" is not a plain decimal number; the image takes 16",
         true,
         {{"Position", "16"}},
         false},
        {"position with blanks",
         Rs232,
         {{"Position", " 12 "}},
         with({{2, 12}}),
         "row 1: position \" 12 \" is not a plain decimal number; the image takes 12",
         true,
         {{"Position", "12"}},
         false},
        {"a float cut at byte 1999",
         Rs232,
         {{"Position", "1998"}},
         with({{2, 0xCE}, {3, 0x07}}),
         "row 1: the value at byte 1998 is cut at byte 1999: the device fills 2 of its 4 bytes",
         true,
         {},
         true},
        {"post operation x 7",
         Rs232,
         {{"PortOperation", "x 7"}},
         gga,
         "row 1: post operation \"x 7\" is not in the list; the image takes \"None\"",
         true,
         {{"PortOperation", "None"}},
         false},
        {"post operation with blanks",
         Rs232,
         {{"PortOperation", " x 10"}},
         with({{6, 5}}),
         "row 1: post operation \" x 10\" is read as \"x 10\", and the access window shows an "
         "empty cell",
         true,
         {{"PortOperation", "x 10"}},
         false},
        {"no post operation is None",
         Rs232,
         {{"PortOperation", "-"}},
         gga,
         "",
         false,
         {{"PortOperation", "None"}},
         true},
        {"swap mark y",
         Rs232,
         {{"SwapAll", "y"}},
         with({{7, 1}}),
         "row 1: the SwapAll mark \"y\" is read as \"Y\"",
         true,
         {{"SwapAll", "Y"}},
         true},
        {"swap mark padded",
         Rs232,
         {{"Swap16", " Y"}},
         with({{7, 2}}),
         "row 1: the Swap16 mark \" Y\" is read as \"Y\"",
         true,
         {{"Swap16", "Y"}},
         true},
        {"swap mark YES",
         Rs232,
         {{"SwapAll", "YES"}},
         gga,
         "row 1: the SwapAll mark \"YES\" is read as \"N\"",
         true,
         {{"SwapAll", "N"}},
         true},
        {"enable y",
         Rs232,
         {{"Enable", "y"}},
         {},
         "row 1: the Enable mark is \"y\", not \"Y\"; the rule will not reach the device",
         true,
         {{"Enable", "Y"}},
         false},
        {"no enable",
         Rs232,
         {{"Enable", "-"}},
         {},
         "row 1: the Enable mark is \"\", not \"Y\"; the rule will not reach the device",
         true,
         {{"Enable", ""}},
         true},
        {"enable N", Rs232, {{"Enable", "N"}}, {}, "", false, {{"Enable", "n"}}, false},
        {"channel in lower case",
         Rs232,
         {{"Serial_Channel", " rs232"}},
         gga,
         "row 1: the access window shows \" rs232\" as an empty cell; saving the table there "
         "leaves the rule out of the image",
         false,
         {{"Serial_Channel", "RS232"}},
         false},
        {"old RS485 1 name",
         All_Lines,
         {{"Serial_Channel", "RS485 1"}},
         with({{4, 1}}),
         "row 1: the access window shows \"RS485 1\" as an empty cell; saving the table there "
         "leaves the rule out of the image",
         false,
         {{"Serial_Channel", "RS485 / RS422"}},
         false},
        {"a line whose key was never saved",
         Rs232,
         {{"Serial_Channel", "RS485 2"}},
         {},
         "row 1: serial channel RS485 2 was never saved in Set Communication, which shows it "
         "ticked: the device gets this line off until you press OK there; the rule will not "
         "reach the device",
         true,
         {},
         true},
        {"no ParGen.xml",
         nullptr,
         {},
         {},
         "row 1: Set Communication was never confirmed, so the device gets no serial channel; "
         "the rule will not reach the device",
         true,
         {},
         true},
        {"sentence in lower case",
         Rs232,
         {{"Sentence", "gga"}},
         gga,
         "row 1: the access window shows \"gga\" as an empty cell; saving the table there leaves "
         "the rule out of the image",
         false,
         {{"Sentence", "GGA"}},
         false},
        {"unknown sentence",
         Rs232,
         {{"Sentence", "XYZ"}},
         {},
         "row 1: \"XYZ\" is not a supported sentence; the rule will not reach the device",
         true,
         {},
         true},
        {"GSV satellite index in range",
         Rs232,
         {{"Sentence", "GSV"}, {"DataField", "Satellite ID number [decimal]"}, {"Index", "12"}},
         {10, 0, 0, 0, 0, 3, 0, 0, 12, 0, 0, 0},
         "",
         false,
         {},
         true},
        {"GSV satellite index 300",
         Rs232,
         {{"Sentence", "GSV"}, {"DataField", "Satellite ID number [decimal]"}, {"Index", "300"}},
         {10, 0, 0, 0, 0, 3, 0, 0, 44, 0, 0, 0},
         "row 1: index \"300\" is outside 1 to 36; the image takes 44",
         true,
         {{"Index", "44"}},
         false},
    };
    // Each case overlays its change on the base row. A "-" value then removes the attribute from
    // the XML through Row_Xml.
    for (const Row_Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attributes row = Base_Row();
        for (const auto& [name, value] : c.change)
            row[name] = value;
        // A fresh Config for each case, so no file written by an earlier case can affect this one.
        Config config("A");
        config.Write(c.pargen, {Row_Xml(row)});
        const Workspace& ws = config.ws;
        // Only one row is written, so meaning 0 is row 1.
        const Rule_Meaning m = config.Meanings().at(0);

        // The image's bytes, from the typed rule.
        const Bank_Result bank = Compile_Bank(ws);
        // The typed rule, the bank's accepted count and the expected slot must all agree on
        // whether the rule reaches the image.
        EXPECT_EQ(m.In_Image(), !c.slot.empty());
        EXPECT_EQ(bank.accepted, c.slot.empty() ? 0 : 1);
        // Slot 0 follows the general block directly. A rule that is left out leaves it as twelve
        // zeros.
        const std::vector<int> slot(bank.image.begin() + bank::General_Size,
                                    bank.image.begin() + bank::General_Size + bank::Item_Size);
        EXPECT_EQ(slot, c.slot.empty() ? std::vector<int>(12, 0) : c.slot);

        // The window shows the typed rule's view, and ticks what the image swaps.
        Access_Table table;
        // The table loads the same two files that the typed rule was read from, so any difference
        // between the window and m.window comes from the readers alone.
        table.Load(ws.File_NMEA_Access, ws.File_ParGen);
        EXPECT_EQ(Shown(table, 1), m.window);
        // The swap ticks are only compared when the rule is in the image, because c.slot is empty
        // otherwise.
        if (m.In_Image()) {
            EXPECT_EQ(m.window.swap_all, (c.slot[bank::Item_Swaps] & bank::Swap_Bytes) != 0);
            EXPECT_EQ(m.window.swap16, (c.slot[bank::Item_Swaps] & bank::Swap_Words) != 0);
        }

        // check, compile and the send question name the row alike.
        const std::string check = Joined(Check_Access_File(ws, English_Texts()).rule_warnings);
        EXPECT_EQ(check, c.says.empty() ? "" : c.says + "\n");
        // Compile's text is its left-out lines followed by its notices. When image_says is true it
        // must equal check's text exactly. Otherwise it must be empty even if check warns, as in
        // "channel in lower case", where only the window loses the rule.
        const std::string compiled = Left_Out_Lines(English_Texts(), bank.left_out) +
                                     Notice_Lines(English_Texts(), bank.rules);
        EXPECT_EQ(compiled, c.image_says ? check : "");
        // The send question may hold other text, so it only has to contain the case's sentence
        // somewhere.
        const std::string question = Send_Question(English_Texts(), bank);
        if (c.image_says) {
            EXPECT_NE(question.find(c.says), std::string::npos) << question;
        }

        // The register map: the rule's line with the same note, or none.
        const std::vector<emu::Register_Line> map = emu::Build_Register_Map(ws);
        // ASSERT rather than EXPECT, so that map[0] below is only read when the size is right.
        ASSERT_EQ(map.size(), m.In_Image() ? 1u : 0u);
        if (m.In_Image()) {
            const std::string csv =
                emu::Write_Register_Map(map, emu::Map_Format::Csv, English_Texts(), "x");
            EXPECT_EQ(map[0].position, m.slot.position);
            // The map's length is the number of bytes the device fills. In "a float cut at byte
            // 1999" that is 2 of the value's 4 bytes.
            EXPECT_EQ(map[0].length, m.filled);
            if (c.image_says) {
                // The note is the sentence without its "row 1: " prefix, with each double quote
                // doubled the way the CSV writes it. For example, position "2500" becomes position
                // ""2500"".
                std::string note;
                for (const char ch : c.says.substr(std::string("row 1: ").size()))
                    note += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                EXPECT_NE(csv.find(note), std::string::npos) << csv;
            }
        }

        // diff: equal to itself; to the plain spelling exactly when the
        // image and the window are.
        Config other("B");
        // An empty plain leaves the plain row equal to the written row, and the diff must then be
        // empty.
        Attributes plain = row;
        for (const auto& [name, value] : c.plain)
            plain[name] = value;
        // Writing the identical row first proves that diff finds a configuration equal to a copy
        // of itself in every case. B is then overwritten with the plain spelling.
        other.Write(c.pargen, {Row_Xml(row)});
        EXPECT_EQ(Diff_Configurations(ws, other.ws), std::vector<std::string>{});
        other.Write(c.pargen, {Row_Xml(plain)});
        const std::vector<std::string> diff = Diff_Configurations(ws, other.ws);
        EXPECT_EQ(diff.empty(), c.same_as_plain) << Joined(diff);
        Access_Table plain_table;
        plain_table.Load(other.ws.File_NMEA_Access, other.ws.File_ParGen);
        // This checks the table's same_as_plain against a direct comparison of the compiled images
        // and the windows. For example, "swap mark YES" is read as "N", so it matches the plain
        // "N" in both the image and the window.
        EXPECT_EQ(c.same_as_plain, Compile_Bank(other.ws).image == bank.image &&
                                       Shown(plain_table, 1) == Shown(table, 1));
    }
}

// diff reads the settings by what they mean for the window and the image.
TEST(Rule_Meaning, DiffComparesTheSettingsByTheirMeaning) {
    // Both sides share the same row on channel "RS485 2". A turns that line on, and B leaves its
    // key out and sets a baud rate.
    Config a("A"), b("B");
    const std::string row = Row_Xml([] {
        Attributes r = Base_Row();
        r["Serial_Channel"] = "RS485 2";
        return r;
    }());
    a.Write("<RS232_ENABLE>1</RS232_ENABLE><RS485_2_ENABLE>1</RS485_2_ENABLE>", {row});
    b.Write("<RS232_ENABLE>1</RS232_ENABLE><RS232_BAUDRATE>9600</RS232_BAUDRATE>", {row});
    // On A the missing baud key reads as "4800". Once RS485 2 is off in B, the rule leaves the
    // image, the channel mask drops from 5 to 1, and the removed slot is named with every field it
    // held.
    EXPECT_EQ(
        Diff_Configurations(a.ws, b.ws),
        (std::vector<std::string>{
            "ParGen.xml: RS232_BAUDRATE \"4800\" -> \"9600\"", "bank.bin: rs232_baud 4800 -> 9600",
            "bank.bin: rule_count 1 -> 0", "bank.bin: rs485_2_baud 4800 -> 0",
            "bank.bin: rs485_2_stop_bits 1 -> 0", "bank.bin: channel_mask 5 -> 1",
            "bank.bin: slot 0 removed: GGA (7), field 6 "
            "\"Latitude, Minutes [floating point]\", channel RS485 2, post operation "
            "\"None\", swap bytes no, swap words no, index 0, position 0"}));
    // A key written with the value a missing key means changes nothing.
    a.Write("<RS232_ENABLE>1</RS232_ENABLE><MQTT_Server_Port>1883</MQTT_Server_Port>", {row});
    // Only A's ParGen differs, by the port key alone, so an empty diff shows that 1883 reads the
    // same as no key.
    b.Write("<RS232_ENABLE>1</RS232_ENABLE>", {row});
    EXPECT_EQ(Diff_Configurations(a.ws, b.ws), std::vector<std::string>{});
    // A value with quotes and a line break reads as one quoted value.
    a.Write("<RS232_ENABLE>1</RS232_ENABLE><MQTT_Server_URL>a\"b&#10;c</MQTT_Server_URL>", {row});
    // The entity &#10; becomes a line break. Diff prints it as \n and the inner quote as \". B's
    // missing URL prints as an empty quoted value.
    EXPECT_EQ(Diff_Configurations(a.ws, b.ws),
              std::vector<std::string>{"ParGen.xml: MQTT_Server_URL \"a\\\"b\\nc\" -> \"\""});
}

// Random configurations, seeded: every row is in the image as the window shows
// it or named with its reason; export then import --anyway changes nothing;
// diff is 0 exactly when the images and the windows are equal.
TEST(Rule_Meaning, RandomConfigurationsTellOneStory) {
    // A fixed seed makes the 40 rounds produce the same configurations on every run, so a failing
    // round number reproduces the failure.
    std::mt19937 rng(28);
    // The list must not be empty. Repeated entries, such as "Y" three times in enables, make those
    // values more likely.
    const auto pick = [&rng](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
    };
    const std::vector<std::string> enables = {"Y", "Y", "Y", "N", "y", "", " Y", "YES", "1"};
    const std::vector<std::string> marks = {"Y", "N", "N", "y", " Y", "", "1", "YES"};
    const std::vector<std::string> channels = {
        "RS232", "RS232", "RS485 / RS422", "RS485 2", "rs232", "RS485 1", ""};
    const std::vector<std::string> positions = {
        "0", "4", "8", "12", "1998", "1999", "2000", "65536", "-1", "abc", "0x10", " 12", ""};
    const std::vector<std::string> post_ops = {"None", "None", "x 10", ": 100", "x 7", " x 10", ""};
    // An empty entry leaves the line's key out. The enabled form appears twice so that it is drawn
    // more often. {0} is replaced by the line's stem below.
    const std::vector<std::string> keys = {"", "<{0}_ENABLE>1</{0}_ENABLE>",
                                           "<{0}_ENABLE>0</{0}_ENABLE>",
                                           "<{0}_ENABLE>1</{0}_ENABLE>"};
    // Two entries are deliberately unusable: a lower-case sentence and a field name that does not
    // exist.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"GGA", "Latitude, Minutes [floating point]"},
        {"MTW", "Water temperature, Number [floating point]"},
        {"ZDA", "year [decimal]"},
        {"gga", "Latitude, Minutes [floating point]"},
        {"GGA", "no such field"}};
    const std::vector<std::string> attribute_names = {"Enable",        "Serial_Channel", "Position",
                                                      "PortOperation", "SwapAll",        "Swap16"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string pargen;
        // Each of the three lines gets one key form. For example, the stem "RS485_1" turns
        // "<{0}_ENABLE>1</{0}_ENABLE>" into "<RS485_1_ENABLE>1</RS485_1_ENABLE>". The loop
        // replaces every {0}, not just the first.
        for (const char* stem : {"RS232", "RS485_1", "RS485_2"}) {
            std::string key = pick(keys);
            for (std::size_t at; (at = key.find("{0}")) != std::string::npos;)
                key.replace(at, 3, stem);
            pargen += key;
        }
        std::vector<Attributes> rows;
        // At least one row, so the victim picked further down always exists.
        const int count = std::uniform_int_distribution<int>(1, 12)(rng);
        for (int i = 0; i < count; ++i) {
            const auto& [sentence, field] =
                fields[std::uniform_int_distribution<std::size_t>(0, fields.size() - 1)(rng)];
            rows.push_back({{"Enable", pick(enables)},
                            {"Serial_Channel", pick(channels)},
                            {"Sentence", sentence},
                            {"Index", ""},
                            {"DataField", field},
                            {"PortOperation", pick(post_ops)},
                            {"SwapAll", pick(marks)},
                            {"Swap16", pick(marks)},
                            {"Position", pick(positions)},
                            {"Mnemonic", pick({"", "'=x", "a;b", "say \"hi\"", "+1"})}});
        }
        std::vector<std::string> xml;
        for (const Attributes& r : rows)
            xml.push_back(Row_Xml(r));
        Config a("A");
        a.Write(pargen.c_str(), xml);
        const std::vector<Rule_Meaning> meanings = a.Meanings();
        const Bank_Result bank = Compile_Bank(a.ws);
        const Access_File_Check check = Check_Access_File(a.ws, English_Texts());
        const std::string checked = Joined(check.rule_warnings);
        const std::string compiled = Left_Out_Lines(English_Texts(), bank.left_out) +
                                     Notice_Lines(English_Texts(), bank.rules);
        const std::vector<emu::Register_Line> map = emu::Build_Register_Map(a.ws);
        Access_Table table;
        table.Load(a.ws.File_NMEA_Access, a.ws.File_ParGen);

        // Every reader has already been run once on configuration A. Each meaning is now checked
        // against all of their outputs.
        for (const Rule_Meaning& m : meanings) {
            // m.row counts from 1, so its attributes sit at rows[m.row - 1].
            SCOPED_TRACE(Row_Xml(rows[static_cast<std::size_t>(m.row - 1)]));
            // The trailing colon and space keep "row 1: " from matching "row 12: ".
            const std::string tag = "row " + std::to_string(m.row) + ": ";
            const bool named = checked.find(tag) != std::string::npos;
            const auto line = std::find_if(map.begin(), map.end(),
                                           [&m](const auto& l) { return l.row == m.row; });
            EXPECT_EQ(line != map.end(), m.In_Image());
            // A rule in the image with no notices must go unmentioned by check. The window must
            // show exactly the slot's channel, position, post operation and swaps, and all of the
            // value's bytes must be filled.
            if (m.In_Image() && m.notices.empty()) {
                // In the image exactly as the window shows it.
                EXPECT_FALSE(named) << checked;
                const Window_View v = Shown(table, m.row);
                EXPECT_TRUE(v.enabled);
                EXPECT_EQ(v.channel,
                          Serial_Channel_Names[static_cast<std::size_t>(m.slot.channel)]);
                EXPECT_EQ(v.position, std::to_string(m.slot.position));
                EXPECT_EQ(v.post_op, Post_Operations[static_cast<std::size_t>(m.slot.post_op)]);
                EXPECT_EQ(v.swap_all, (m.slot.swaps & bank::Swap_Bytes) != 0);
                EXPECT_EQ(v.swap16, (m.slot.swaps & bank::Swap_Words) != 0);
                EXPECT_EQ(m.filled, m.length);
            } else if (m.left_out || (m.In_Image() && !m.notices.empty())) {
                EXPECT_TRUE(named) << checked;
                // Compile names the row only when it is left out or carries a notice other than
                // Window_Loses. A notice that affects only the window stays out of compile's text.
                const bool image_notice =
                    m.left_out ||
                    std::any_of(m.notices.begin(), m.notices.end(),
                                [](const auto& n) { return n.note != Rule_Note::Window_Loses; });
                EXPECT_EQ(compiled.find(tag) != std::string::npos, image_notice) << compiled;
                // A rule that is in the image with such a notice must not end its CSV line with an
                // empty last field, so its note appears in the map.
                if (m.In_Image() && image_notice) {
                    EXPECT_FALSE(
                        emu::Write_Register_Map({*line}, emu::Map_Format::Csv, English_Texts(), "")
                            .ends_with(";\r\n"));
                }
            }
        }

        // Export, then import --anyway: the same file, so diff finds nothing.
        const std::string saved = test::Read_All(a.ws.File_NMEA_Access);
        // B gets the same ParGen but no rules, so after the import its rules come only from A's
        // export.
        Config b("B");
        b.Write(pargen.c_str(), {});
        // Import with anyway set must report nothing, and it must leave B identical to A for diff.
        // This runs only when check found no error in the file.
        if (check.error.empty()) {
            EXPECT_EQ(Import_Rules_Csv(b.ws, Export_Rules_Csv(a.ws, English_Texts()),
                                       English_Texts(), true),
                      "");
            EXPECT_EQ(Diff_Configurations(a.ws, b.ws), std::vector<std::string>{});
        }

        // One attribute or one key spelt otherwise: diff is 0 exactly when the
        // images and what the windows show are equal.
        std::vector<Attributes> changed = rows;
        // One attribute of one random row is respelt. The value may be drawn unchanged, so
        // sometimes the two configurations are identical.
        Attributes& victim =
            changed[std::uniform_int_distribution<std::size_t>(0, changed.size() - 1)(rng)];
        const std::string name = pick(attribute_names);
        // Each attribute draws from the list of spellings for its own kind. SwapAll and Swap16
        // draw from marks.
        victim[name] = name == "Position"         ? pick(positions)
                       : name == "Serial_Channel" ? pick(channels)
                       : name == "PortOperation"  ? pick(post_ops)
                       : name == "Enable"         ? pick(enables)
                                                  : pick(marks);
        std::vector<std::string> changed_xml;
        for (const Attributes& r : changed)
            changed_xml.push_back(Row_Xml(r));
        // Every third round adds a baud rate of 4800, which is the value a missing RS232 baud key
        // reads as, so diff must treat it as no change.
        b.Write(
            (round % 3 == 0 ? pargen + "<RS232_BAUDRATE>4800</RS232_BAUDRATE>" : pargen).c_str(),
            changed_xml);
        Access_Table other;
        other.Load(b.ws.File_NMEA_Access, b.ws.File_ParGen);
        // The windows count as equal only if the ParGen settings match and every one of the
        // Access_Row_Count grid rows shows the same on both sides.
        bool windows_equal =
            Read_ParGen(a.ws.File_ParGen).Settings == Read_ParGen(b.ws.File_ParGen).Settings;
        for (int r = 1; r <= Access_Row_Count; ++r)
            windows_equal = windows_equal && Shown(table, r) == Shown(other, r);
        const bool equal = windows_equal && Compile_Bank(b.ws).image == bank.image;
        EXPECT_EQ(Diff_Configurations(a.ws, b.ws).empty(), equal)
            << Joined(Diff_Configurations(a.ws, b.ws));
    }
}

} // namespace
} // namespace vantorel
