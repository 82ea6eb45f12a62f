// Every window's title exactly as the window manager gets it (the X11
// _NET_WM_NAME and WM_NAME properties on a display of the test's own): the
// toolkit adds nothing after the program's titles, the configurator's own
// main window included.
#include "every_window.h"
#include "platform/program_folder.h"
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFNMEA_0183_Set_Access2.h"
#include "ui/TFRegister_Map.h"
#include "ui/dialog_service.h"
#include "ui/look.h"
#include "ui/recording_dialog_service.h"
#include "ui_test_app.h"
#include "x_display.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QTest>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace vantorel;
using namespace vantorel::ui;

namespace {

// Every window's exact title, in English.
const QHash<QString, QString> Titles = {
    {"TFDiroruzuvFirmWare", "Tarvex - Configurator SW40352 - NMEA 0183 / Modbus TCP Slave "},
    {"TFNew_Project", "Create New Configuration"},
    {"TFOpenConf", "Open Configuration"},
    {"TFSoftOptions", "Software Options"},
    {"TFAbout", "Software Vantorel"},
    {"TFParGen", "Set Communication"},
    {"TFNMEA_0183_Set_Access", "Definition of NMEA 0183 Sentences"},
    {"TFProfinetFileName", "PROFINET XML File Name"},
    {"TFBoot", "Update Device by Ethernet (UDP)"},
    {"TFMQTT_Set_Topic", "Set MQTT Topics"},
    {"TFTopicTemplate", "Set Topic"},
    {"TFEtherCATSlave", "EtherCAT Slave Set Access"},
    {"TFNMEA_0183_Set_Access2", "Definition of NMEA 0183 Sentences"},
    {"TFTry_Emulator", "Try on emulator"},
    {"TFRegister_Map", "Register map"},
};

// A connection of the test's own, apart from the toolkit's.
class X_Client {
public:
    // xcb_connect with a null display name takes the server from DISPLAY, which main sets before
    // any test runs, so this connection reaches the same server the toolkit's windows are on.
    X_Client() : c_(xcb_connect(nullptr, nullptr)) {}
    // The destructor closes the connection; copying is deleted so that two objects never
    // disconnect the same connection.
    ~X_Client() { xcb_disconnect(c_); }
    X_Client(const X_Client&) = delete;
    X_Client& operator=(const X_Client&) = delete;

    // The property's bytes; nullopt when the window has none.
    std::optional<std::string> Property(xcb_window_t window, const char* name) {
        // The atom is interned afresh on each call; if interning fails it is XCB_NONE.
        const xcb_atom_t atom = Atom(name);
        // The last argument counts 32-bit units, so up to 16384 bytes are read. The type is ANY so
        // that both the UTF-8 _NET_WM_NAME and the Latin-1 WM_NAME come back, and delete is 0 so
        // the property stays on the window.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        std::optional<std::string> value;
        // A reply whose type is XCB_NONE means the window has no such property, which is different
        // from an empty name.
        if (reply != nullptr && reply->type != XCB_NONE)
            value = std::string(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        // free accepts the null reply of a failed request, so both paths end here.
        free(reply);
        return value;
    }

    // What the window manager shows: both names, which must agree.
    std::string Title(xcb_window_t window) {
        const auto net = Property(window, "_NET_WM_NAME");
        const auto old = Property(window, "WM_NAME");
        // A missing property yields a fixed text that no expected title equals, so the test
        // reports it as a wrong title.
        if (!net || !old)
            return "(no name)";
        // When the two differ, both are joined so the failure message shows each one. For example,
        // "Open Configuration" and "Open Configuration - X" give "Open Configuration | Open
        // Configuration - X".
        return *net == *old ? *net : *net + " | " + *old;
    }

    // The top-level windows of process pid that are mapped.
    std::vector<xcb_window_t> Shown_Windows_Of(pid_t pid) {
        std::vector<xcb_window_t> found;
        // Only the first screen's root and its direct children are examined, so a window that has
        // been reparented under another window is not found.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr);
        if (tree == nullptr)
            return found;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            // A pid whose value is not exactly 4 bytes is skipped below, as is a window without
            // _NET_WM_PID.
            const auto owner = Property(children[i], "_NET_WM_PID");
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                c_, xcb_get_window_attributes(c_, children[i]), nullptr);
            // Viewable means the window is mapped and so are all of its ancestors. A failed
            // attributes reply counts as not shown.
            const bool shown =
                attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (shown && owner && owner->size() == 4 &&
                *reinterpret_cast<const std::uint32_t*>(owner->data()) ==
                    static_cast<std::uint32_t>(pid))
                found.push_back(children[i]);
        }
        free(tree);
        return found;
    }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }

    // The connection is owned by this object and closed only by the destructor.
    xcb_connection_t* c_;
};

} // namespace

