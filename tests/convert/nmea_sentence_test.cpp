/*
 * Checks the NMEA 0183 line parser. Parse_Sentence classifies a line as Ok, Bad_Checksum,
 * Malformed or Too_Long, and fills a Sentence with the start character, address, checksum flag and
 * fields. Split_Log_Line separates a recorded log's leading stamp from the sentence after it, so
 * log lines can be parsed too.
 */
#include "convert/nmea_sentence.h"

#include <gtest/gtest.h>
#include <string>

namespace vantorel::emu {
namespace {

struct Parse_Case {
    std::string line;
    Parse_Status status;
};

// A line must start with $ or ! and an upper-case address, and a one-letter address is rejected. A
// checksum is optional, but when present it must be two hex digits ending the line, with CR LF
// allowed after it. A second start character or a NUL inside makes the line malformed. Up to 80
// characters before CR LF pass, and 81 is Too_Long.
const Parse_Case Cases[] = {
    {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", Parse_Status::Ok},
    {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", Parse_Status::Ok},
    {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48",
     Parse_Status::Bad_Checksum},
    {"$gpgga,1*6B", Parse_Status::Malformed},     // checksum right, address lower case
    {"$IIMWV,338,R,13.41,N,A", Parse_Status::Ok}, // no checksum
    {"!AIVDM,1,1,,A,15MgK45P3@G?fl0E`JbR0OwT0@MS,0*4E", Parse_Status::Ok},
    {"$PJELA,1", Parse_Status::Ok},
    {"GPGGA,1", Parse_Status::Malformed},
    {"", Parse_Status::Malformed},
    {"$", Parse_Status::Malformed},
    {"$G,1", Parse_Status::Malformed},
    {"$GPGGA,1*4", Parse_Status::Malformed},
    {"$GPGGA,1*4G", Parse_Status::Malformed},
    {"$GPGGA,1*41x", Parse_Status::Malformed},
    {"$GPGGA,1$GPGGA,2", Parse_Status::Malformed},
    {std::string("$GPGGA,1\0,2", 11), Parse_Status::Malformed},
    {"$GPXXX," + std::string(73, '1'), Parse_Status::Ok},       // 80 characters + CR LF
    {"$GPXXX," + std::string(74, '1'), Parse_Status::Too_Long}, // 81 + CR LF
};

TEST(NmeaSentence, StatusOfLines) {
    for (const auto& c : Cases) {
        Sentence s;
        EXPECT_EQ(Parse_Sentence(c.line, s), c.status) << c.line;
    }
}

TEST(NmeaSentence, AddressAndFields) {
    Sentence s;
    // Empty fields between commas and before the checksum still count, giving four fields.
    ASSERT_EQ(Parse_Sentence("$GPGGA,123519,,N,*15", s), Parse_Status::Ok);
    EXPECT_EQ(s.start, '$');
    EXPECT_EQ(s.address, "GPGGA");
    EXPECT_TRUE(s.has_checksum);
    ASSERT_EQ(s.field_count, 4u);
    EXPECT_EQ(s.Field(0), "123519");
    EXPECT_EQ(s.Field(1), "");
    EXPECT_EQ(s.Field(2), "N");
    EXPECT_EQ(s.Field(3), "");
    // Field past field_count returns an empty string instead of failing.
    EXPECT_EQ(s.Field(4), ""); // beyond the sentence

    // The same Sentence is reused, so the fields from the earlier parse must be cleared.
    ASSERT_EQ(Parse_Sentence("$PJELA", s), Parse_Status::Ok);
    EXPECT_EQ(s.address, "PJELA");
    EXPECT_EQ(s.field_count, 0u);
}

TEST(NmeaSentence, LogLinePrefix) {
    const auto plain = Split_Log_Line("$GPGGA,1");
    EXPECT_EQ(plain.prefix, "");
    EXPECT_EQ(plain.sentence, "$GPGGA,1");
    // The prefix keeps the space before the sentence. A line with no $ or ! yields an empty
    // sentence.
    const auto stamped = Split_Log_Line("1700000000.250 !AIVDM,1");
    EXPECT_EQ(stamped.prefix, "1700000000.250 ");
    EXPECT_EQ(stamped.sentence, "!AIVDM,1");
    EXPECT_EQ(Split_Log_Line("no sentence").sentence, "");
}

} // namespace
} // namespace vantorel::emu
