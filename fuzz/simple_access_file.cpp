// The access table file as the simple sentence window loads it: any file must
// load, check, and save to a document that loads back to itself. The input's
// length picks the channel mask.
#include "fuzz_support.h"
#include "nmea/simple_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    static Simple_Access_Table table;
    const Xml_File file = Parse_Xml(fuzz::As_Text(data, size));
    if (!file.Parsed())
        return 0;
    const int mask = static_cast<int>(size % 8);
    table.Load_Document(file, mask);
    (void)table.Controllo_dati(fuzz::English_Texts());
    fuzz::Check_Round_Trip(table, mask);
    return 0;
}
