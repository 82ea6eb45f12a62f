/*
 * Tests the NMEA sentence catalogue: lookup by 1-based sentence number and by identifier,
 * per-sentence field lists with their widths, exact description matching, post-operation codes and
 * serial channel codes. Sentence_Table restates every sentence, and the first test walks it
 * against NMEA0183_Sentences and the accessor functions, so any change to the catalogue needs a
 * matching row here. The remaining tests pin down exact-case matching and the -1, nullptr or empty
 * results returned for unknown or unsupported input.
 */
#include "nmea/catalogue.h"
#include "util/ascii.h"

#include <gtest/gtest.h>
#include <numeric>

namespace vantorel {
namespace {

// One expected catalogue entry: fields is the number of TFieldSentence entries and bytes the sum
// of their Dimension values; unsupported sentences carry 0 and 0 because Sentence_Fields returns
// no fields for them.
struct Sentence_Row {
    int number;
    const char* id;
    bool supported;
    int fields;
    int bytes;
};

// Every sentence: number, identifier, supported, field count, byte sum.
const Sentence_Row Sentence_Table[] = {
    {1, "ZDA", true, 9, 11},        {2, "BWC", false, 0, 0},      {3, "BWR", false, 0, 0},
    {4, "DBT", true, 6, 15},        {5, "DPT", true, 3, 12},      {6, "DSC", false, 0, 0},
    {7, "GGA", true, 19, 39},       {8, "GLL", true, 12, 19},     {9, "GSA", true, 18, 27},
    {10, "GSV", true, 8, 9},        {11, "HDG", true, 5, 14},     {12, "HDM", false, 0, 0},
    {13, "HDT", true, 2, 5},        {14, "HSC", false, 0, 0},     {15, "MDA", true, 20, 53},
    {16, "MTW", true, 2, 5},        {17, "MWD", true, 8, 20},     {18, "MWV", true, 5, 11},
    {19, "RMB", false, 0, 0},       {20, "RMC", true, 20, 37},    {21, "ROT", true, 2, 5},
    {22, "RPM", false, 0, 0},       {23, "RSA", true, 4, 10},     {24, "VBW", true, 10, 28},
    {25, "VDM", true, 6, 67},       {26, "VDO", false, 0, 0},     {27, "VDR", true, 6, 15},
    {28, "VHW", true, 8, 20},       {29, "VLW", false, 0, 0},     {30, "VTG", true, 9, 21},
    {31, "VWR", true, 8, 20},       {32, "XTE", true, 6, 9},      {33, "THS", true, 2, 5},
    {34, "XDR", true, 4, 26},       {35, "$PJELA", true, 1, 1},   {36, "DBK", true, 6, 15},
    {37, "DBS", true, 6, 15},       {38, "DTM", true, 8, 21},     {39, "VWT", true, 8, 20},
    {40, "$PJELC", true, 6, 15},    {41, "$VTHA0", true, 1, 1},   {42, "$VTHA1", true, 1, 1},
    {43, "$VTHA2", true, 1, 1},     {44, "$VTHA3", true, 1, 1},   {45, "$VTHA4", true, 1, 1},
    {46, "$VTHA5", true, 1, 1},     {47, "$VTHS0", true, 1, 1},   {48, "$VTHC0", true, 8, 9},
    {49, "$VTHC1", true, 3, 3},     {50, "$VTHF0", true, 11, 17}, {51, "$VTHF1", true, 8, 32},
    {52, "$PSTKTSX5", true, 4, 12}, {53, "$PRDID", true, 3, 12},  {54, "$PSONCMS", true, 14, 56},
    {55, "$PRRS", true, 12, 42},    {56, "$PVTM0", true, 12, 23}, {57, "$PVRS", true, 6, 16},
    {58, "$POBSVIS", true, 9, 18},  {59, "$PAPS", true, 21, 69},  {60, "MTA", true, 2, 5},
    {61, "MTS", true, 2, 5},        {62, "MHU", true, 4, 13},     {63, "MMB", true, 4, 10},
};

TEST(NmeaCatalogue, EverySentenceHasItsNumberFieldsAndBytes) {
    // The table must cover every sentence, so a sentence added to the catalogue without a row
    // fails here before any per-row check runs.
    ASSERT_EQ(std::size(Sentence_Table), static_cast<std::size_t>(Sentence_Count));
    int supported = 0;
    for (const Sentence_Row& row : Sentence_Table) {
        SCOPED_TRACE(row.id);
        // NMEA0183_Sentences is indexed from zero while sentence numbers start at 1, so ZDA
        // (number 1) is read from element 0.
        const TNMEA0183_Sentence& s = NMEA0183_Sentences[static_cast<std::size_t>(row.number - 1)];
        EXPECT_EQ(s.Sentence, row.id);
        EXPECT_EQ(s.Supported, row.supported);
        EXPECT_EQ(Sentence_Supported(row.number), row.supported);
        const auto& fields = Sentence_Fields(row.number);
        EXPECT_EQ(static_cast<int>(fields.size()), row.fields);
        // Sums the field widths, e.g. MTW's two fields of width 4 and 1 give 5, matching its row.
        const int bytes =
            std::accumulate(fields.begin(), fields.end(), 0,
                            [](int sum, const TFieldSentence& f) { return sum + f.Dimension; });
        EXPECT_EQ(bytes, row.bytes);
        supported += row.supported ? 1 : 0;
        for (const TFieldSentence& f : fields) {
            EXPECT_GT(f.Dimension, 0) << f.Field;
            // Descriptions may hold doubled blanks inside, as GGA's minutes fields do, but never
            // leading or trailing blanks.
            EXPECT_EQ(Trim(f.Field), f.Field) << "stray blank at an end";
        }
    }
    // 54 is the 63 rows less the nine marked unsupported: BWC, BWR, DSC, HDM, HSC, RMB, RPM, VDO
    // and VLW.
    EXPECT_EQ(supported, 54);
}

TEST(NmeaCatalogue, DescriptionsKeepTheirExactSpelling) {
    struct Case {
        int sentence;
        int field;
        const char* text;
        int dimension;
    };
    // Field numbers are zero-based within the sentence, and texts compare byte for byte, so the
    // doubled blanks and the missing blank after the comma in HDG's field are part of what is
    // checked.
    const Case cases[] = {
        {7, 1, "UTC of position, Minutes  [decimal]", 1}, // two blanks before the tag
        {7, 2, "UTC of position, Seconds  [decimal]", 1},
        {8, 7, "UTC of position, Minutes [decimal]", 1},
        {9, 16, "VDOP  [floating point]", 4},
        {39, 0,
         "Calculated wind angle relative to the vessel, 0 to 180\u00b0, Number [floating point]",
         4},
        {59, 18, "MRU temperature, \u00b0C [floating point]", 4},
        {25, 4, "Encapsulated ITU-R M.1371 radio message [char]", 62},
        {34, 3, "Transducer ID [character string] (20 characters)", 20},
        {17, 0, "Wind direction, 0 to 359 degrees True, Number", 4},
        {11, 1, "Magnetic deviation, degrees,Number [floating point]", 4},
        {63, 3, "Barometric pressure, bars, Unit [character]", 1},
    };
    for (const Case& c : cases) {
        const TFieldSentence* f = Sentence_Field(c.sentence, c.field);
        ASSERT_NE(f, nullptr) << c.text;
        EXPECT_EQ(f->Field, c.text);
        EXPECT_EQ(f->Dimension, c.dimension) << c.text;
    }
    // GGA has 19 fields numbered 0 to 18, so 19 is past its end; BWC is unsupported and has no
    // fields; 64 is past the last sentence.
    EXPECT_EQ(Sentence_Field(7, 19), nullptr);
    EXPECT_EQ(Sentence_Field(2, 0), nullptr);
    EXPECT_EQ(Sentence_Field(64, 0), nullptr);
}

TEST(NmeaCatalogue, FindSentenceIsExactCaseAndIgnoresSupport) {
    const std::pair<const char*, int> cases[] = {
        {"GGA", 7}, {"gga", -1},  {"MMB", 63}, {"$PJELA", 35}, {"PJELA", -1}, {"BWC", 2},
        {"ZDA", 1}, {" GGA", -1}, {"", -1},    {"GGAX", -1},   {"$PAPS", 59}, {"VLW", 29},
    };
    // Unsupported sentences are still found (BWC gives 2); a leading blank, wrong case, extra
    // characters or a missing '$' all give -1.
    for (const auto& [id, number] : cases)
        EXPECT_EQ(Find_Sentence(id), number) << id;
}

// Get_Sentence returns the identifier only for a supported sentence, unlike Find_Sentence, which
// ignores support.
TEST(NmeaCatalogue, GetSentenceOnlyForSupported) {
    EXPECT_EQ(Get_Sentence("GGA"), "GGA");
    EXPECT_EQ(Get_Sentence("BWC"), "");
    EXPECT_EQ(Get_Sentence("gga"), "");
    EXPECT_EQ(Get_Sentence(""), "");
    EXPECT_TRUE(Sentence_Fields(2).empty());
    EXPECT_TRUE(Sentence_Fields(0).empty());
    EXPECT_TRUE(Sentence_Fields(64).empty());
}

TEST(NmeaCatalogue, GetIndexDataFieldComparesUpperCasedTrimmedDescriptions) {
    struct Case {
        int sentence;
        std::string field;
        int expected;
    };
    // GetIndexDataField returns the zero-based field index or -1; the texts it is given must
    // already be upper-cased, and blanks count, so GGA's minutes field needs its two blanks while
    // the one-blank spelling only matches GLL field 7.
    const Case cases[] = {
        {7, Upper_Case("Latitude, Direction [character]"), 5},
        {7, "Latitude, Direction [character]", -1}, // callers upper-case first
        {7, Upper_Case("UTC of position, Minutes  [decimal]"), 1},
        {7, Upper_Case("UTC of position, Minutes [decimal]"), -1}, // one blank is GLL's
        {8, Upper_Case("UTC of position, Minutes [decimal]"), 7},
        {39,
         Upper_Case("Calculated wind angle relative to the vessel, 0 to 180\u00b0, Number "
                    "[floating point]"),
         0},
        {2, "", -1},
        {2, "ANYTHING", -1},
        {0, Upper_Case("hour [decimal]"), -1},
        {64, Upper_Case("hour [decimal]"), -1},
        {1, Upper_Case("hour [decimal]"), 0},
        {-1, "", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetIndexDataField(c.sentence, c.field), c.expected) << c.sentence << c.field;
}

TEST(NmeaCatalogue, GetDataFieldIsExactCase) {
    // A description is returned only when both the description and the sentence identifier match
    // exactly; the same text asked of ZDA gives an empty string.
    EXPECT_EQ(Get_DataField("Latitude, Direction [character]", "GGA"),
              "Latitude, Direction [character]");
    EXPECT_EQ(Get_DataField("LATITUDE, DIRECTION [CHARACTER]", "GGA"), "");
    EXPECT_EQ(Get_DataField("Latitude, Direction [character]", "gga"), "");
    EXPECT_EQ(Get_DataField("Latitude, Direction [character]", "ZDA"), "");
    EXPECT_EQ(Get_DataField("", "BWC"), "");
}

TEST(NmeaCatalogue, PostOperations) {
    // Unknown text maps to 0, the same code as "None", and matching is exact, so "x100" and "NONE"
    // fall back to 0; the codes are not consecutive (1, 4, 5, 6, 8).
    const std::pair<const char*, int> cases[] = {
        {"None", 0},    {": 10", 1}, {": 10000", 4}, {"x 10", 5}, {"x 100", 6},
        {"x 10000", 8}, {"x100", 0}, {"NONE", 0},    {"", 0},
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(GetIndexPostOperation(text), code) << text;
    // Get_PostOperatin echoes the text only when it is one of the exact known names.
    EXPECT_EQ(Get_PostOperatin("x 100"), "x 100");
    EXPECT_EQ(Get_PostOperatin("x100"), "");
    EXPECT_EQ(Get_PostOperatin("none"), "");
}

TEST(NmeaCatalogue, ChannelsCodesAndMaskBits) {
    // Channel names are matched exactly, so "rs232" and "RS485 1" give -1.
    EXPECT_EQ(Channel_Code("RS232"), Channel_RS232);
    EXPECT_EQ(Channel_Code("RS485 / RS422"), Channel_RS485_1);
    EXPECT_EQ(Channel_Code("RS485 2"), Channel_RS485_2);
    EXPECT_EQ(Channel_Code("RS485 1"), -1);
    EXPECT_EQ(Channel_Code("rs232"), -1);
    EXPECT_EQ(Channel_Mask_Bit(Channel_RS232), Mask_RS232);
    EXPECT_EQ(Channel_Mask_Bit(Channel_RS485_1), Mask_RS485_1);
    EXPECT_EQ(Channel_Mask_Bit(Channel_RS485_2), Mask_RS485_2);
    EXPECT_EQ(Mask_All_Channels, 7);
}

TEST(NmeaCatalogue, SupportedSentencesInTableOrder) {
    // Unsupported sentences are skipped while table order is kept, so DBT is second because BWC
    // and BWR come between it and ZDA.
    const std::vector<std::string> ids = Supported_Sentences();
    ASSERT_EQ(ids.size(), 54u);
    EXPECT_EQ(ids.front(), "ZDA");
    EXPECT_EQ(ids[1], "DBT");
    EXPECT_EQ(ids.back(), "MMB");
}

} // namespace
} // namespace vantorel
