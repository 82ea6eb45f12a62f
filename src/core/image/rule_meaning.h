#pragma once

#include "comm/pargen.h"
#include "nmea/access_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a row of the access file means, worked out once from its texts and the
// communication settings: what the access window shows, what the image takes,
// and every reason the two differ from what the user wrote. The windows, the
// checks, the compiler, the register map, the rules CSV and diff all read the
// rules through this and nothing else.
namespace vantorel {

// Why an enabled rule of the access file is not in the image.
enum class Left_Out {
    Enable_Not_Y,      // shown enabled in the access window; the image takes only "Y"
    No_Settings,       // no ParGen.xml yet: the image enables no channel
    No_Channel,        // the serial channel is empty
    Channel_Off,       // the channel's enable key in ParGen.xml is not "1"
    Channel_Not_Saved, // the channel's key was never saved: shown on, compiled off
    Channel_Unknown,   // not a serial channel name
    Sentence_Unknown,  // not a supported sentence of the catalogue
    Field_Unknown,     // not a field of the sentence
    Image_Full,        // beyond the rule slots of the image
};

// Why a rule reaches the image other than as written, or the access window
// shows it otherwise than the image takes it.
enum class Rule_Note {
    Position_Not_Number, // the image takes 0
    Position_Spelling,   // not a plain decimal ("0x10", " 12 "): read as a number all the same
    Position_Outside,    // outside 0 to 1999: the image keeps the low 16 bits
    Value_Cut,           // the value runs past the last byte of the data array
    Post_Op_Unknown,     // not one of the nine texts: the image takes "None"
    Post_Op_Spelling,    // one of them with blanks: the window shows an empty cell
    Mark_Spelling,       // a swap mark other than "Y" or "N": read as "Y" or "N"
    Index_Outside,       // an instance index outside its range: the image keeps the low byte
    Window_Loses,        // the window shows the text as an empty cell; saving there loses the rule
};

struct Rule_Notice {
    Rule_Note note;
    std::string attribute; // the access file's attribute it is about
    std::string text;      // as the user wrote it
    std::string taken;     // what the image or the window takes instead
    bool operator==(const Rule_Notice&) const = default;
};

// The bytes of one rule slot, as values.
struct Rule_Slot {
    int sentence = 0; // 1..63
    int position = 0; // as stored: the low 16 bits
    int channel = 0;  // channel code
    int field = 0;    // field index
    int post_op = 0;  // 0..8
    int swaps = 0;    // bank::Swap_Bytes | bank::Swap_Words
    int instance = 0; // as stored: the low byte
    bool operator==(const Rule_Slot&) const = default;
};

// The row as the access window shows it (the cells of columns 1 to 10).
struct Window_View {
    bool enabled = true;
    std::string channel, sentence, index, field, post_op;
    bool swap_all = false, swap16 = false;
    std::string position, mnemonic;
    bool operator==(const Window_View&) const = default;
};

struct Rule_Meaning {
    int row = 0;     // in the file, from 1
    Access_Rule raw; // the texts as the file holds them
    Window_View window;
    bool image_enabled = false; // Enable is exactly "Y"
    // Set when the rule is enabled for the image and still not in it.
    std::optional<Left_Out> left_out;
    std::string left_out_text; // the text the reason is about
    // The slot's values; the channel is -1 when the image has it off. Sentence
    // and field are known when resolved, and so are the values after them.
    Rule_Slot slot;
    bool resolved = false;
    int length = 0; // bytes of the field's value; 0 when not resolved
    int filled = 0; // of them, the bytes the device fills in its data array
    std::vector<Rule_Notice> notices;

    bool In_Image() const { return image_enabled && !left_out; }
};

// The row as the access window shows it with this channel mask of the window.
Window_View Window_Of(const Access_Rule& rule, int window_mask);

// The row as the simple window shows it: a whole sentence per rule.
struct Simple_View {
    std::string enable, sentence, index, channel, mnemonic;
    bool operator==(const Simple_View&) const = default;
};
Simple_View Simple_Window_Of(const Access_Rule& rule);

// Reads every row once, in file order; the image's slots go to the first 128
// rules it takes.
std::vector<Rule_Meaning> Interpret_Rules(const ParGen_File& pargen,
                                          const std::vector<Access_Rule>& rules);

} // namespace vantorel
