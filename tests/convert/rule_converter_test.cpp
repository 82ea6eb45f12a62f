/*
 * Feeds NMEA lines through a Converter built from a test image and reads back what it writes into
 * its data array. Make_Image turns Test_Rule entries into an image, and the Converter takes its
 * active rules from it. Convert(channel, line) parses a line, matches it to the rules on that
 * channel, and encodes each field at its rule's position. Counts tallies the outcome of every
 * line. Read decodes a rule's bytes with that rule's own format and swaps. A listener and a
 * Rule_Monitor observe values from outside.
 */
#include "convert/rule_converter.h"
#include "convert/rule_monitor.h"
#include "image/image_check.h"
#include "test_image.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace vantorel::emu {
namespace {

using test::Make_Image;
using test::Test_Rule;

const char* const Gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";

// The value at a rule's position, read back with its format.
Value Read(const Converter& c, int rule_index) {
    // Rules() holds only active rules, so rule_index counts those, not the image's rows.
    const Rule& r = c.Rules()[rule_index];
    return Decode(std::span(c.Data().data() + r.position, static_cast<std::size_t>(r.format.size)),
                  r.format, r.swaps);
}

double Number(const Converter& c, int rule_index) {
    return std::get<double>(Read(c, rule_index));
}

TEST(RuleConverter, GgaFieldsLandAtTheirPositions) {
    Converter c(Make_Image({
        {"GGA", 0, 0},            // hours
        {"GGA", 4, 2},            // latitude degrees
        {"GGA", 5, 3},            // latitude direction
        {"GGA", 6, 4},            // latitude minutes
        {"GGA", 13, 8, 0, 6},     // altitude x 100
        {"GGA", 11, 12, 0, 0, 1}, // satellites, bytes swapped (1 byte: unchanged)
        {"GGA", 9, 14, 0, 0, 3},  // longitude minutes, both swaps
        {"GGA", 17, 18},          // age: empty in this sentence
    }));
    c.Convert(0, Gga);
    // 123519 gives hour 12. 4807.038 splits into 48 degrees and 7.038 minutes. 545.4 times 100 is
    // 54540. 01131.000 gives 31 minutes.
    EXPECT_DOUBLE_EQ(Number(c, 0), 12);
    EXPECT_DOUBLE_EQ(Number(c, 1), 48);
    EXPECT_EQ(std::get<std::string>(Read(c, 2)), "N");
    EXPECT_FLOAT_EQ(static_cast<float>(Number(c, 3)), 7.038f);
    EXPECT_FLOAT_EQ(static_cast<float>(Number(c, 4)), 54540.f);
    EXPECT_DOUBLE_EQ(Number(c, 5), 8);
    EXPECT_FLOAT_EQ(static_cast<float>(Number(c, 6)), 31.f);
    // One-byte fields sit in the array as a single byte: the number 48 and the letter N.
    EXPECT_EQ(c.Data()[2], 48);
    EXPECT_EQ(c.Data()[3], 'N');
    EXPECT_EQ(c.Counts().matched, 1u);
    // matched counts lines, while empty_fields counts fields. Here the empty age field is the only
    // one.
    EXPECT_EQ(c.Counts().empty_fields, 1u);
}

TEST(RuleConverter, EmptyFieldKeepsTheOldValue) {
    Converter c(Make_Image({{"MWV", 0, 10}}));
    c.Convert(0, "$IIMWV,338,R,13.41,N,A*2C");
    c.Convert(0, "$IIMWV,,,,*4C");
    // The second line's field is empty, so 338 stays, and that one empty field is counted.
    EXPECT_DOUBLE_EQ(Number(c, 0), 338);
    EXPECT_EQ(c.Counts().empty_fields, 1u);
    EXPECT_EQ(c.Counts().matched, 2u);
}

TEST(RuleConverter, ChannelsAndCountersAccountForEveryLine) {
    Converter c(Make_Image({{"MWV", 2, 0, 1}}));
    // The rule is on channel 1, so this line on channel 0 is unmatched.
    c.Convert(0, "$IIMWV,338,R,13.41,N,A*2C"); // rule is on RS485 1
    c.Convert(1, "$IIMWV,338,R,13.41,N,A*2C");
    c.Convert(1, "$IIMWV,338,R,13.41,N,A*2D"); // bad checksum
    c.Convert(1, "$IIHDM,1*5C");               // unsupported
    c.Convert(1, "$IIZZZ,1");                  // unknown
    c.Convert(1, "garbage");
    c.Convert(1, "$IIMWV," + std::string(80, '1'));
    c.Count_Too_Long();
    const Counters& n = c.Counts();
    // Seven Convert calls plus Count_Too_Long make 8. Unmatched covers the channel-0 line, HDM and
    // ZZZ. too_long counts the long line and the explicit count.
    EXPECT_EQ(n.seen, 8u);
    EXPECT_EQ(n.matched, 1u);
    EXPECT_EQ(n.unmatched, 3u);
    EXPECT_EQ(n.bad_checksum, 1u);
    EXPECT_EQ(n.malformed, 1u);
    EXPECT_EQ(n.too_long, 2u);
    EXPECT_EQ(n.seen, n.matched + n.unmatched + n.bad_checksum + n.too_long + n.malformed);
    EXPECT_FLOAT_EQ(static_cast<float>(Number(c, 0)), 13.41f);
}

TEST(RuleConverter, GsvInstancePicksTheSatelliteAcrossTheGroup) {
    Converter c(Make_Image({
        {"GSV", 3, 0, 0, 0, 0, 1}, // satellite 1 id
        {"GSV", 3, 2, 0, 0, 0, 6}, // satellite 6 id: second sentence, second block
        {"GSV", 5, 4, 0, 0, 0, 6}, // its azimuth
        {"GSV", 7, 6},             // signal ID
        {"GSV", 1, 8, 0, 0, 0, 2}, // sentence number, only from sentence 2
    }));
    c.Convert(0, "$GPGSV,2,1,08,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45*75");
    c.Convert(0, "$GPGSV,2,2,08,15,30,050,47,19,12,150,42,24,50,210,44,32,05,010,38,1*6A");
    // Each GSV sentence carries four satellite blocks. Instance 6 is the second block of sentence
    // 2: id 19, azimuth 150. The sentence-number rule with instance 2 takes its value only from
    // the second sentence.
    EXPECT_DOUBLE_EQ(Number(c, 0), 1);
    EXPECT_DOUBLE_EQ(Number(c, 1), 19);
    EXPECT_DOUBLE_EQ(Number(c, 2), 150);
    EXPECT_DOUBLE_EQ(Number(c, 3), 1);
    EXPECT_DOUBLE_EQ(Number(c, 4), 2);
}

TEST(RuleConverter, XdrInstancePicksTheTransducer) {
    Converter c(Make_Image({
        {"XDR", 1, 0, 0, 0, 0, 2}, // second transducer's data
        {"XDR", 3, 4, 0, 0, 0, 2}, // its name
        {"XDR", 1, 24},            // index 0: the first
    }));
    c.Convert(0, "$HCXDR,A,171,D,PITCH,A,-37,D,ROLL,G,367,,MAGX,G,2420,,MAGY,G,-8984,,MAGZ*41");
    // XDR repeats type, data, unit and name. Instance 2 is the second group, -37 and ROLL, and
    // index 0 reads the first group, 171.
    EXPECT_DOUBLE_EQ(Number(c, 0), -37);
    EXPECT_EQ(std::get<std::string>(Read(c, 1)), "ROLL");
    EXPECT_DOUBLE_EQ(Number(c, 2), 171);
}

TEST(RuleConverter, VdmInstancePicksTheFragment) {
    Converter c(Make_Image({{"VDM", 4, 0, 0, 0, 0, 2}, {"VDM", 0, 100}}));
    c.Convert(0, "!AIVDM,2,1,3,B,55P5TL01VIaAL@7WKO@mBplU@<PDhh000000001S;AJ::4A80?4i@E53,0*3E");
    // Instance 2 means the second fragment, so the first fragment leaves position 0 unwritten.
    EXPECT_EQ(c.Data()[0], 0);
    c.Convert(0, "!AIVDM,2,2,3,B,1CQ1A83PCAH0,0*64");
    EXPECT_EQ(std::get<std::string>(Read(c, 0)), "1CQ1A83PCAH0");
    EXPECT_DOUBLE_EQ(Number(c, 1), 2);
}

TEST(RuleConverter, ProprietaryAlarmIndex) {
    // Proprietary sentences are given with their $ and full address. PJELA's field lands as the
    // byte A.
    Converter c(Make_Image({{"$VTHA2", 0, 0, 0, 0, 0, 3}, {"$PJELA", 0, 1}}));
    c.Convert(0, "$VTHA2,0,0,1,0");
    c.Convert(0, "$PJELA,A");
    EXPECT_DOUBLE_EQ(Number(c, 0), 1);
    EXPECT_EQ(c.Data()[1], 'A');
}

TEST(RuleConverter, ValuesAreReportedWithTheirChange) {
    Converter c(Make_Image({{"MWV", 0, 0}}));
    std::vector<std::pair<std::string, bool>> events;
    // The listener gets the field's raw text and whether the stored bytes changed. Repeating the
    // same line reports unchanged.
    c.Set_Listener([&](const Value_Event& e) {
        events.emplace_back(std::string(e.raw), e.changed);
        EXPECT_EQ(e.rule.slot, 0);
    });
    c.Convert(0, "$IIMWV,338,R,13.41,N,A*2C");
    c.Convert(0, "$IIMWV,338,R,13.41,N,A*2C");
    c.Convert(0, "$IIMWV,313,T,08.16,N,A*2B");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], (std::pair<std::string, bool>{"338", true}));
    EXPECT_FALSE(events[1].second);
    EXPECT_EQ(events[2].first, "313");
}

