// The updater window offscreen: its panels, its status texts and colours, one run against the
// simulator and a close during a transfer.
#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Unit1.h"
#include "serial_port.h"
#include "simulated_device.h"
#include "temp_folder.h"

namespace fw::updater {
namespace {

using namespace std::chrono_literals;

// One application for the whole run, gone before static destruction starts (Qt's own statics would
// be gone first otherwise).
class Qt_Environment final : public ::testing::Environment {
public:
    // The platform must be chosen before QApplication is constructed, because that is when Qt
    // loads its platform plugin. A value already in the environment is kept, so the tests can also
    // be run on a real display.
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps references to argc and argv, so they must live as long as it does: they
    // are members, declared before app_ and so destroyed after it. The array name_ is writable
    // because argv is not const, and its 19 characters and terminator fill it exactly.
    int argc_ = 1;
    char name_[20] = "test_updater_window";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// Registered during static initialisation, before the tests run. GoogleTest takes ownership and
// deletes the object, so nothing here may delete it; the pointer exists just to make the call
// happen.
[[maybe_unused]] auto* const qt_environment = ::testing::AddGlobalTestEnvironment(new Qt_Environment);

// Stands in for the real message box, so an error is recorded instead of waiting for somebody to
// press a button.
class Recording_Boxes final : public Message_Box {
public:
    void error(QWidget*, const QString& text) override { errors << text; }
    QStringList errors;
};

// Reads the palette role that QLabel draws its text with, so the tests see the colour without
// rendering the window.
QColor colour_of(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.make_port = fw::platform::make_serial_port;
        settings.link.boot_pump_step = 1ms;
        settings.after_start = settings.after_init = settings.after_write = settings.after_stage = 0ms;
        settings.after_crc = 50ms;
        // 700 is five blocks of 128 bytes plus 60, so the bank ends in a partial block. The
        // bank.bin file of the full run has the same size.
        settings.bank_image_size = 700;  // short images keep the transfers short
    }

    QString write(const std::string& name, std::size_t size) {
        const auto path = (folder / name).string();
        std::vector<char> data(size);
        for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + 3);
        std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
        return QString::fromStdString(path);
    }
#ifndef _WIN32
    // Returns the device, so it cannot use an ASSERT macro, which needs a void function. On
    // failure it records the error and returns null, and the caller must check the pointer before
    // using it.
    std::unique_ptr<fw::sim::Simulated_Device> device(unsigned baud) {
        fw::sim::Options options;
        options.baud = baud;
        auto started = fw::sim::Simulated_Device::start(options);
        EXPECT_TRUE(started) << started.message();
        return started ? std::move(started.value()) : nullptr;
    }
#endif

