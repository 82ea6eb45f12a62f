#include "nmea/overlaps.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

std::string Row(const std::string& position,
                const std::string& field = "Latitude, Minutes "
                                           "[floating point]",
                const std::string& enable = "Y", const std::string& sentence = "GGA") {
    return "<row Enable=\"" + enable + "\" Serial_Channel=\"RS232\" Sentence=\"" + sentence +
           "\" DataField=\"" + field + "\" PortOperation=\"None\" Position=\"" + position + "\"/>";
}

struct Saved_Table {
    test::Temp_Dir dir;
    Workspace ws;
    explicit Saved_Table(const std::string& rows) {
        ws.Conf_Dir = dir.path();
        Set_Files(ws);
        dir.Write("NMEA_0183_Set_Access.xml",
                  "<NMEA_0183><NMEA_Listener>" + rows + "</NMEA_Listener></NMEA_0183>");
    }
    std::vector<Access_Rule> Rules() const { return Read_Access_File(ws.File_NMEA_Access); }
    // The rules as the access window would save them.
    std::vector<Access_Rule> Window_Rules() const {
        Access_Table table;
        table.Load(ws.File_NMEA_Access, ws.File_ParGen);
        return table.Rules_To_Save();
    }
};

std::vector<int> Rows(const std::vector<Byte_Span>& spans) {
    std::vector<int> rows;
    for (const Byte_Span& s : spans)
        rows.push_back(s.row);
    return rows;
}

TEST(Overlaps, BytesSharedByEnabledRulesOnly) {
    const std::string hours = "UTC of position, Hours [decimal]"; // 1 byte
    Saved_Table t(Row("0") + Row("2") + Row("4") + Row("6", hours) + Row("5", hours, "N") +
                  Row("8") + Row("1999") + Row("x") + Row("7", "no such field") +
                  Row("9", hours, "") + "<row Sentence=\"\"/>" + Row("20"));
    const std::vector<Byte_Span> spans = Rule_Spans(t.Rules());
    // Rows 5 (disabled), 9 (no field), 10 (not "Y", so not in the image) and
    // 11 (no sentence) do not count; row 8's position is no number, so the
    // image puts it at 0; the image takes row 12.
    EXPECT_EQ(Rows(spans), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 12}));
    // The window saves up to the first empty sentence and marks row 10 "Y".
    EXPECT_EQ(Rows(Rule_Spans(t.Window_Rules())), (std::vector<int>{1, 2, 3, 4, 6, 7, 8, 10}));
    EXPECT_EQ(spans[5].last, 1999); // cut at the end of the array
    EXPECT_EQ(spans[6].first, 0);

    const std::vector<Overlap> overlaps = Find_Overlaps(spans);
    ASSERT_EQ(overlaps.size(), 5u);
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    EXPECT_EQ(Overlap_Text(texts, overlaps[0]),
              "Warning! Row 1 (bytes 0-3) overlaps row 2 (bytes 2-5)");
    EXPECT_EQ(Overlap_Text(texts, overlaps[2]),
              "Warning! Row 2 (bytes 2-5) overlaps row 3 (bytes 4-7)");
    EXPECT_EQ(Overlap_Text(texts, overlaps[1]),
              "Warning! Row 1 (bytes 0-3) overlaps row 8 (bytes 0-3)");
    EXPECT_EQ(Overlap_Text(texts, overlaps[4]),
              "Warning! Row 3 (bytes 4-7) overlaps row 4 (byte 6)");
    EXPECT_EQ(Bytes_Occupied(spans), 12 + 1 + 4);
    // check names those among the rules that reach the image.
    EXPECT_TRUE(Check_Access_File(t.ws, texts).overlaps.empty()); // no channel without ParGen.xml
    t.dir.Write("ParGen.xml", "<Par_Gen><RS232_ENABLE>1</RS232_ENABLE></Par_Gen>");
    EXPECT_EQ(Check_Access_File(t.ws, texts).overlaps.size(), 5u);
}

// A rule of one byte is named by its byte, not as the range "6-6".
TEST(Overlaps, OneByteIsNamedAsOne) {
    UI_Texts_Table texts;
    texts.Load_Default_Texts();
    const struct {
        Overlap overlap;
        const char* text;
    } cases[] = {
        {{{3, 4, 7}, {4, 6, 6}}, "Warning! Row 3 (bytes 4-7) overlaps row 4 (byte 6)"},
        {{{4, 6, 6}, {5, 5, 8}}, "Warning! Row 4 (byte 6) overlaps row 5 (bytes 5-8)"},
        {{{4, 6, 6}, {6, 6, 6}}, "Warning! Row 4 (byte 6) overlaps row 6 (byte 6)"},
        {{{1, 0, 3}, {2, 2, 5}}, "Warning! Row 1 (bytes 0-3) overlaps row 2 (bytes 2-5)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Overlap_Text(texts, c.overlap), c.text);
}

TEST(Overlaps, PositionsReadAsTheImageReadsThem) {
    Saved_Table t(Row("0") + Row("0x2") + Row("$8") + Row(" 12"));
    const std::vector<Byte_Span> spans = Rule_Spans(t.Rules());
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[1].first, 2);
    EXPECT_EQ(spans[2].first, 8);
    EXPECT_EQ(spans[3].first, 12);
    EXPECT_EQ(Find_Overlaps(spans).size(), 1u);
}

TEST(Overlaps, NeighboursDoNotOverlap) {
    Saved_Table t(Row("0") + Row("4") + Row("8"));
    EXPECT_TRUE(Find_Overlaps(Rule_Spans(t.Rules())).empty());
    EXPECT_EQ(Bytes_Occupied(Rule_Spans(t.Rules())), 12);
}

} // namespace
} // namespace vantorel
