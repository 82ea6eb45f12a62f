// Language files come from users and translators: any bytes must load.
#include "text/ui_texts.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static vantorel::UI_Texts_Table texts = [] {
        vantorel::UI_Texts_Table t;
        t.Load_Default_Texts();
        return t;
    }();
    texts.Read_Lang_Bytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (texts.UI_Texts_Count() != vantorel::UI_Texts_Table::Slot_Count)
        __builtin_trap();
    return 0;
}
