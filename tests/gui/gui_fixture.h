#pragma once
// A temporary application folder per test, one QApplication for the whole test program (offscreen
// unless a display is chosen), and the context the configurator's windows share.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "UComon.h"
#include "ULanguage.h"
#include "app_context.h"
#include "recording_boxes.h"

namespace fw::test {

class Gui_Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string app_path(const std::string& relative) const { return (app_dir_ / relative).string(); }
    std::string dir_app() const { return app_dir_.string(); }
    void make_folder(const std::string& relative) const { std::filesystem::create_directories(app_dir_ / relative); }
    void write_file(const std::string& relative, const std::string& text) const;
    std::string read_file(const std::string& relative) const;

    // An application folder with the configuration PROJECTS/<name> open and the default texts,
    // as a step dialog finds them.
    void open_configuration(const std::string& name);

    // Runs `act` once `dialog` is shown modally (by the call that follows), then lets it go on.
    static void when_shown(QDialog* dialog, std::function<void()> act);

    Comon comon;
    Language_Table lang;
    Recording_Boxes boxes;
    App_Context ctx{comon, lang, boxes, {}};

private:
    std::filesystem::path app_dir_;
};

}  // namespace fw::test