TEST(RuleConverter, ImageChecks) {
    const auto image = Make_Image({{"GGA", 0, 0}});
    std::string bytes(reinterpret_cast<const char*>(image.data()), image.size());
    EXPECT_TRUE(bank::Check_Image(bytes).image.has_value());
    // Rules beyond the catalogue stay inactive instead of reading outside it.
    Converter c(Make_Image({{"GGA", 40, 0}, {"BWC", 0, 0}, {"GGA", 0, 1999}, {"GGA", 0, 2000}}));
    EXPECT_EQ(c.Rules().size(), 1u);
    EXPECT_EQ(c.Inactive(), (std::vector<int>{0, 1, 3}));
}

TEST(RuleConverter, ValueAtTheEndOfTheArrayIsCut) {
    Converter c(Make_Image({{"GGA", 6, 1998}}));
    c.Convert(0, Gga);
    // Only the first two bytes of the value fit at 1998, and at least one of them must be written.
    EXPECT_NE(c.Data()[1998] | c.Data()[1999], 0);
}

// A master's view: each rule's bytes decoded, and since when they stand.
TEST(RuleConverter, MonitorDecodesWhatAMasterReads) {
    // Before any line arrives the bytes are zero and a reading shows empty. The changed time moves
    // only when a rule's bytes change: the second line alters only rule 1's letter.
    Converter c(Make_Image({{"MWV", 0, 0, 0, 6, 3}, {"MWV", 1, 4}, {"GGA", 0, 6}}));
    Rule_Monitor monitor(c.Rules());
    const auto t0 = std::chrono::steady_clock::now();
    monitor.Update(c.Data(), t0);
    EXPECT_EQ(monitor.Readings()[0].value, "");
    c.Convert(0, "$IIMWV,338,R,13.41,N,A*2C");
    const auto t1 = t0 + std::chrono::seconds(1);
    monitor.Update(c.Data(), t1);
    EXPECT_EQ(monitor.Readings()[0].value, "33800"); // x 100, both swaps undone
    EXPECT_EQ(monitor.Readings()[1].value, "R");
    EXPECT_EQ(monitor.Readings()[0].changed, t1);
    EXPECT_EQ(monitor.Readings()[2].value, "");
    c.Convert(0, "$IIMWV,338,T,13.41,N,A*2A");
    monitor.Update(c.Data(), t1 + std::chrono::seconds(1));
    EXPECT_EQ(monitor.Readings()[0].changed, t1); // unchanged bytes keep their time
    EXPECT_EQ(monitor.Readings()[1].value, "T");
}

