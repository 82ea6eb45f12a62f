// The window never waits on the network or on another program: while the
// maker's web host takes 5 s to answer the version check, or the updater 5 s
// to end, the event loop keeps turning (a timer fires on time), and the
// outcome arrives later on the GUI thread.
#include "app/version_check.h"
#include "fake_echo.h"
#include "platform/curl_http_get.h"
#include "temp_dir.h"
#include "ui/TFBoot.h"
#include "ui/TFSoftOptions.h"
#include "ui/look.h"
#include "ui/program.h"
#include "ui/recording_dialog_service.h"
#include "ui_test_app.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <stop_token>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vantorel;
using namespace vantorel::ui;
using namespace std::chrono_literals;

namespace {

// A web host on 127.0.0.1 that answers each request with a version after a
// delay; it stops waiting when it is destroyed.
class Slow_Web_Host {
public:
    explicit Slow_Web_Host(std::chrono::milliseconds delay) : delay_(delay) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener_ < 0 || pipe(stop_) != 0 ||
            bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("no loopback listener");
        url_ = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
        thread_ = std::thread([this] { Serve(); });
    }
    ~Slow_Web_Host() {
        close(stop_[1]);
        thread_.join();
        close(stop_[0]);
        close(listener_);
    }
    const std::string& Url() const { return url_; }

private:
    // Waits up to ms for fd; false when stopped or timed out.
    bool Wait(int fd, int ms) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        return poll(fds, 2, ms) > 0 && fds[1].revents == 0 && (fds[0].revents & POLLIN) != 0;
    }
    bool Stopped_Within(int ms) {
        pollfd stop = {stop_[0], POLLIN, 0};
        return poll(&stop, 1, ms) > 0;
    }
    void Serve() {
        while (Wait(listener_, 10000)) {
            const int conn = accept(listener_, nullptr, nullptr);
            char buf[1024];
            (void)!read(conn, buf, sizeof buf);
            if (!Stopped_Within(static_cast<int>(delay_.count()))) {
                const std::string reply = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nVER. 9.999";
                (void)!write(conn, reply.data(), reply.size());
            }
            close(conn);
        }
    }

    std::chrono::milliseconds delay_;
    std::string url_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::thread thread_;
};

// The program's version check against host, which a stop ends early.
struct Checked_Program {
    explicit Checked_Program(const std::filesystem::path& home)
        : program(home, dialogs, [this] {
              Curl_Http_Get http(10s, stop.get_token());
              return Check_Version(http);
          }) {}
    ~Checked_Program() { stop.request_stop(); }
    std::stop_source stop;
    Recording_Dialog_Service dialogs;
    Program program;
};

// How many times a 100 ms timer fires in about a second; the event loop
// turning on time gives about ten.
int Ticks_In_A_Second() {
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(100);
    QTest::qWait(1050);
    return ticks;
}

} // namespace

class Event_Loop_Test : public QObject {
    Q_OBJECT
private slots:
    void the_timer_check_waits_on_no_slow_web_host() {
        Slow_Web_Host host(5000ms);
        qputenv("VANTOREL_MAKER_URL", QByteArray::fromStdString(host.Url()));
        test::Temp_Dir home;
        QElapsedTimer clock;
        {
            Checked_Program app(home.path());
            TFDiroruzuvFirmWare& main = app.program.Main_Window();
            main.show();
            clock.start();
            main.Timer_UpdateTimer();
            QVERIFY(clock.elapsed() < 200);
            QVERIFY(Ticks_In_A_Second() >= 8);
            QVERIFY(!main.findChild<QLabel*>("LL_Update")->isVisible()); // no answer yet
            clock.restart();
        }
        // Closing the program ends the waiting check at once.
        QVERIFY(clock.elapsed() < 2000);
    }

    void the_options_check_waits_on_no_slow_web_host_and_shows_the_answer() {
        Slow_Web_Host host(1500ms);
        qputenv("VANTOREL_MAKER_URL", QByteArray::fromStdString(host.Url()));
        test::Temp_Dir home;
        Checked_Program app(home.path());
        app.program.Context().ws.Enable_Internet = true;
        app.program.Context().ws.Enable_Update = true;
        QWidget& options = *app.program.Windows().FSoftOptions;
        options.show();
        options.findChild<QTabWidget*>("PC_Options")->setCurrentIndex(1);
        auto* answer = options.findChild<QLabel*>("LL_Check_Update");
        QElapsedTimer clock;
        clock.start();
        options.findChild<QPushButton*>("Btn_Check_Update")->click();
        QVERIFY(clock.elapsed() < 200);
        QVERIFY(Ticks_In_A_Second() >= 8);
        QTRY_VERIFY_WITH_TIMEOUT(answer->isVisible(), 3000);
        QVERIFY(answer->text().contains(QStringLiteral("download.asp#HD40352")));
        options.hide();
    }

    void the_update_window_waits_on_no_slow_updater() {
        test::Test_App app;
        app.Open_Conf("Ship1");
        std::filesystem::copy_file(std::filesystem::path(VANTOREL_TEST_BIN_DIR) / "fake_updater",
                                   app.ws.Exe_Dir / "Ethernet_Update");
        qputenv("FAKE_UPDATER_MS", "5000");
        app.ws.Last_IP = "127.0.0.1";
        test::Fake_Echo echo;
        TFBoot boot(app.ctx);
        boot.Set_Echo(echo);
        boot.Form_Type = 1;
        boot.show();
        QElapsedTimer clock;
        clock.start();
        boot.findChild<QPushButton*>("Btn_Update")->click();
        QVERIFY(clock.elapsed() < 200);
        QVERIFY(Ticks_In_A_Second() >= 8);
        QVERIFY(boot.Busy()); // the updater still runs
        QTRY_VERIFY_WITH_TIMEOUT(!boot.Busy(), 15000);
        QVERIFY(clock.elapsed() >= 5000);
        QVERIFY(std::filesystem::exists(app.ws.Exe_Dir / "updater-ran"));
        QVERIFY(app.dialogs.Boxes().empty());
        qunsetenv("FAKE_UPDATER_MS");
    }
};

QTEST_MAIN(Event_Loop_Test)
#include "event_loop.moc"
