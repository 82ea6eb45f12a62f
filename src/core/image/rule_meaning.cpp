/*
 * Works out what each row of the access file means, both as the access window would show it and as
 * the compiled image would take it. It records why an enabled rule is left out and notes each text
 * the two read differently. For each row, Interpret_Rules runs Window_Of, then Read_Slot, then
 * Leave_Out. Read_Slot must come first, because Leave_Out reads slot.channel, slot.sentence and
 * resolved. Only rules still in the image and within the slot count get the Note_ checks.
 */
#include "image/rule_meaning.h"

#include "image/bank.h"
#include "nmea/catalogue.h"
#include "nmea/simple_table.h"
#include "util/ascii.h"
#include "util/int_conv.h"

#include <algorithm>

namespace vantorel {

namespace {

// The number of bytes in the device's data array, covering positions 0 through Max_Position.
constexpr int Data_Bytes = Max_Position + 1;

std::string_view View(const std::optional<std::string>& text) {
    return text ? std::string_view(*text) : std::string_view();
}

std::string Upper_Trimmed(const std::optional<std::string>& text) {
    return Upper_Case(Trim(View(text)));
}

// The swap marks as the image reads them: "Y" after trimming and upper-casing.
bool Mark_Set(const std::optional<std::string>& text) {
    return Upper_Trimmed(text) == "Y";
}

// Why a row with this channel text gets no channel code.
Left_Out Channel_Reason(const std::string& channel, const ParGen_File& pargen) {
    if (channel.empty())
        return Left_Out::No_Channel;
    if (!pargen.Exists)
        return Left_Out::No_Settings;
    // Old_RS485_1_Name is accepted as another spelling of RS485_1. Any other text goes through
    // Channel_Code, and a negative result means the name is unknown.
    const int code = channel == Old_RS485_1_Name ? Channel_RS485_1 : Channel_Code(channel);
    if (code < 0)
        return Left_Out::Channel_Unknown;
    return pargen.Enable_Text[static_cast<std::size_t>(code)] ? Left_Out::Channel_Off
                                                              : Left_Out::Channel_Not_Saved;
}

// Reads the slot's values from the texts, whatever the channel.
void Read_Slot(Rule_Meaning& m, std::uint8_t mask) {
    const Access_Rule& rule = m.raw;
    Rule_Slot& s = m.slot;
    // Serial_To_Code gives a negative code for a channel the mask leaves off. Leave_Out tests that
    // before the sentence, so a fully resolved rule can still be left out for its channel.
    s.channel = Serial_To_Code(Upper_Trimmed(rule.Serial_Channel), mask);
    s.sentence = Find_Sentence(Upper_Trimmed(rule.Sentence));
    // A sentence outside 1..Sentence_Count, or one that is unsupported, stops here with resolved
    // false. The remaining slot values keep their zero defaults.
    if (s.sentence < 1 || s.sentence > Sentence_Count || !Sentence_Supported(s.sentence))
        return;
    s.field = GetIndexDataField(s.sentence, Upper_Trimmed(rule.DataField));
    if (s.field < 0)
        return;
    m.resolved = true;
    // Only fields that have an instance index store one. The number is masked to its low byte, so
    // 257 is stored as 1.
    if (Find_Instance_Index(s.sentence, s.field) != nullptr)
        s.instance = Str_To_Int_Def(Trim(View(rule.Index)), 0) & 0xFF;
    s.post_op = GetIndexPostOperation(Trim(View(rule.PortOperation)));
    s.swaps = (Mark_Set(rule.SwapAll) ? bank::Swap_Bytes : 0) |
              (Mark_Set(rule.Swap16) ? bank::Swap_Words : 0);
    // The position is kept to 16 bits as stored, so 65537 becomes 1.
    s.position = Str_To_Int_Def(Trim(View(rule.Position)), 0) & 0xFFFF;
    m.length = Sentence_Field(s.sentence, s.field)->Dimension;
    // Counts the bytes of the value that fall inside the data array. For example, with Data_Bytes
    // of 2000, a length of 8 at position 1996 fills 4 bytes, and position 2000 or beyond fills
    // none.
    m.filled = s.position < Data_Bytes ? std::min(m.length, Data_Bytes - s.position) : 0;
}

// Why the rule is not in the image, in the order the compiler looks.
void Leave_Out(Rule_Meaning& m, const ParGen_File& pargen) {
    const Access_Rule& rule = m.raw;
    const auto leave_out = [&m](Left_Out reason, const std::optional<std::string>& text) {
        m.left_out = reason;
        m.left_out_text = Text_Or(text, "");
    };
    // A rule disabled for the image is reported only when the window shows it enabled. A row
    // disabled in both places gets no reason.
    if (!m.image_enabled) {
        if (rule.Window_Enabled())
            leave_out(Left_Out::Enable_Not_Y, rule.Enable);
    } else if (m.slot.channel < 0) {
        leave_out(Channel_Reason(Upper_Trimmed(rule.Serial_Channel), pargen), rule.Serial_Channel);
    } else if (!m.resolved) {
        // Reruns Read_Slot's sentence test to tell whether the sentence or the field stopped
        // resolution.
        if (m.slot.sentence < 1 || m.slot.sentence > Sentence_Count ||
            !Sentence_Supported(m.slot.sentence))
            leave_out(Left_Out::Sentence_Unknown, rule.Sentence);
        else
            leave_out(Left_Out::Field_Unknown, rule.DataField);
    }
}

void Note_Position(Rule_Meaning& m) {
    const std::string text = Text_Or(m.raw.Position, "");
    const std::string_view trimmed = Trim(text);
    const std::optional<std::int32_t> value = Str_To_Int(trimmed);
    const std::string taken = std::to_string(m.slot.position);
    // Only one of these notices is raised, in this order: not a number, then out of range, then
    // any spelling other than plain decimal without blanks.
    if (!value)
        m.notices.push_back({Rule_Note::Position_Not_Number, "Position", text, taken});
    else if (*value < 0 || *value > Max_Position)
        m.notices.push_back({Rule_Note::Position_Outside, "Position", text, taken});
    else if (trimmed != text || !Str_To_Int(text, Int_Digits::Decimal))
        m.notices.push_back({Rule_Note::Position_Spelling, "Position", text, taken});
    // Only a partial cut is noted. A value lying wholly beyond the array has filled 0 and gets no
    // Value_Cut.
    if (m.filled > 0 && m.filled < m.length)
        m.notices.push_back({Rule_Note::Value_Cut, "Position", text, std::to_string(m.filled)});
}

void Note_Post_Op(Rule_Meaning& m) {
    if (!m.raw.PortOperation)
        return; // the window shows "None" and the image takes it
    const std::string& text = *m.raw.PortOperation;
    const std::string_view trimmed = Trim(text);
    // An unknown text is reported as taken as the first post operation. A known text with
    // surrounding blanks is reported with its trimmed form.
    if (Get_PostOperatin(trimmed).empty())
        m.notices.push_back(
            {Rule_Note::Post_Op_Unknown, "PortOperation", text, std::string(Post_Operations[0])});
    else if (trimmed != text)
        m.notices.push_back(
            {Rule_Note::Post_Op_Spelling, "PortOperation", text, std::string(trimmed)});
}

void Note_Marks(Rule_Meaning& m) {
    for (const Access_Attribute& a : Access_Attributes) {
        const std::optional<std::string>& mark = m.raw.*a.member;
        // Only the two swap marks are checked. An absent mark, or exactly Y or N, raises nothing,
        // so "y" gives a notice saying it is read as Y.
        if ((a.member != &Access_Rule::SwapAll && a.member != &Access_Rule::Swap16) || !mark ||
            *mark == "Y" || *mark == "N")
            continue;
        m.notices.push_back({Rule_Note::Mark_Spelling, a.name, *mark, Mark_Set(mark) ? "Y" : "N"});
    }
}

void Note_Index(Rule_Meaning& m) {
    const Instance_Index* index = Find_Instance_Index(m.slot.sentence, m.slot.field);
    if (index == nullptr)
        return;
    // The access window's check reads the text as it stands.
    const std::string text = Text_Or(m.raw.Index, "");
    // Unlike Read_Slot, this reads the text untrimmed to match the window's check. A text that
    // does not read as a number gives -1, which is always outside the range.
    const int value = Str_To_Int_Def(text, -1);
    // The valid range runs from 1 to the index's High. The notice carries the low byte the image
    // stored.
    if (value < 1 || value > index->High)
        m.notices.push_back(
            {Rule_Note::Index_Outside, "Index", text, std::to_string(m.slot.instance)});
}

// A text the image takes that the access window shows as an empty cell.
void Note_Window(Rule_Meaning& m, const std::vector<std::string>& offered) {
    const std::string channel = Text_Or(m.raw.Serial_Channel, "");
    const std::string sentence = Text_Or(m.raw.Sentence, "");
    const std::string field = Text_Or(m.raw.DataField, "");
    // Each row gets at most one Window_Loses notice. The channel is checked first (a non-blank
    // channel the window does not offer), then an unmapped sentence, then an unmapped field.
    if (!Trim(channel).empty() &&
        std::find(offered.begin(), offered.end(), channel) == offered.end())
        m.notices.push_back({Rule_Note::Window_Loses, "Serial_Channel", channel, ""});
    else if (m.window.sentence.empty())
        m.notices.push_back({Rule_Note::Window_Loses, "Sentence", sentence, ""});
    else if (m.window.field.empty())
        m.notices.push_back({Rule_Note::Window_Loses, "DataField", field, ""});
}

} // namespace

Window_View Window_Of(const Access_Rule& rule, int window_mask) {
    const std::vector<std::string> offered = Offered_Channels(window_mask);
    // A missing channel falls back to the RS232 name only when the mask includes RS232. A channel
    // outside the offered list stays empty.
    const std::string default_channel = (window_mask & Mask_RS232)
                                            ? std::string(Serial_Channel_Names[Channel_RS232])
                                            : std::string();
    Window_View view;
    view.enabled = rule.Window_Enabled();
    const std::string channel = Text_Or(rule.Serial_Channel, default_channel);
    if (std::find(offered.begin(), offered.end(), channel) != offered.end())
        view.channel = channel;
    view.sentence = Get_Sentence(Text_Or(rule.Sentence, ""));
    view.index = Text_Or(rule.Index, "");
    view.field = Get_DataField(Text_Or(rule.DataField, ""), view.sentence);
    view.post_op = Get_PostOperatin(Text_Or(rule.PortOperation, Post_Operations[0]));
    // The window ticks what the image swaps, so that saving keeps the swap.
    view.swap_all = Mark_Set(rule.SwapAll);
    view.swap16 = Mark_Set(rule.Swap16);
    view.position = Text_Or(rule.Position, "");
    view.mnemonic = Text_Or(rule.Mnemonic, "");
    return view;
}

Simple_View Simple_Window_Of(const Access_Rule& rule) {
    Simple_View view;
    view.enable = Text_Or(rule.Enable, "Y");
    view.sentence = std::string(Trim(Text_Or(rule.Sentence, "")));
    // The index cell is filled only for sentences whose index is editable, judged on the
    // upper-cased sentence.
    if (Simple_Index_Editable(Upper_Case(view.sentence)))
        view.index = std::string(Trim(Text_Or(rule.Index, "")));
    view.channel = Get_Serial_Channel(Text_Or(rule.Serial_Channel, ""));
    view.mnemonic = Text_Or(rule.Mnemonic, "");
    return view;
}

std::vector<Rule_Meaning> Interpret_Rules(const ParGen_File& pargen,
                                          const std::vector<Access_Rule>& rules) {
    const int window_mask = Window_Channel_Mask(pargen);
    const std::vector<std::string> offered = Offered_Channels(window_mask);
    // Without ParGen.xml, the image uses a fixed mask in place of the settings.
    const std::uint8_t mask = pargen.Exists ? Image_Channel_Mask(pargen) : no_pargen::Image_Mask;
    std::vector<Rule_Meaning> meanings;
    meanings.reserve(rules.size());
    std::size_t slots = 0;
    for (const Access_Rule& rule : rules) {
        Rule_Meaning& m = meanings.emplace_back();
        // Row numbers count from 1 in file order, because the size is read after this row is
        // added.
        m.row = static_cast<int>(meanings.size());
        m.raw = rule;
        m.window = Window_Of(rule, window_mask);
        m.image_enabled = rule.Image_Enabled();
        Read_Slot(m, mask);
        Leave_Out(m, pargen);
        if (!m.In_Image())
            continue;
        // Slots go to rules in file order. Once bank::Item_Slots are taken, every later rule that
        // would be in the image is marked Image_Full, and it gets no notices.
        if (slots == bank::Item_Slots) {
            m.left_out = Left_Out::Image_Full;
            continue;
        }
        ++slots;
        Note_Position(m);
        Note_Post_Op(m);
        Note_Marks(m);
        Note_Index(m);
        Note_Window(m, offered);
    }
    return meanings;
}

} // namespace vantorel
