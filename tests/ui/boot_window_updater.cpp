// The update window hands over to the real updater and waits for it. On its
// own, because the updater keeps its window 3 s after a confirmed update.
#include "fake_echo.h"
#include "loopback_device.h"
#include "ui/TFBoot.h"
#include "ui_test_app.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>
#include <fstream>

namespace fs = std::filesystem;
using namespace vantorel;
using namespace vantorel::ui;

namespace {

const fs::path Bin_Dir = VANTOREL_TEST_BIN_DIR;

} // namespace

class Boot_Window_Updater_Test : public QObject {
    Q_OBJECT

    std::unique_ptr<test::Test_App> app;

private slots:
    void init() {
        app = std::make_unique<test::Test_App>();
        app->Open_Conf("Ship1");
    }

    // The real updater, started by the window, against a device on port 2008
    // of a loopback address of its own.
    void hands_over_to_the_real_updater_and_waits_for_it() {
        std::unique_ptr<test::Loopback_Device> device;
        for (int i = 0; i < 20 && !(device && device->Bound()); ++i)
            device = std::make_unique<test::Loopback_Device>(test::Loopback_Device::Options{
                .address = test::Loopback_Device::Random_Loopback_Address(), .port = 2008});
        QVERIFY2(device->Bound(), device->Error().c_str());
        std::string bank(3584, '\0');
        for (std::size_t i = 0; i < bank.size(); ++i)
            bank[i] = static_cast<char>(i * 13);
        const fs::path bank_file = app->ws.Conf_Dir / "bin" / "bank.bin";
        fs::create_directories(bank_file.parent_path());
        std::ofstream(bank_file, std::ios::binary) << bank;

        app->ws.Last_IP = device->Address();
        test::Fake_Echo echo;
        TFBoot window(app->ctx);
        TFBoot* w = &window;
        w->Set_Echo(echo);
        w->Form_Type = 1;
        w->Set_Exe_Folder(Bin_Dir);
        w->show();
        w->findChild<QComboBox*>("CB_Update_Options")->setCurrentIndex(2);
        QElapsedTimer took;
        took.start();
        w->findChild<QPushButton*>("Btn_Update")->click();
        QVERIFY(app->dialogs.Boxes().empty());
        // Back only once the updater has ended: the device holds the image.
        const auto held = device->Bank(2);
        QVERIFY(std::equal(bank.begin(), bank.end(), held.begin(), [](char a, std::uint8_t b) {
            return static_cast<std::uint8_t>(a) == b;
        }));
        QCOMPARE(device->Applied(), 1);
        QCOMPARE(device->Runs(), 1);
        QVERIFY(took.elapsed() < 60000);
    }
};

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    Boot_Window_Updater_Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "boot_window_updater.moc"
