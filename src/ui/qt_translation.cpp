/*
 * Installs the toolkit's own translation catalogue for a UI language, replacing the one installed
 * before. A function-static pointer keeps the installed translator across calls.
 */
#include "ui/qt_translation.h"

#include "app/lang_list.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace vantorel::ui {

void Use_Qt_Translation(const std::string& language) {
    static QTranslator* installed = nullptr;
    // The old catalogue goes first, so a language without a locale code, such as English, leaves
    // none installed.
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    const std::string code = Locale_Of_Language(language);
    if (code.empty())
        return;
    auto translator = std::make_unique<QTranslator>();
    // "qt_" names the catalogue of all the toolkit's modules.
    if (!translator->load(QStringLiteral("qt_") + QString::fromStdString(code),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    // If loading fails, the unique_ptr deletes the translator and nothing is installed.
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
}

} // namespace vantorel::ui
