#include "gui_fixture.h"

#include <fstream>
#include <iterator>

#include "ui_common.h"

namespace fw::test {

namespace fs = std::filesystem;

namespace {

// One QApplication for the whole program, gone before the program exits: Qt objects destroyed by
// exit handlers after the platform plugin has unloaded crash.
class Qt_Environment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        const Qt_Event_Loop_Choice loop;  // the configurator's event loop
        app_ = std::make_unique<QApplication>(argc_, argv_);
        Apply_Application_Style(*app_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[9] = "test_gui";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const qt_environment = ::testing::AddGlobalTestEnvironment(new Qt_Environment);

}  // namespace

void Gui_Test::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps parallel runs (and other worktrees) apart.
    std::string leaf = "fw_gui_" + std::to_string(QCoreApplication::applicationPid()) + "_" +
                       info->test_suite_name() + "_" + info->name();
    for (char& c : leaf) {
        if (c == '/') c = '_';
    }
    app_dir_ = fs::temp_directory_path() / leaf;
    fs::remove_all(app_dir_);
    fs::create_directories(app_dir_);
}

void Gui_Test::TearDown() {
    std::error_code ignored;
    fs::remove_all(app_dir_, ignored);
}

void Gui_Test::write_file(const std::string& relative, const std::string& text) const {
    fs::create_directories((app_dir_ / relative).parent_path());
    std::ofstream(app_dir_ / relative, std::ios::binary) << text;
}

std::string Gui_Test::read_file(const std::string& relative) const {
    std::ifstream in(app_dir_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Gui_Test::open_configuration(const std::string& name) {
    Setup_Folders(comon, dir_app());
    make_folder("PROJECTS/" + name);
    comon.Conf_Name = name;
    comon.Dir_Conf = app_path("PROJECTS/" + name);
    Set_Files(comon);
    lang.Load_Default_Language();
}

void Gui_Test::when_shown(QDialog* dialog, std::function<void()> act) {
    // Polls until the dialog is up: exec() shows it from inside its own event loop.
    auto* poll = new QTimer(dialog);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, act = std::move(act)] {
        if (!dialog->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start();
}

}  // namespace fw::test
