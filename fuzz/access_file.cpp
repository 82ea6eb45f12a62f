// The access table file as the NMEA 0183 access window loads it: any file must
// load, check, warn, propose positions, give an objects map, and save to a
// document that loads back to itself. The input's length picks the channel
// mask, so every mask is reached.
#include "fuzz_support.h"
#include "nmea/access_table.h"
#include "nmea/objects_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    static Access_Table table;
    const std::string_view input = fuzz::As_Text(data, size);
    const Xml_File file = Parse_Xml(input);
    if (!file.Parsed())
        return 0;
    const int mask = static_cast<int>(size % 8);
    table.Load_Document(file, mask);
    (void)table.Controllo_dati(fuzz::English_Texts());
    (void)table.Over_Table_Warning(fuzz::English_Texts());
    (void)table.Fewer_Rules_Question(fuzz::English_Texts());
    for (int row = 1; row <= Access_Row_Count; row += 9)
        (void)table.Get_Last_Position(row);

    const fuzz::Fuzz_Configuration& conf = fuzz::Configuration();
    fuzz::Fuzz_Configuration::Put(conf.ws().File_NMEA_Access, input);
    (void)Objects_Map_Text(conf.ws().File_NMEA_Access);

    fuzz::Check_Round_Trip(table, mask);
    return 0;
}
