/*
 * Produces the objects map: one semicolon-separated line per image byte range, naming sentence,
 * field, channel and mnemonic. The rules are read from the access file and interpreted with
 * default communication settings. Each image-enabled rule is expanded into all its sentence's
 * fields, each taking consecutive byte numbers. The text is converted to CP1252 and written
 * atomically.
 */
#include "nmea/objects_map.h"

#include "image/rule_meaning.h"
#include "nmea/access_file.h"
#include "nmea/catalogue.h"
#include "util/ascii.h"
#include "util/codepage.h"
#include "util/file_io.h"

namespace vantorel {

namespace {

constexpr std::string_view Line_End = "\r\n";

} // namespace

// Worked example: first 4, count 3 gives "4-5-6"; a count of 0 gives "".
std::string Byte_List(int first, int count) {
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            list += '-';
        list += std::to_string(first + i);
    }
    return list;
}

std::string Objects_Map_Text(const std::filesystem::path& file_access) {
    std::string text(Objects_Map_Header);
    text += Line_End;
    int counter = 0;
    // The export takes the rules the image takes by their Enable mark, whatever
    // the communication settings.
    for (const Rule_Meaning& m : Interpret_Rules(ParGen_File{}, Read_Access_File(file_access))) {
        if (!m.image_enabled)
            continue;
        const Access_Rule& rule = m.raw;
        const std::string sentence = Text_Or(rule.Sentence, "");
        const std::string tail =
            ";" + Text_Or(rule.Serial_Channel, "") + ";" + Text_Or(rule.Mnemonic, "") + ";";
        // counter runs across all rules, so each field's bytes follow the previous field's. A
        // sentence not in the catalogue adds no lines and no bytes.
        for (const TFieldSentence& f : Sentence_Fields(Find_Sentence(sentence))) {
            text += Byte_List(counter, f.Dimension) + ";" + sentence + ";" + f.Field + tail;
            text += Line_End;
            counter += f.Dimension;
        }
    }
    return text;
}

void Create_Objects_Map(const Workspace& ws, const std::filesystem::path& file_name) {
    Write_File_Atomic(file_name, Utf8_To_Cp1252(Objects_Map_Text(ws.File_NMEA_Access)));
}

std::string With_Csv_Extension(std::string_view name) {
    // The extension is compared case-insensitively: "map.CSV" is kept as is, while "map" becomes
    // "map.csv".
    const bool has_csv = name.size() >= 4 && Upper_Case(name.substr(name.size() - 4)) == ".CSV";
    return has_csv ? std::string(name) : std::string(name) + ".csv";
}

} // namespace vantorel
