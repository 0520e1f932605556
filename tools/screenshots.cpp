// fw_screenshots OUT_DIR [LANGUAGE_DIR]: shows the configurator's main window and every dialog it
// creates, in English and in each language file of LANGUAGE_DIR, and saves each as a PNG in
// OUT_DIR/<language>/<form>.png. Run it on a real display (make screenshots uses Xvfb).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTimer>

#include "UFramewrightFirmWare.h"
#include "configurations.h"
#include "file_io.h"
#include "frame_tables.h"
#include "qt_message_boxes.h"
#include "settings_file.h"
#include "ui_common.h"

namespace fs = std::filesystem;

namespace {

// Sample configurations, so the main window shows one open and the open dialog has a list.
const char* const sample_configurations[] = {"Fishing_Boat", "Harbour_Gateway", "Sailing_Yacht"};
const char* const active_configuration = "Harbour_Gateway";

// Frames of a small boat's gateway, so the frame table dialogs show filled rows.
void write_sample_frames(const fs::path& conf) {
    using R = fw::RCobDef_Row;
    using T = fw::TCobDef_Row;
    const std::vector<R> receive = {
        {"127250", "16", "N", "N", "", "", "N", "N", "1000", "Vessel heading"},
        {"127488", "0", "N", "N", "", "", "N", "N", "1000", "Engine rapid update"},
        {"128267", "35", "N", "N", "", "", "N", "N", "1000", "Water depth"},
        {"0x1F805", "3", "N", "Y", "1", "43", "N", "N", "1000", "GNSS position data"},
        {"130306", "105", "N", "N", "", "", "Y", "Y", "2500", "Wind data"},
        {"127505", "8", "N", "N", "", "", "N", "N", "1000", "Fluid level"},
    };
    const std::vector<T> transmit = {
        {"3", "126992", "35", "N", "N", "", "", "N", "N", "Y", "1000", "System time"},
        {"2", "127508", "35", "N", "N", "", "", "Y", "Y", "N", "1000", "Battery status"},
        {"6", "0x1F513", "35", "N", "Y", "24", "100", "N", "Y", "Y", "500", "Small craft status"},
        {"3", "130312", "35", "N", "N", "", "", "N", "N", "Y", "2000", "Temperature"},
    };
    fw::Write_Frame_Table<fw::Receive_Table>(fw::path_utf8(conf / fw::RCobDef_File_Name), receive);
    fw::Write_Frame_Table<fw::Transmit_Table>(fw::path_utf8(conf / fw::TCobDef_File_Name), transmit);
}

void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool save(QWidget* w, const fs::path& file) {
    settle();
    if (!w->grab().save(QString::fromStdString(fw::path_utf8(file)), "PNG")) {
        std::cerr << "fw_screenshots: cannot write " << fw::path_utf8(file) << "\n";
        return false;
    }
    std::cout << fw::path_utf8(file) << "\n";
    return true;
}

bool shoot_language(const std::string& language, const fs::path& language_dir, const fs::path& out_dir) {
    const fs::path app = fs::temp_directory_path() / ("fw_screenshots_" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(app);
    fs::create_directories(app / "LANGUAGE");
    fs::create_directories(app / "PROJECTS");
    if (!language_dir.empty() && fs::is_directory(language_dir)) {
        fs::copy(language_dir, app / "LANGUAGE", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    for (const char* name : sample_configurations) fw::Create_Configuration(fw::path_utf8(app / "PROJECTS"), name);
    write_sample_frames(app / "PROJECTS" / active_configuration);
    fw::Settings settings;
    settings.Language_Name = language;
    settings.Conf_Name = active_configuration;
    fw::Save_Setting(fw::path_utf8(app / fw::Settings_File_Name), settings);

    bool ok = true;
    {
        fw::Comon comon;
        fw::Language_Table lang;
        fw::Qt_Message_Boxes boxes;
        fw::App_Context ctx{comon, lang, boxes, {}};
        fw::TFFramewrightFirmWare main_window(ctx, fw::path_utf8(app));
        const fs::path dir = out_dir / language;
        fs::create_directories(dir);

        // The update notice holds the window's longest text: show it, so clipping shows too.
        main_window.Check_Version = [] { return true; };
        main_window.Timer_UpdateTimer();
        main_window.Timer_Update->stop();
        main_window.show();
        ok = save(&main_window, dir / "TFFramewrightFirmWare.png") && ok;

        for (const auto& entry : main_window.Dialogs()) {
            QDialog* d = entry.dialog;
            d->setWindowModality(Qt::NonModal);
            d->show();
            ok = save(d, dir / (d->objectName().toStdString() + ".png")) && ok;
            d->hide();
        }
        main_window.hide();
    }
    fs::remove_all(app);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: fw_screenshots OUT_DIR [LANGUAGE_DIR]\n";
        return 2;
    }
    QApplication app(argc, argv);
    fw::Apply_Application_Style(app);
    const fs::path out_dir = fw::utf8_path(argv[1]);
    const fs::path language_dir = argc == 3 ? fw::utf8_path(argv[2]) : fs::path();

    std::vector<std::string> languages = {fw::Default_Language};
    if (!language_dir.empty() && fs::is_directory(language_dir)) {
        for (const auto& e : fs::directory_iterator(language_dir)) {
            const std::string name = fw::path_utf8(e.path().stem());
            if (e.path().extension() == fw::Language_File_Extension && name != fw::Default_Language) {
                languages.push_back(name);
            }
        }
    }
    bool ok = true;
    for (const std::string& language : languages) ok = shoot_language(language, language_dir, out_dir) && ok;
    return ok ? 0 : 1;
}
