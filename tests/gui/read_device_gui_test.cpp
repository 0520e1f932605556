// "Read Configuration from Device..." from the main window against the simulated device: the new
// configuration comes back open, with the documents of what the device holds; the refusals of its
// name, a wrong device and Cancel during the read leave no folder behind.
#ifdef _WIN32

#include <gtest/gtest.h>

TEST(Read_Device, FromTheSimulatedDevice) {
    GTEST_SKIP() << "the simulated device lives on a pseudo-terminal, which Windows does not have; these cases run "
                    "on Linux, and make test-windows reads the device through Wine's COM1 with framewright.exe";
}

#else

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <memory>

#include "UFramewrightFirmWare.h"
#include "USaveBincc.h"
#include "document.h"
#include "file_io.h"
#include "gui_fixture.h"
#include "keyboard.h"
#include "read_device_dialog.h"
#include "simulated_device.h"
#include "ui_common.h"

namespace fw::test {

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class Read_Device : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        w = std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
        dialog = w->FRead_Device;
        dialog->Settings.link.boot_pump_step = 1ms;
        dialog->Settings.after_start = dialog->Settings.after_init = dialog->Settings.after_stage = 0ms;
    }
    void TearDown() override {
        w.reset();
        device.reset();
        Gui_Test::TearDown();
    }

    // The device, holding the image of a configuration with one received frame and one register.
    void start_device(std::uint32_t identity = sim::default_identity) {
        const std::string made = app_path("made");
        fs::create_directories(made);
        ASSERT_TRUE(doc::write_parameters(made + "/ParGen.xml", "GeneralParameter", {{"BaudRateCAN", "6"}}));
        ASSERT_TRUE(doc::write_rows(made + "/RCobDef.xml", "COBID",
                                    {{{"DataPage", "1"}, {"PGN", "127250"}, {"ID_DEV", "1"}, {"MultiFrame", "N"},
                                      {"FastPacket", "N"}, {"Delete", "N"}}}));
        ASSERT_TRUE(doc::write_rows(made + "/RInfoCob.xml", "RInfoCob", {{{"Index", "40"}, {"NrPdo", "1"}, {"PosComp", "2"}}}));
        bank::Bank_Builder builder;
        ASSERT_TRUE(builder.Build_Bank(Configuration_Files::in(made)));
        sim::Options options;
        options.baud = 0;
        options.identity = identity;
        options.bank_image.assign(builder.image().begin(), builder.image().end());
        image = options.bank_image;
        auto started = sim::Simulated_Device::start(options);
        ASSERT_TRUE(started) << started.message();
        device = std::move(started.value());
        const std::string port = device->port_path();
        dialog->Find_COM_Ports = [port] { return std::vector<platform::Com_Port>{platform::Named_Port(port)}; };
    }

    // Opens the dialog from the main window; `act` runs once it is shown, and a dialog still open
    // after it is cancelled. True when it closed with the configuration read.
    bool read(const std::function<void()>& act) {
        bool accepted = false;
        when_shown(dialog, [&] {
            act();
            Wait_Until([&] { return !dialog->reading(); }, 20000);
            accepted = !dialog->isVisible();
            if (dialog->isVisible()) dialog->Btn_Cancel->click();
        });
        w->Btn_Read_Device->click();
        return accepted && dialog->result() == QDialog::Accepted;
    }

    void type_name_and_read(const std::string& name) {
        dialog->E_Name->setText(to_qt(name));
        QTest::keyClick(dialog->E_Name, Qt::Key_Return);  // Enter reads, as OK confirms elsewhere
    }

    std::unique_ptr<TFFramewrightFirmWare> w;
    Read_Device_Dialog* dialog = nullptr;
    std::unique_ptr<sim::Simulated_Device> device;
    std::vector<std::uint8_t> image;
};

TEST_F(Read_Device, TheConfigurationReadIsOpenAndBuildsWhatTheDeviceHolds) {
    start_device();
    ASSERT_TRUE(read([&] {
        EXPECT_EQ(from_qt(dialog->windowTitle()), "Read Configuration from Device");
        EXPECT_EQ(dialog->CB_COM_Port->count(), 1);
        type_name_and_read("Harbour_Gateway");
    })) << testing::PrintToString(boxes.errors());
    EXPECT_TRUE(boxes.errors().empty()) << testing::PrintToString(boxes.errors());
    EXPECT_EQ(comon.Conf_Name, "Harbour_Gateway");
    EXPECT_EQ(comon.Dir_Conf, join_path(app_path("PROJECTS"), "Harbour_Gateway"));
    EXPECT_EQ(comon.File_RCobDef, join_path(comon.Dir_Conf, "RCobDef.xml"));
    EXPECT_EQ(from_qt(w->L_Name_Conf_L2->text()), "Harbour_Gateway");
    bank::Bank_Builder builder;
    ASSERT_TRUE(builder.Build_Bank(Configuration_Files::in(comon.Dir_Conf)));
    EXPECT_TRUE(std::equal(builder.image().begin(), builder.image().end(), image.begin(), image.end()));
    EXPECT_EQ(device->resets(), 1);
    // Nothing but the configuration's folder is left in PROJECTS.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(app_path("PROJECTS"))) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Harbour_Gateway"});
}

// The name is checked as New Configuration checks it, before the device is reached.
TEST_F(Read_Device, NamesNewConfigurationRefusesAreRefusedFirst) {
    start_device();
    fs::create_directories(app_path("PROJECTS/Taken"));
    struct Case {
        std::string name;
        std::string error;
    };
    for (const Case& c : {Case{"", "Error! Name Project is not valid"}, Case{"a/b", "Error! Name project is not valid"},
                          Case{"taken", "Error! Name project is not valid because directory already exists"}}) {
        boxes.shown.clear();
        EXPECT_FALSE(read([&] { type_name_and_read(c.name); })) << c.name;
        EXPECT_EQ(boxes.errors(), std::vector<std::string>{c.error}) << c.name;
    }
    EXPECT_TRUE(device->frames().empty()) << "the device was reached";
    EXPECT_TRUE(comon.Dir_Conf.empty());
}

TEST_F(Read_Device, AWrongDeviceIsNamedAndLeavesNoFolder) {
    start_device(0x00012345);
    EXPECT_FALSE(read([&] { type_name_and_read("Wrong"); }));
    ASSERT_EQ(boxes.errors().size(), 1u);
    EXPECT_EQ(boxes.errors()[0], "Error! The configuration could not be read from the device: the device does not "
                                 "answer as an NMEA 2000 / Modbus Slave converter (PROTECTION)");
    EXPECT_TRUE(fs::is_empty(app_path("PROJECTS")));
    EXPECT_TRUE(comon.Dir_Conf.empty());
}

// Cancel during the read stops it after the frame in flight; the dialog closes and nothing stays.
TEST_F(Read_Device, CancelStopsTheReadAndLeavesNoFolder) {
    start_device();
    EXPECT_FALSE(read([&] {
        type_name_and_read("Stopped");
        ASSERT_TRUE(Wait_Until([&] { return device->frames().size() > 20; }, 10000));
        EXPECT_FALSE(dialog->Btn_Read->isEnabled());
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(Wait_Until([&] { return !dialog->isVisible(); }, 10000));
    }));
    EXPECT_TRUE(boxes.errors().empty()) << testing::PrintToString(boxes.errors());
    EXPECT_TRUE(fs::is_empty(app_path("PROJECTS")));
    EXPECT_EQ(device->resets(), 0);
}

}  // namespace

}  // namespace fw::test

#endif
