// vantorel-screens: saves a picture of every window, in one language, for the
// documentation (scripts/screenshots runs it under a virtual display).
#include "app/settings_file.h"
#include "app/workspace.h"
#include "comm/pargen.h"
#include "convert/plc_map.h"
#include "nmea/access_table.h"
#include "platform/program_folder.h"
#include "ui/TFBoot.h"
#include "ui/TFParGen.h"
#include "ui/TFRegister_Map.h"
#include "ui/TFTry_Emulator.h"
#include "ui/dialog_service.h"
#include "ui/look.h"
#include "ui/program.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace vantorel;

// A program folder with the shipped languages, the settings naming the
// language and a configuration Ship1 with a few rules, so that every window
// shows content.
void Prepare_Home(const fs::path& home, const std::string& language) {
    fs::copy(Shipped_Language_Folder(), home / "LANGUAGE",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Workspace ws;
    Set_Working_Folders(ws, home);
    Set_Build_Constants(ws);
    ws.Last_IP = "192.168.2.205";
    ws.Lang_Name = language;
    Create_Configuration(ws, "Ship1");
    Save_Setting(ws);

    Access_Table table;
    const struct {
        const char* channel;
        const char* sentence;
    } rules[] = {{"RS232", "GGA"}, {"RS232", "RMC"}, {"RS485 / RS422", "HDT"}, {"RS485 2", "GSV"}};
    int row = 1;
    for (const auto& rule : rules) {
        table.Grid().Set_Text(row, Col_Serial_Channel, rule.channel);
        table.Sentence_Picked(row, rule.sentence);
        ++row;
    }
    table.Save(ws.File_NMEA_Access);
}

// Settings with the first two channels on, and rules of each value kind, with
// swaps, an odd position and a shared register, for the register map.
ParGen_File Map_Settings() {
    ParGen_File settings;
    settings.Exists = true;
    settings.Enable_Text = {"1", "1", "0"};
    return settings;
}

std::vector<Access_Rule> Map_Rules() {
    const struct {
        const char *channel, *sentence, *field, *operation, *swap_all, *swap16, *position,
            *mnemonic;
    } rows[] = {
        {"RS232", "GGA", "Latitude, Minutes [floating point]", "None", "N", "N", "0", "Lat min"},
        {"RS232", "GGA", "Longitude, Minutes [floating point]", "x 10", "Y", "Y", "4", "Lon x10"},
        {"RS485 / RS422", "ZDA", "year [decimal]", "None", "Y", "N", "8", "Year"},
        {"RS232", "GGA", "Latitude, Direction [character]", "None", "N", "N", "10", "N/S"},
        {"RS485 / RS422", "ZDA", "local zone hours [decimal +/-]", "None", "N", "N", "11", "Zone"},
        {"RS232", "DTM", "Local datum code [string of 3 characters]", "None", "N", "N", "12",
         "Datum"},
        {"RS232", "HDT", "Heading, degrees True, Number [floating point]", ": 10", "N", "Y", "16",
         "Heading"},
    };
    std::vector<Access_Rule> rules;
    for (const auto& r : rows)
        rules.push_back({"Y", r.channel, r.sentence, "", r.field, r.operation, r.swap_all, r.swap16,
                         r.position, r.mnemonic});
    return rules;
}

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

bool Save_Picture(QWidget& window, const QDir& out, const QString& name) {
    Settle(150);
    const QString file = out.filePath(name + QStringLiteral(".png"));
    if (!window.grab().save(file)) {
        std::fprintf(stderr, "vantorel-screens: cannot write %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// One picture of the window (Name.png), or one per page when it has pages
// (Name-PageName.png).
bool Shoot(QWidget& window, const QDir& out, const QString& name) {
    window.show();
    Settle(100);
    bool ok = true;
    QTabWidget* tabs = nullptr; // the window's own, not those of the windows it owns
    for (QTabWidget* candidate : window.findChildren<QTabWidget*>())
        if (candidate->window() == &window && tabs == nullptr)
            tabs = candidate;
    if (tabs == nullptr) {
        ok = Save_Picture(window, out, name);
    } else {
        QTabWidget& pages = *tabs;
        for (int i = 0; i < pages.count(); ++i) {
            if (!pages.isTabVisible(i))
                continue;
            pages.setCurrentIndex(i);
            const QString page = pages.widget(i)->objectName();
            const QString suffix = page.isEmpty() ? QString::number(i + 1) : page;
            ok = Save_Picture(window, out, name + QLatin1Char('-') + suffix) && ok;
        }
        pages.setCurrentIndex(0);
    }
    window.hide();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vantorel-screens"));

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption lang({QStringLiteral("lang")}, QStringLiteral("Language (English)."),
                                  QStringLiteral("NAME"), QStringLiteral("English"));
    const QCommandLineOption out({QStringLiteral("out")}, QStringLiteral("Folder of the pictures."),
                                 QStringLiteral("DIR"), QStringLiteral("."));
    parser.addOptions({lang, out});
    parser.process(app);

    QTemporaryDir home;
    const QDir out_dir(parser.value(out));
    if (!home.isValid() || !out_dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "vantorel-screens: cannot prepare the folders\n");
        return 1;
    }
    try {
        Prepare_Home(fs::path(home.path().toStdString()), parser.value(lang).toStdString());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorel-screens: %s\n", e.what());
        return 1;
    }

    ui::Apply_Look();
    ui::Dialog_Service dialogs;
    ui::Program program(fs::path(home.path().toStdString()), dialogs, [] { return false; });
    if (program.Context().ws.Lang_Name != parser.value(lang).toStdString()) {
        std::fprintf(stderr, "vantorel-screens: no language %s\n", qPrintable(parser.value(lang)));
        return 1;
    }
    // A variant of a window gets its own picture: prepare the window, then
    // Shoot it under another name.
    bool ok = true;
    for (QWidget* window : program.All_Windows())
        ok = Shoot(*window, out_dir, window->objectName()) && ok;
    // The register map, which the access window opens, over rules of every kind.
    ui::TFRegister_Map map(program.Context(), &program.Main_Window());
    map.Set_Lines(emu::Build_Register_Map(Map_Settings(), Map_Rules()));
    ok = Shoot(map, out_dir, map.objectName()) && ok;
    // The emulator window, which the update window creates at its first use.
    ui::TFTry_Emulator emulator(program.Context(), program.Windows().FBoot);
    ok = Shoot(emulator, out_dir, emulator.objectName()) && ok;
    // The communication window as each variant of the family lays it out.
    for (const Par_Variant variant : All_Variants) {
        ui::App_Context ctx = program.Context();
        ctx.dev.variant = variant;
        ui::TFParGen window(ctx, &program.Main_Window());
        const auto name = Variant_Name(variant);
        ok = Shoot(window, out_dir,
                   QStringLiteral("TFParGen-") +
                       QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()))) &&
             ok;
    }
    return ok ? 0 : 1;
}
