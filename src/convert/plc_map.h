#pragma once

#include "app/workspace.h"
#include "comm/pargen.h"
#include "convert/value_encoding.h"
#include "image/rule_meaning.h"
#include "nmea/access_file.h"
#include "text/ui_texts.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The register map a PLC programmer reads: one line per rule that reaches the
// image, in position order, with the Modbus registers that hold its value, the
// type to read them as, the byte order after the swaps and the scale that
// undoes the post operation.
namespace vantorel::emu {

struct Register_Line {
    int row = 0; // in the access file, from 1
    std::string channel, sentence, field;
    int instance = 0;
    int post_op = 0; // code 0..8
    int position = 0;
    Field_Format format{};
    // The bytes the device fills: format.size unless the array's end cuts the
    // value; 0 for a position beyond it.
    int length = 0;
    std::uint8_t swaps = 0;
    std::string mnemonic;
    // Another rule's value in one of the same registers: its row and the
    // register, one entry for each register they share.
    struct Shared {
        int row;
        int reg;
    };
    std::vector<Shared> shares_with;
    // The rule as read, for the notes on how the image holds it.
    Rule_Meaning rule;

    bool Has_Registers() const { return length > 0; }
    int First_Register() const { return position / 2; }
    int Last_Register() const { return (position + length - 1) / 2; }
    bool Odd_Start() const { return Has_Registers() && position % 2 != 0; }
    bool Is_Number() const;
    // The byte order a master sees, A the most significant byte (first four).
    std::string Byte_Order() const;
    // The factor that turns the register value back into the field's value.
    double Scale() const;
};

// The lines of the image compiled from the settings and rules, each with its
// row among the rules (from 1); a rule the device does not fill at all is a
// line without registers.
std::vector<Register_Line> Build_Register_Map(const ParGen_File& pargen,
                                              const std::vector<Access_Rule>& rules);
// The same from the configuration's saved files. Throws File_Error for a file
// that does not parse.
std::vector<Register_Line> Build_Register_Map(const Workspace& ws);

enum class Map_Format { Csv, Json, Markdown, Html };

// The format a file's extension names (.csv, .json, .md, .html, .htm; any
// case); nullopt for another.
std::optional<Map_Format> Map_Format_Of(const std::filesystem::path& file);

// The map in a format, its texts from the table; title names the configuration.
std::string Write_Register_Map(const std::vector<Register_Line>& lines, Map_Format format,
                               const UI_Texts_Table& texts, const std::string& configuration);

} // namespace vantorel::emu
