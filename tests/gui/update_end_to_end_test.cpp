// "Update Device USB" from the main window to the device: a configuration made and filled through
// the windows, the bank image built, the simulated device's port chosen in the update dialog, and
// the real serial updater run against it. The device must then hold exactly the firmware image and
// the bank image, with the right checksum record, and have been restarted.
#ifdef _WIN32

#include <gtest/gtest.h>

TEST(Update_End_To_End, WindowsToDeviceWithReadBack) {
    GTEST_SKIP() << "the simulated device lives on a pseudo-terminal, which Windows does not have; this case runs on "
                    "Linux, and make test-windows-gui runs the same update through Wine's COM1";
}

#else

#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <memory>

#include "UBoot.h"
#include "UFramewrightFirmWare.h"
#include "UNew_Project.h"
#include "UParGen.h"
#include "child_process.h"
#include "document.h"
#include "file_io.h"
#include "gui_fixture.h"
#include "simulated_device.h"
#include "ui_common.h"
#include "update_command_line.h"

namespace fw::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets an environment variable for the updater the test starts, and puts the old value back.
class Scoped_Variable {
public:
    Scoped_Variable(const char* name, const std::string& value) : name_(name), had_(qEnvironmentVariableIsSet(name)) {
        old_ = qgetenv(name);
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~Scoped_Variable() {
        if (had_) {
            qputenv(name_, old_);
        } else {
            qunsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

std::vector<std::uint8_t> bytes_of(const std::string& path) {
    auto read = fw::read_file(path);
    return read ? read.value() : std::vector<std::uint8_t>{};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b.at(at)) | static_cast<std::uint32_t>(b.at(at + 1)) << 8 |
           static_cast<std::uint32_t>(b.at(at + 2)) << 16 | static_cast<std::uint32_t>(b.at(at + 3)) << 24;
}

class Update_End_To_End : public Gui_Test {
protected:
    void SetUp() override {
        Gui_Test::SetUp();
        fw::sim::Options options;
        options.baud = 0;  // unpaced: the whole image moves in seconds
        auto started = fw::sim::Simulated_Device::start(options);
        ASSERT_TRUE(started) << started.message();
        device = std::move(started.value());
        // The updater beside the configurator, as installed.
        fs::create_symlink(FW_UPDATER_PROGRAM, update::Updater_Program(dir_app()));
        w = std::make_unique<TFFramewrightFirmWare>(ctx, dir_app());
    }
    void TearDown() override {
        w.reset();
        device.reset();
        Gui_Test::TearDown();
    }

    void create_configuration(const std::string& name) {
        when_shown(w->FNew_Project, [&] {
            w->FNew_Project->E_New_Proj->setText(to_qt(name));
            w->FNew_Project->Btn_OK->click();
        });
        w->Btn_New->click();
    }

    // The communication settings through their dialog: 500 kbit/s on the CAN side, slave 7.
    void set_communication() {
        when_shown(w->FParGen, [&] {
            w->FParGen->CB_Baud_NMEA2000->setCurrentIndex(6);
            w->FParGen->E_Modbus_Slave_ID->setText("7");
            w->FParGen->Btn_OK->click();
        });
        w->Btn_Prm_Gen->click();
    }

    // The frame tables and register maps as their editors write them.
    void write_tables() {
        ASSERT_TRUE(doc::write_rows(comon.File_RCobDef, "COBID",
                                    {{{"DataPage", "1"}, {"PGN", "127250"}, {"ID_DEV", "1"}, {"MultiFrame", "N"},
                                      {"FastPacket", "N"}, {"StartByte", ""}, {"NByte", ""}, {"Delete", "N"},
                                      {"OnRequest", "N"}, {"OnReq_Time", "0"}, {"Mnemonic", "Vessel Heading"}}}));
        ASSERT_TRUE(doc::write_rows(comon.File_TCobDef, "COBID",
                                    {{{"Priority", "6"}, {"DP", "0"}, {"PGN", "127250"}, {"ID_DEV", "35"},
                                      {"Trans_Prot", "N"}, {"Fast_Prot", "N"}, {"Max_Bytes", "8"},
                                      {"Add_Num_Byte", "0"}, {"OnRequest", "N"}, {"OnDataChange", "Y"},
                                      {"OnTimer", "N"}, {"OnTimer_Time", "0"}, {"Mnemonic", "Heading"}}}));
        ASSERT_TRUE(doc::write_rows(comon.File_RInfoCob, "RInfoCob", {{{"Index", "0"}, {"NrPdo", "1"}, {"PosComp", "196610"}}}));
    }

    std::unique_ptr<fw::sim::Simulated_Device> device;
    std::unique_ptr<TFFramewrightFirmWare> w;
};

TEST_F(Update_End_To_End, WindowsToDeviceWithReadBack) {
    const Scoped_Variable ports(platform::Ports_Variable, device->port_path());
    // The updater is a debug build with the leak checker; the desktop libraries keep a few buffers.
    const Scoped_Variable leaks("ASAN_OPTIONS", "detect_leaks=0");

    create_configuration("Harbour");
    ASSERT_EQ(comon.Conf_Name, "Harbour");
    set_communication();
    write_tables();
    std::vector<std::uint8_t> firmware(5000);
    for (std::size_t i = 0; i < firmware.size(); ++i) firmware[i] = static_cast<std::uint8_t>(i * 31 + 7);
    ASSERT_TRUE(write_file_atomic(join_path(comon.Dir_Master, "sim38104.sim"), firmware));

    // The updater's window stays open with its results until the user closes it. Here the user
    // closes it once the device has restarted: SIGTERM ends it as the close box does.
    QTimer closer;
    int closed = 0;
    std::chrono::steady_clock::time_point restarted{};
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (device->resets() == 0 || closed > 0) return;
        if (restarted == std::chrono::steady_clock::time_point{}) restarted = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - restarted < 300ms) return;
        for (pid_t pid : children_running(FW_UPDATER_PROGRAM)) {
            ::kill(pid, SIGTERM);
            ++closed;
        }
    });

