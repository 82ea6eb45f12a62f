/*
 * Answers lookups on the NMEA sentence catalogue: sentence numbers from identifiers, the fields of
 * each sentence, which fields carry an instance index, and the codes of post operations and serial
 * channels. NMEA0183_Map builds the per-sentence field lists once, from the flat Field_Entries
 * table, and every field lookup goes through it. Sentence numbers are 1-based and live in slot
 * n-1. A number outside 1..Sentence_Count gives -1, an empty list, nullptr or "" rather than
 * reaching the arrays.
 */
#include "nmea/catalogue.h"

#include "nmea/catalogue_data.h"
#include "util/ascii.h"

#include <algorithm>

namespace vantorel {

// Built on first call. Entries are appended in table order, so a field's index is its position
// among the entries of the same sentence.
const TMNEA0183_Map& NMEA0183_Map() {
    static const TMNEA0183_Map map = [] {
        TMNEA0183_Map m;
        for (const Field_Entry& e : Field_Entries)
            m[static_cast<std::size_t>(e.Sentence - 1)].push_back(
                {std::string(e.Field), e.Dimension});
        return m;
    }();
    return map;
}

// Linear scan with exact-case comparison. The first match wins, so a repeated identifier resolves
// to its lowest number.
int Find_Sentence(std::string_view id) {
    for (int n = 1; n <= Sentence_Count; ++n) {
        if (NMEA0183_Sentences[static_cast<std::size_t>(n - 1)].Sentence == id)
            return n;
    }
    return -1;
}

bool Sentence_Supported(int number) {
    return number >= 1 && number <= Sentence_Count &&
           NMEA0183_Sentences[static_cast<std::size_t>(number - 1)].Supported;
}

// The static empty vector lets callers keep a reference for an unknown number. This does not check
// Supported: it relies on the map holding no fields for unsupported sentences.
const std::vector<TFieldSentence>& Sentence_Fields(int number) {
    static const std::vector<TFieldSentence> none;
    if (number < 1 || number > Sentence_Count)
        return none;
    return NMEA0183_Map()[static_cast<std::size_t>(number - 1)];
}

// A negative index or one past the sentence's field count gives nullptr, as does an unknown
// sentence, whose list is empty.
const TFieldSentence* Sentence_Field(int number, int field_index) {
    const std::vector<TFieldSentence>& fields = Sentence_Fields(number);
    if (field_index < 0 || field_index >= static_cast<int>(fields.size()))
        return nullptr;
    return &fields[static_cast<std::size_t>(field_index)];
}

std::vector<std::string> Supported_Sentences() {
    std::vector<std::string> ids;
    for (const TNMEA0183_Sentence& s : NMEA0183_Sentences) {
        if (s.Supported)
            ids.emplace_back(s.Sentence);
    }
    return ids;
}

namespace {

// GSV 10, VDM 25, XDR 34, $PJELA 35, $VTHA0..$VTHS0 41..47.
constexpr std::array<Instance_Index, 6> Instance_Indexes = {{
    {10, 10, 3, 6, 36, 1044},  // GSV satellite fields: satellite 1..36
    {10, 10, 1, 1, 9, 1045},   // GSV message number
    {25, 25, 1, 5, 9, 1045},   // VDM
    {34, 34, 0, -1, 10, 1042}, // XDR
    {35, 35, 0, -1, 50, 1043}, // $PJELA
    {41, 47, 0, -1, 32, 1046}, // $VTHA0 to $VTHS0
}};

} // namespace

// The first matching rule in table order wins. For GSV (10), field 4 matches the first rule (High
// 36) and field 1 matches the second (High 9). Field 2 matches neither and gives nullptr. A
// Last_Field of -1 accepts any field.
const Instance_Index* Find_Instance_Index(int sentence, int field) {
    for (const Instance_Index& rule : Instance_Indexes) {
        if (sentence >= rule.First_Sentence && sentence <= rule.Last_Sentence &&
            (rule.Last_Field < 0 || (field >= rule.First_Field && field <= rule.Last_Field)))
            return &rule;
    }
    return nullptr;
}

// Fields are ignored here, so GSV counts even though some of its fields carry no index.
bool Has_Instance_Index(int sentence) {
    return std::any_of(Instance_Indexes.begin(), Instance_Indexes.end(),
                       [sentence](const Instance_Index& rule) {
                           return sentence >= rule.First_Sentence && sentence <= rule.Last_Sentence;
                       });
}

int GetIndexDataField(int ind_sent, std::string_view upper_field) {
    // The compared form of every description, made once: the position
    // proposal looks fields up for every row above the edited one.
    static const std::array<std::vector<std::string>, Sentence_Count> upper = [] {
        std::array<std::vector<std::string>, Sentence_Count> u;
        for (std::size_t n = 0; n < u.size(); ++n) {
            for (const TFieldSentence& f : NMEA0183_Map()[n])
                u[n].push_back(Upper_Case(Trim(f.Field)));
        }
        return u;
    }();
    // The stored descriptions are trimmed but upper_field is not, so an argument with surrounding
    // spaces never matches.
    if (ind_sent < 1 || ind_sent > Sentence_Count)
        return -1;
    const std::vector<std::string>& fields = upper[static_cast<std::size_t>(ind_sent - 1)];
    const auto it = std::find(fields.begin(), fields.end(), upper_field);
    return it == fields.end() ? -1 : static_cast<int>(it - fields.begin());
}

// An unknown identifier gives -1 from Find_Sentence, which Sentence_Supported rejects, so the
// result is "".
std::string Get_Sentence(std::string_view sentence) {
    return Sentence_Supported(Find_Sentence(sentence)) ? std::string(sentence) : std::string();
}

// An unknown sentence yields an empty field list, so any field gives "".
std::string Get_DataField(std::string_view field, std::string_view sentence) {
    const std::vector<TFieldSentence>& fields = Sentence_Fields(Find_Sentence(sentence));
    const bool found = std::any_of(fields.begin(), fields.end(),
                                   [&](const TFieldSentence& f) { return f.Field == field; });
    return found ? std::string(field) : std::string();
}

// An unknown text returns 0, the same code as "None". Get_PostOperatin tells the two apart.
int GetIndexPostOperation(std::string_view post_ope) {
    const auto it = std::find(Post_Operations.begin(), Post_Operations.end(), post_ope);
    return it == Post_Operations.end() ? 0 : static_cast<int>(it - Post_Operations.begin());
}

std::string Get_PostOperatin(std::string_view post_ope) {
    const auto it = std::find(Post_Operations.begin(), Post_Operations.end(), post_ope);
    return it == Post_Operations.end() ? std::string() : std::string(post_ope);
}

// The older name Old_RS485_1_Name is not in the list, so it returns -1 here.
int Channel_Code(std::string_view name) {
    const auto it = std::find(Serial_Channel_Names.begin(), Serial_Channel_Names.end(), name);
    return it == Serial_Channel_Names.end() ? -1
                                            : static_cast<int>(it - Serial_Channel_Names.begin());
}

} // namespace vantorel