    // Must stay declared before folder, which is initialised from it.
    fw::test::Temp_Folder temp_;
    const std::filesystem::path folder = temp_.path();
    Sequence_Settings settings;
    Recording_Boxes boxes;
};

TEST_F(WindowTest, PanelsChosenByTheArguments) {
    struct Case {
        QStringList args;
        bool auto_panel;
        QSize size;
        bool ends_at_once;
    };
    // Asking for the read-backs alone (NO FR NO PR) counts as requesting nothing: the form reports
    // the error and is to end at once. Lower-case tokens are accepted, and one file is enough when
    // the firmware alone is requested.
    const std::vector<Case> cases = {
        {{}, false, {442, 237}, false},
        {{"COM5", "NO", "FR", "NO", "PR", "a", "b"}, false, {}, true},
        {{"COM5", "FW", "NO", "NO", "NO", "a"}, true, {402, 162}, false},
        {{"COM5", "no", "no", "pw", "no", "a", "b"}, true, {402, 162}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // The boxes are shared by all cases of the loop, so an error from the previous one must
        // not be counted again.
        boxes.errors.clear();
        TFUpdate form(c.args, settings, boxes);
        EXPECT_EQ(form.windowTitle(), "RU38104 ZIV Uzeviv");
        EXPECT_EQ(form.ends_at_once(), c.ends_at_once);
        EXPECT_EQ(boxes.errors, c.ends_at_once ? QStringList{"Error!!! No update must do into device."} : QStringList{});
        // A form that ends at once has no panel or size to check; the values in its row are
        // placeholders.
        if (c.ends_at_once) continue;
        // The form is not shown in this test, so isVisible would be false for both panels.
        // isHidden tells which one was explicitly hidden.
        EXPECT_EQ(form.Panel_Auto->isHidden(), !c.auto_panel);
        EXPECT_EQ(form.Panel_Button->isHidden(), c.auto_panel);
        EXPECT_EQ(form.size(), c.size);
        // Without arguments nothing is ever sent: the sequence is not even scheduled.
        EXPECT_EQ(form.T_Avvio_Auto->isActive(), c.auto_panel);
        // Keeps the scheduled sequence from starting on COM5 once events are processed.
        form.T_Avvio_Auto->stop();
    }
}

// Checks the texts a new form starts with, then sets statuses directly with Show_Status. The timer
// is stopped first so that no sequence can change the labels meanwhile.
TEST_F(WindowTest, StatusTextsColoursAndVersion) {
    TFUpdate form({"COM5", "FW", "NO", "NO", "NO", "a"}, settings, boxes);
    form.T_Avvio_Auto->stop();
    EXPECT_EQ(form.LInit->text(), "Waiting...");
    EXPECT_EQ(form.LFirm->text(), "Waiting...");
    EXPECT_EQ(form.LProj->text(), "Not Used");
    EXPECT_EQ(colour_of(form.LProj), QColor(128, 128, 128));
    EXPECT_EQ(form.L_Version->text(), "Ver. 1.200");
    EXPECT_EQ(form.GPB->value(), 0);
    for (const QLabel* label : {form.LInit, form.LFirm, form.LProj}) EXPECT_TRUE(label->font().bold());

    // The three codes belong to separate tables: 3 is "PROTECTION" for init but "Write in
    // Progress..." for the firmware, and "PROTECTION" is 8 for the firmware but 9 for the project.
    struct Case {
        int init, firmware, project;
        QString texts[3];
        QColor colours[3];
    };
    // The text "Error" is expected in grey, while the specific failures are red. All rows run on
    // the same form, so each must replace the colours of the one before: init goes from red in the
    // third row to grey in the fourth.
    const std::vector<Case> cases = {
        {1, 3, 4, {"OK", "Write in Progress...", "Read in Progress..."}, {QColor(0, 255, 0), QColor(0, 128, 0), QColor(0, 0, 255)}},
        {3, 8, 9, {"PROTECTION", "PROTECTION", "PROTECTION"}, {Qt::red, Qt::red, Qt::red}},
        {2, 6, 8, {"Device Not Found", "Error After Read", "Erase Memory"}, {Qt::red, Qt::red, QColor(255, 255, 0)}},
        {4, 10, 10, {"Error", "File Firmware too large", "File Project wrong size"}, {QColor(128, 128, 128), Qt::red, Qt::red}},
        {5, 9, 11, {"Error", "Error", "Error"}, {QColor(128, 128, 128), QColor(128, 128, 128), QColor(128, 128, 128)}},
    };
    for (const auto& c : cases) {
        form.Show_Status(c.init, c.firmware, c.project);
        const QLabel* labels[3] = {form.LInit, form.LFirm, form.LProj};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(labels[i]->text(), c.texts[i]) << c.init << c.firmware << c.project;
            EXPECT_EQ(colour_of(labels[i]), c.colours[i]) << labels[i]->text().toStdString();
        }
    }
}

#ifdef _WIN32

// Takes the place of the three simulator tests below, so that a Windows run reports them as
// skipped rather than leaving them out silently.
TEST_F(WindowTest, RunsAgainstTheSimulatedDevice) {
    GTEST_SKIP() << "the simulated device lives on a pseudo-terminal, which Windows does not have; these cases run on "
                    "Linux, and make test-windows-gui runs the Windows updater against it through COM1";
}

#else

TEST_F(WindowTest, RunAgainstTheSimulator) {
    auto sim = device(0);
    ASSERT_TRUE(sim);
    TFUpdate form({QString::fromStdString(sim->port_path()), "FW", "FR", "PW", "PR", write("sim38104.sim", 1000),
                   write("bank.bin", 700)},
                  settings, boxes);
    form.show();
    // qWaitFor processes events while it waits, which the start timer and the queued reports to
    // the window need in order to run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.sequence_done(); }, 20000));
    QTest::qWait(50);  // the last queued reports
    EXPECT_EQ(form.LInit->text(), "OK");
    EXPECT_EQ(form.LFirm->text(), "OK");
    EXPECT_EQ(form.LProj->text(), "OK");
    EXPECT_EQ(colour_of(form.LProj), QColor(0, 255, 0));
    EXPECT_EQ(form.GPB->value(), 100);
    EXPECT_TRUE(boxes.errors.isEmpty());
    EXPECT_TRUE(form.isVisible()) << "the window stays open with the final statuses";
}

TEST_F(WindowTest, OversizedFirmwareIsRefusedWithNothingWritten) {
    auto sim = device(0);
    ASSERT_TRUE(sim);
    // Goes back to the default bank size, so that the full-size bank.bin is the valid file and the
    // firmware is the one at fault.
    Sequence_Settings device_sizes = settings;
    device_sizes.bank_image_size = Sequence_Settings{}.bank_image_size;
    // One byte over the limit of 114688 that the error message must quote, along with the file's
    // path.
    const QString image = write("sim38104.sim", 114688 + 1);
    TFUpdate form({QString::fromStdString(sim->port_path()), "FW", "FR", "PW", "PR", image, write("bank.bin", 83968)},
                  device_sizes, boxes);
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.sequence_done(); }, 20000));
    QTest::qWait(50);  // the last queued reports
    EXPECT_EQ(form.LInit->text(), "Error");
    EXPECT_EQ(form.LFirm->text(), "File Firmware too large");
    EXPECT_EQ(colour_of(form.LFirm), QColor(255, 0, 0));
    EXPECT_EQ(form.LProj->text(), "Waiting...");
    ASSERT_EQ(boxes.errors.size(), 1);
    EXPECT_TRUE(boxes.errors[0].contains(image)) << boxes.errors[0].toStdString();
    EXPECT_TRUE(boxes.errors[0].contains("114688")) << boxes.errors[0].toStdString();
    // The refusal comes before any traffic: not even the identity read is sent, and init ends as
    // "Error".
    EXPECT_TRUE(sim->frames().empty());
    EXPECT_EQ(sim->memory(0x008000, 128), std::vector<std::uint8_t>(128, 0xFF));
    EXPECT_EQ(form.finish(), 1);
}

TEST_F(WindowTest, ClosingDuringATransferStopsIt) {
    auto sim = device(115200);  // paced: the firmware takes several seconds
    ASSERT_TRUE(sim);
    TFUpdate form({QString::fromStdString(sim->port_path()), "FW", "NO", "NO", "NO", write("sim38104.sim", 128 * 400)},
                  settings, boxes);
    form.show();
    // Waits for 5 % of progress so that the close falls inside the firmware write, not before the
    // port is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.GPB->value() >= 5; }, 20000));
    EXPECT_EQ(form.LFirm->text(), "Write in Progress...");
    const auto asked = std::chrono::steady_clock::now();
    // close() must itself stop the sequence and wait for it: no events are processed between here
    // and the checks, so sequence_done has to be true already when it returns.
    form.close();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    EXPECT_TRUE(form.sequence_done());
    EXPECT_EQ(sim->resets(), 0);
    // Opening the port again shows that the form released it on closing, while the form object
    // still exists.
    auto port = fw::platform::make_serial_port();
    EXPECT_TRUE(port->open(sim->port_path())) << "the port is still held";
}

#endif

}  // namespace
}  // namespace fw::updater