std::vector<std::string> Log_Lines(const std::string& name) {
    // Reads the log line by line. A missing file gives an empty list, which the ASSERT_FALSE below
    // catches.
    std::ifstream in(std::string(VANTOREL_SOURCE_DIR) + "/tests/data/nmea-logs/" + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every supported sentence in the recorded logs reaches its rules: one image
// per sentence type with a rule on each of its fields.
TEST(RuleConverter, RecordedLogsProduceValues) {
    const char* const logs[] = {"gpsd_ais-nmea.log",
                                "gpsd_pypilot.log",
                                "gpsd_tnt-revolution.log",
                                "gpsd_humminbird-M37.log",
                                "gpsd_saab-r4.log",
                                "signalk-server_n2kd-183-merrimac.log",
                                "signalk-server_plaka_first8000lines.log",
                                "nmea0183-signalk_test_sentences.txt",
                                "pynmea2_test_sentences.txt"};
    for (const char* log : logs) {
        const auto lines = Log_Lines(log);
        ASSERT_FALSE(lines.empty()) << log;
        std::set<int> found;
        for (const auto& line : lines) {
            Sentence s;
            // A sentence number of 0 or less means the address is unknown.
            if (Parse_Sentence(Split_Log_Line(line).sentence, s) == Parse_Status::Ok)
                if (const int n = Converter::Sentence_Number(s); n > 0 && Sentence_Supported(n))
                    found.insert(n);
        }
        EXPECT_FALSE(found.empty()) << log;
        for (const int n : found) {
            std::vector<Test_Rule> rules;
            int position = 0;
            // Each field's rule starts where the previous field ends, the running sum of
            // dimensions, so no two fields overlap.
            for (std::size_t f = 0; f < Sentence_Fields(n).size(); ++f) {
                rules.push_back(
                    {NMEA0183_Sentences[n - 1].Sentence, static_cast<int>(f), position});
                position += Sentence_Fields(n)[f].Dimension;
            }
            Converter c(Make_Image(rules));
            std::uint64_t values = 0;
            c.Set_Listener([&](const Value_Event&) { ++values; });
            for (const auto& line : lines)
                c.Convert(0, Split_Log_Line(line).sentence);
            // A sentence whose fields are all empty in a log (GSV of the
            // plaka log) counts its empty fields instead.
            EXPECT_GT(values + c.Counts().empty_fields, 0u)
                << log << ": " << NMEA0183_Sentences[n - 1].Sentence;
            const Counters& k = c.Counts();
            // Every line seen must land in exactly one counter.
            EXPECT_EQ(k.seen, k.matched + k.unmatched + k.bad_checksum + k.too_long + k.malformed);
        }
    }
}

} // namespace
} // namespace vantorel::emu
