#pragma once

#include "text/ui_texts.h"

namespace vantorel::test {

// The built-in English UI text table, made once for all tests.
inline const UI_Texts_Table& English_Texts() {
    static const UI_Texts_Table texts = [] {
        UI_Texts_Table t;
        t.Load_Default_Texts();
        return t;
    }();
    return texts;
}

} // namespace vantorel::test