class Window_Titles_Test : public QObject {
    Q_OBJECT

private slots:
    void every_window_has_its_exact_title() {
        test::Every_Window every;
        // The register map is not taken from All(). It is found as a child of this window and
        // added to the list by hand.
        auto& access = *every.program.Windows().FNMEA_0183_Set_Access2;
        std::vector<QWidget*> windows = every.All();
        windows.push_back(access.findChild<TFRegister_Map*>());
        // The value is set before the loop, so the boot window already has it when its turn comes
        // to be shown.
        every.program.Windows().FBoot->Form_Type = 1;
        X_Client x;
        QStringList wrong;
        // Wrong titles are collected rather than failing at the first one, so a single run lists
        // every wrong window. An object name with no entry in Titles still stops the test at once.
        for (QWidget* window : windows) {
            const QString name = window->objectName();
            QVERIFY2(Titles.contains(name), qPrintable(name));
            window->show();
            // The window must be exposed first, so that winId refers to a native window that is
            // mapped on the server.
            QVERIFY(QTest::qWaitForWindowExposed(window));
            const auto id = static_cast<xcb_window_t>(window->winId());
            // The toolkit sets the name once its events have run.
            (void)QTest::qWaitFor(
                [&] { return QString::fromStdString(x.Title(id)) == Titles[name]; }, 2000);
            // The result of the wait is ignored and the title is read again, so that a time-out
            // records the title actually set instead of failing with no detail. The comparison is
            // exact, so the trailing space in the main window's title counts.
            if (const QString title = QString::fromStdString(x.Title(id)); title != Titles[name])
                wrong << name + QStringLiteral(": '") + title + QLatin1Char('\'');
            // Each window is hidden again before the next one is shown.
            window->hide();
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    // The program's message boxes are titled with its name, and nothing more.
    void a_message_box_is_titled_vantorel() {
        // The real Dialog_Service is used, not a recording one, so a real message box reaches the
        // server.
        Dialog_Service dialogs;
        X_Client x;
        std::string title;
        test::When_Modal([&](QWidget& box) {
            const auto id = static_cast<xcb_window_t>(box.winId());
            (void)QTest::qWaitFor([&] { return x.Title(id) == "Vantorel"; }, 2000);
            title = x.Title(id);
            // Clicking Ok from inside the callback closes the box, which lets the Warning call
            // below return.
            qobject_cast<QMessageBox*>(&box)->button(QMessageBox::Ok)->click();
        });
        dialogs.Warning("A warning");
        // If the callback never runs, title stays empty and the comparison fails.
        QCOMPARE(title, std::string("Vantorel"));
    }

    // The configurator itself, as started by a user.
    void the_program_titles_its_main_window_exactly() {
        // A fresh home folder is passed with --home, so the started program sees no settings left
        // over from earlier runs.
        test::Temp_Dir home;
        const std::string program = (Executable_Folder() / "vantorel").string();
        const std::string home_arg = home.path().string();
        const pid_t child = fork();
        if (child == 0) {
            execl(program.c_str(), program.c_str(), "--home", home_arg.c_str(), nullptr);
            // _exit is used when exec fails, so the child does not run the parent's exit handlers
            // or destructors. Status 127 is the conventional code for "could not run".
            _exit(127);
        }
        X_Client x;
        std::vector<xcb_window_t> shown;
        // The loop polls for up to 20 s until some mapped top-level window carries the child's
        // pid.
        QVERIFY(QTest::qWaitFor(
            [&] {
                shown = x.Shown_Windows_Of(child);
                return !shown.empty();
            },
            20000));
        // The title is read before the program is stopped, while its window still exists.
        const std::string title = x.Title(shown.front());
        kill(child, SIGTERM);
        int status = 0;
        // waitpid reaps the stopped child. The comparisons come after it, so a failing QCOMPARE,
        // which returns from the test, does not leave the program running.
        waitpid(child, &status, 0);
        QCOMPARE(shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(title), Titles["TFDiroruzuvFirmWare"]);
    }
};

int main(int argc, char** argv) {
    test::X_Display display;
    // An empty display name means the X server did not start, so no test can run.
    if (display.Name().empty()) {
        std::fprintf(stderr, "window_titles: Xvfb did not start\n");
        return 1;
    }
    // Both variables must be set before QApplication is constructed, because Qt picks its platform
    // and display at that point. The X_Client connections also read DISPLAY.
    qputenv("DISPLAY", display.Name().c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Apply_Look();
    Window_Titles_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_titles.moc"
