#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The NMEA 0183 sentence catalogue: which sentences the device knows, their
// fields and sizes, the post operations and the serial channels. Sentence
// numbers (1..63), field indexes, post-operation codes and channel codes are
// what the binary image stores, so their order never changes.
namespace vantorel {

struct TNMEA0183_Sentence {
    std::string_view Sentence; // compared with exact case
    bool Supported;
};

struct TFieldSentence {
    std::string Field;      // description with its type tag, shown and stored as is
    std::int32_t Dimension; // bytes in the data array
};

inline constexpr int Sentence_Count = 63;

extern const std::array<TNMEA0183_Sentence, Sentence_Count> NMEA0183_Sentences;

// Element n-1 holds the fields of sentence n; unsupported sentences have none.
using TMNEA0183_Map = std::array<std::vector<TFieldSentence>, Sentence_Count>;
const TMNEA0183_Map& NMEA0183_Map();

// Sentence number of the identifier (exact case, supported or not); -1 when none.
int Find_Sentence(std::string_view id);
bool Sentence_Supported(int number);
// The fields of sentence `number`; empty for an unsupported or unknown number.
const std::vector<TFieldSentence>& Sentence_Fields(int number);
// The field of a sentence, or nullptr when the number or index is outside.
const TFieldSentence* Sentence_Field(int number, int field_index);
// Identifiers of the supported sentences, in table order.
std::vector<std::string> Supported_Sentences();

// The field index whose trimmed, upper-cased description equals upper_field;
// -1 when the number is outside 1..63 or nothing matches. Callers upper-case.
int GetIndexDataField(int ind_sent, std::string_view upper_field);
// The identifier itself when it names a supported sentence, else "".
std::string Get_Sentence(std::string_view sentence);
// The field itself when it is a description (exact case) of the sentence, else "".
std::string Get_DataField(std::string_view field, std::string_view sentence);

// Sentences that come in several instances (satellites, sensors, ...): a rule
// on one of their fields names its instance by an index, which the image
// stores and the access check keeps within 1..High (else Error_Text).
struct Instance_Index {
    int First_Sentence, Last_Sentence; // sentence numbers
    int First_Field, Last_Field;       // field indexes; Last_Field -1: any field
    int High;
    int Error_Text; // UI text of the access check
};

// The rule of the sentence's field, or nullptr when it carries no index.
const Instance_Index* Find_Instance_Index(int sentence, int field);
// Whether any field of the sentence carries an index.
bool Has_Instance_Index(int sentence);

inline constexpr std::array<std::string_view, 9> Post_Operations = {
    "None", ": 10", ": 100", ": 1000", ": 10000", "x 10", "x 100", "x 1000", "x 10000"};

// Code of the post operation (exact case); 0 ("None") when unknown.
int GetIndexPostOperation(std::string_view post_ope);
// The text itself when it is a post operation, else "".
std::string Get_PostOperatin(std::string_view post_ope);

// Serial channels, by channel code.
inline constexpr std::array<std::string_view, 3> Serial_Channel_Names = {"RS232", "RS485 / RS422",
                                                                         "RS485 2"};
inline constexpr std::string_view Old_RS485_1_Name = "RS485 1"; // read by older tables
inline constexpr int Channel_RS232 = 0;
inline constexpr int Channel_RS485_1 = 1;
inline constexpr int Channel_RS485_2 = 2;
inline constexpr int Mask_RS232 = 1;
inline constexpr int Mask_RS485_1 = 2;
inline constexpr int Mask_RS485_2 = 4;
inline constexpr int Mask_All_Channels = Mask_RS232 | Mask_RS485_1 | Mask_RS485_2;

// Channel code of the name (exact case); -1 when none.
int Channel_Code(std::string_view name);
// The mask bit of a channel code.
constexpr int Channel_Mask_Bit(int code) {
    return 1 << code;
}

} // namespace vantorel
