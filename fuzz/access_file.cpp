// Access table files of any content, loaded as both windows load them, then
// checked and written back to a document.
#include "nmea/access_table.h"
#include "nmea/simple_table.h"
#include "util/xml.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    static Access_Table access;
    static Simple_Access_Table simple;
    static const UI_Texts_Table texts = [] {
        UI_Texts_Table t;
        t.Load_Default_Texts();
        return t;
    }();
    const Xml_File file = Parse_Xml(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!file.Parsed())
        return 0;
    const int mask = static_cast<int>(size % 8);
    access.Load_Document(file, mask);
    simple.Load_Document(file, mask);
    (void)access.Controllo_dati(texts);
    (void)simple.Controllo_dati(texts);
    (void)access.Get_Last_Position(static_cast<int>(size % Access_Row_Count) + 1);
    pugi::xml_document out;
    access.Build_Document(out);
    simple.Build_Document(out);
    return 0;
}
