/*
 * Checks Place_Of_Field, which takes a sentence number and a zero-based catalogue field index and
 * returns where that field sits in the sentence text: its comma field, which part of that field it
 * holds, and what kind of repeated instance it belongs to. The first test ties the places to the
 * catalogue's field counts, the second checks that places run in sentence order, and the third
 * checks known placements found through the catalogue text.
 */
#include "nmea/catalogue.h"
#include "nmea/field_places.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

TEST(FieldPlaces, EveryCatalogueFieldHasAPlaceAndNothingElse) {
    for (int s = 1; s <= Sentence_Count; ++s) {
        const int count = static_cast<int>(Sentence_Fields(s).size());
        for (int f = 0; f < count; ++f)
            EXPECT_NE(Place_Of_Field(s, f), nullptr) << "sentence " << s << " field " << f;
        // count is one past the last field, so a null result here shows that the sentence has no
        // extra places beyond its catalogue fields.
        EXPECT_EQ(Place_Of_Field(s, count), nullptr) << "sentence " << s;
    }
    EXPECT_EQ(Place_Of_Field(0, 0), nullptr);
    EXPECT_EQ(Place_Of_Field(64, 0), nullptr);
    // A negative field index also gives no place.
    EXPECT_EQ(Place_Of_Field(7, -1), nullptr);
}

// Fields are listed in sentence order: a place never goes back more than one
// comma field (a coordinate's minutes may follow its direction). The GSV
// signal ID sits after the satellite blocks, wherever they end.
TEST(FieldPlaces, CommaFieldsFollowTheSentenceOrder) {
    for (int s = 1; s <= Sentence_Count; ++s) {
        const int count = static_cast<int>(Sentence_Fields(s).size());
        int last = -1;
        for (int f = 0; f < count; ++f) {
            const auto* place = Place_Of_Field(s, f);
            if (place->instance == Field_Instance::Signal_Id)
                continue;
            // The +1 allows one step back: comma 2 after comma 3 passes because 2 + 1 >= 3, while
            // comma 1 after comma 3 fails.
            EXPECT_GE(place->comma + 1, last) << "sentence " << s << " field " << f;
            last = place->comma;
        }
    }
}

// field is the catalogue description, matched exactly, including doubled blanks such as GSA's
// VDOP.
struct Place_Case {
    const char* sentence;
    const char* field; // catalogue text
    int comma;
    Field_Part part;
    Field_Instance instance;
};

// Checked against the standard layouts of the sentences.
const Place_Case Cases[] = {
    {"ZDA", "year [decimal]", 3, Field_Part::Whole, Field_Instance::None},
    {"ZDA", "decimal-fraction of seconds [decimal]", 0, Field_Part::Fraction, Field_Instance::None},
    {"GGA", "Latitude, Minutes [floating point]", 1, Field_Part::Angle_Minutes,
     Field_Instance::None},
    {"GGA", "Longitude, Direction [character]", 4, Field_Part::Whole, Field_Instance::None},
    {"GGA", "Differential reference station ID [decimal]", 13, Field_Part::Whole,
     Field_Instance::None},
    {"GLL", "Longitude, Degrees [decimal]", 2, Field_Part::Degrees, Field_Instance::None},
    {"GLL", "Mode Indicator [character]", 6, Field_Part::Whole, Field_Instance::None},
    {"RMC", "Date, Year [decimal]", 8, Field_Part::Year, Field_Instance::None},
    {"RMC", "Navigational status [character]", 12, Field_Part::Whole, Field_Instance::None},
    {"RMC", "Course Over Ground, degrees True [floating point]", 7, Field_Part::Whole,
     Field_Instance::None},
    {"GSV", "Azimuth, degrees True, 000 to 359 [decimal]", 5, Field_Part::Whole,
     Field_Instance::Satellite},
    {"GSV", "Sentence number [decimal]", 1, Field_Part::Whole, Field_Instance::Fragment},
    {"VDM", "Encapsulated ITU-R M.1371 radio message [char]", 4, Field_Part::Whole,
     Field_Instance::Fragment},
    {"XDR", "Transducer ID [character string] (20 characters)", 3, Field_Part::Whole,
     Field_Instance::Group},
    {"GSA", "VDOP  [floating point]", 16, Field_Part::Whole, Field_Instance::None},
    {"VTG", "Mode Indicator [character]", 8, Field_Part::Whole, Field_Instance::None},
    {"MDA", "Wind speed, meters/second, Unit [character]", 19, Field_Part::Whole,
     Field_Instance::None},
    {"$PAPS", "Status word, hex [integer]", 18, Field_Part::Hex, Field_Instance::None},
    {"$VTHA3", "Alarm, Value [decimal]", 0, Field_Part::Whole, Field_Instance::Group},
};

TEST(FieldPlaces, StandardLayouts) {
    for (const auto& c : Cases) {
        SCOPED_TRACE(std::string(c.sentence) + " / " + c.field);
        const int s = Find_Sentence(c.sentence);
        int f = -1;
        // Keeps the last index whose text matches; if none does, f stays -1 and ASSERT_GE ends
        // this case.
        for (std::size_t i = 0; i < Sentence_Fields(s).size(); ++i)
            if (Sentence_Fields(s)[i].Field == c.field)
                f = static_cast<int>(i);
        ASSERT_GE(f, 0);
        const auto* place = Place_Of_Field(s, f);
        ASSERT_NE(place, nullptr);
        EXPECT_EQ(place->comma, c.comma);
        EXPECT_EQ(place->part, c.part);
        EXPECT_EQ(place->instance, c.instance);
    }
}

} // namespace
} // namespace vantorel