    std::string port_shown, outcome;
    bool dialog_shown = false;
    when_shown(w->FBoot, [&] {
        dialog_shown = true;
        TFBoot& d = *w->FBoot;
        port_shown = from_qt(d.CB_COM_Port->currentText());
        d.CB_Update_Options->setCurrentIndex(update::Option_Firmware_And_Configuration);
        d.CB_Update_Option_Read_Back->setChecked(true);
        closer.start();
        d.Btn_Update->click();
        closer.stop();
        outcome = from_qt(d.L_Last_Update->text());
        d.Btn_Cancel->click();
    });
    w->Btn_CreateBin2->click();

    ASSERT_TRUE(dialog_shown) << (boxes.errors().empty() ? "" : boxes.errors()[0]);
    EXPECT_EQ(port_shown, device->port_path());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(outcome, "Last update: every step ended OK");
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;

    const std::vector<std::uint8_t> bank = bytes_of(join_path(join_path(comon.Dir_Conf, "bin"), "bank.bin"));
    ASSERT_EQ(bank.size(), 83968u);
    // The image holds what the windows set: 500 kbit/s and slave 7 in the general parameter block.
    EXPECT_EQ(le32(bank, 0x14000 + 0), 500000u);
    EXPECT_EQ(le32(bank, 0x14000 + 24), 7u);
    EXPECT_EQ(device->memory(0x008000, firmware.size()), firmware);
    EXPECT_EQ(device->memory(0x054000, bank.size()), bank);
    std::uint32_t sum = 0;
    for (std::uint8_t b : firmware) sum += b;
    const auto record = device->checksum_record();
    ASSERT_TRUE(record.has_value());
    const std::vector<std::uint8_t> held(record->begin(), record->end());
    EXPECT_EQ(le32(held, 0), 0x008000u);
    EXPECT_EQ(le32(held, 4), 0x008000u + firmware.size());
    EXPECT_EQ(le32(held, 8), sum);
    EXPECT_EQ(device->resets(), 1);
    EXPECT_FALSE(device->boot_mode());
    for (const std::string& folder : {comon.Dir_Master, join_path(comon.Dir_Conf, "bin")}) {
        for (const auto& e : fs::directory_iterator(utf8_path(folder))) {
            EXPECT_NE(e.path().extension(), ".b79") << "a read-back copy was left: " << e.path();
        }
    }

    // The configurator takes input again once the updater has ended.
    bool settings_opened = false;
    when_shown(w->FParGen, [&] {
        settings_opened = true;
        w->FParGen->reject();
    });
    w->Btn_Prm_Gen->click();
    EXPECT_TRUE(settings_opened);
}

}  // namespace
}  // namespace fw::test

#endif
