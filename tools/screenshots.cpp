// fw_screenshots OUT_DIR [LANGUAGE_DIR [CATALOGUE_DIR]]: shows the configurator's main window and
// every dialog it creates, in English and in each language file of LANGUAGE_DIR, and saves each as
// a PNG in OUT_DIR/<language>/<form>.png; then the steps of a first update, as the README walks
// through them, and the NMEA 2000 catalogue in a frame table and a register editor (English and
// Italian), in OUT_DIR/walkthrough/. Run it on a real display (make screenshots uses Xvfb).
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>

#include "UBoot.h"
#include "UDefineRecNMEA2000.h"
#include "UFramewrightFirmWare.h"
#include "UNew_Project.h"
#include "UParGen.h"
#include "UReceive_NMEA2000_Frame.h"
#include "Unit1.h"
#include "app_folders.h"
#include "catalogue.h"
#include "configurations.h"
#include "file_io.h"
#include "frame_grid.h"
#include "frame_tables.h"
#include "preview_dialog.h"
#include "register_list.h"
#include "register_map_dialog.h"
#include "read_device_dialog.h"
#include "register_maps.h"
#include "qt_message_boxes.h"
#include "settings_file.h"
#include "ui_common.h"

namespace fs = std::filesystem;

namespace {

// Sample configurations, so the main window shows one open and the open dialog has a list.
const char* const sample_configurations[] = {"Fishing_Boat", "Harbour_Gateway", "Sailing_Yacht"};
const char* const active_configuration = "Harbour_Gateway";

// A few frames each way with their registers, so the register map editors show lists and fields.
void write_sample_documents(const fs::path& dir) {
    const auto at = [&](const char* name) { return fw::path_utf8(dir / name); };
    fw::Write_Frame_Table<fw::Receive_Table>(
        at(fw::RCobDef_File_Name),
        {{"127250", "16", "N", "N", "", "", "N", "N", "1000", "Vessel Heading"},
         {"130306", "17", "N", "N", "", "", "N", "N", "1000", "Wind Data"},
         {"0x1F201", "0", "N", "Y", "1", "26", "N", "N", "1000", "Engine Parameters"},
         {"127505", "42", "N", "N", "", "", "N", "Y", "2000", "Fluid Level"}});
    fw::Write_Frame_Table<fw::Transmit_Table>(
        at(fw::TCobDef_File_Name),
        {{"6", "65288", "35", "N", "N", "", "", "N", "Y", "N", "1000", "Alarm"},
         {"2", "127237", "35", "N", "Y", "21", "1", "N", "N", "Y", "500", "Heading/Track Control"},
         {"3", "127245", "35", "N", "N", "", "", "N", "Y", "N", "1000", "Rudder"}});
    fw::Register_Map rx;
    rx.Lista_NMEA2000_Frame.resize(4);
    // 16-bit values come least significant byte first: the high half takes the second byte.
    rx.Lista_NMEA2000_Frame[0].Lista_Mod_Reg = {{"1", 3, 2, 0}};
    rx.Lista_NMEA2000_Frame[1].Lista_Mod_Reg = {{"2", 3, 2, 0}, {"3", 5, 4, 0}, {"0x10", 0, 6, 0}};
    rx.Lista_NMEA2000_Frame[2].Lista_Mod_Reg = {{"100", 3, 2, 0}, {"101", 5, 4, 0}};
    fw::Save_Register_Map(at(fw::RInfoCob_File_Name), rx);
    fw::Register_Map tx;
    tx.direction = fw::Map_Direction::transmit;
    tx.Lista_NMEA2000_Frame.resize(3);
    tx.Lista_NMEA2000_Frame[0].Lista_Mod_Reg = {{"200", 0, 1, 1}};
    tx.Lista_NMEA2000_Frame[1].Lista_Mod_Reg = {{"201", 2, 1, 0}, {"202", 21, 20, 1}};
    fw::Save_Register_Map(at(fw::TInfoCob_File_Name), tx);
}

// What the walk-through's installer types into Steps 3 and 4: frames a motor yacht's gateway takes
// from the bus, and the registers the Modbus master reads them from. Each 16-bit value of NMEA 2000
// comes least significant byte first, so the register's high half takes the second byte.
void write_walkthrough_documents(const fs::path& dir) {
    const auto at = [&](const char* name) { return fw::path_utf8(dir / name); };
    fw::Write_Frame_Table<fw::Receive_Table>(
        at(fw::RCobDef_File_Name),
        {{"127250", "1", "N", "N", "", "", "N", "N", "1000", "Vessel Heading"},
         {"128259", "1", "N", "N", "", "", "N", "N", "1000", "Speed Through Water"},
         {"130306", "2", "N", "N", "", "", "N", "N", "1000", "Wind Data"},
         {"127488", "0", "N", "N", "", "", "N", "N", "1000", "Engine Rapid Update"},
         {"0x1F805", "3", "N", "Y", "8", "16", "N", "N", "1000", "GNSS Position"}});
    fw::Register_Map rx;
    rx.Lista_NMEA2000_Frame.resize(5);
    rx.Lista_NMEA2000_Frame[0].Lista_Mod_Reg = {{"1", 3, 2, 0}};
    rx.Lista_NMEA2000_Frame[1].Lista_Mod_Reg = {{"2", 3, 2, 0}};
    rx.Lista_NMEA2000_Frame[2].Lista_Mod_Reg = {{"3", 3, 2, 0}, {"4", 5, 4, 0}};
    rx.Lista_NMEA2000_Frame[3].Lista_Mod_Reg = {{"5", 3, 2, 0}, {"6", 5, 4, 0}};
    // GNSS position keeps message bytes 8 to 23 (latitude, then longitude, 8 bytes each): the upper
    // 32 bits of each, more significant word first.
    rx.Lista_NMEA2000_Frame[4].Lista_Mod_Reg = {{"10", 8, 7, 0}, {"11", 6, 5, 0}, {"12", 16, 15, 0}, {"13", 14, 13, 0}};
    fw::Save_Register_Map(at(fw::RInfoCob_File_Name), rx);
}

// The register map editors with a frame and one of its registers selected; the read dialog with a
// name typed and the read under way.
void select_sample(QDialog* d) {
    if (auto* editor = qobject_cast<fw::Register_Map_Dialog*>(d)) {
        editor->LB_NMEA2000_Frames->setCurrentRow(1);
        editor->LB_Modbus_Regs->setCurrentRow(1);
    }
    if (auto* read = qobject_cast<fw::Read_Device_Dialog*>(d)) {
        read->E_Name->setText("Harbour_Gateway_Read");
        read->PB_Read->setValue(40);
    }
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

// The port `make run` lists first, the simulated device's link in the build's application folder,
// as it reads in a clone in an installer's home folder (the pictures go into the README).
fw::platform::Com_Port simulated_port() {
    return fw::platform::Named_Port("/home/installer/framewright/build-run/app/simulated-device");
}

// A temporary application folder holding the shipped language files; gone at the end.
struct App_Folder {
    App_Folder(const std::string& name, const fs::path& language_dir)
        : path(fs::temp_directory_path() / (name + "_" + std::to_string(QCoreApplication::applicationPid()))) {
        fs::remove_all(path);
        fs::create_directories(path / fw::Language_Folder_Name);
        fs::create_directories(path / fw::Projects_Folder_Name);
        if (!language_dir.empty() && fs::is_directory(language_dir)) {
            fs::copy(language_dir, path / fw::Language_Folder_Name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        }
    }
    ~App_Folder() { fs::remove_all(path); }
    App_Folder(const App_Folder&) = delete;
    App_Folder& operator=(const App_Folder&) = delete;

    fs::path path;
};

// The catalogue beside the programs, as a build lays out the application folder.
void add_catalogue(const fs::path& app, const fs::path& catalogue_dir) {
    if (catalogue_dir.empty() || !fs::is_directory(catalogue_dir)) return;
    fs::create_directories(app / fw::Catalogue_Folder_Name);
    fs::copy(catalogue_dir, app / fw::Catalogue_Folder_Name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The configurator started in an application folder, its update dialog listing the simulated device.
struct Configurator {
    explicit Configurator(const fs::path& app) : window(ctx, fw::path_utf8(app)) {
        window.FBoot->Find_COM_Ports = [] { return std::vector<fw::platform::Com_Port>{simulated_port()}; };
    }

    fw::Comon comon;
    fw::Language_Table lang;
    fw::Qt_Message_Boxes boxes;
    fw::App_Context ctx{comon, lang, boxes, {}};
    fw::TFFramewrightFirmWare window;
};

// Runs `act` inside the modal loop of the dialog that the next call opens, once it is shown.
void once_open(QDialog* dialog, std::function<void()> act) { QTimer::singleShot(0, dialog, std::move(act)); }

// The updater's window as it ends a whole update with read-back: every stage "OK".
bool shoot_updater(const fs::path& file) {
    struct No_Boxes final : fw::updater::Message_Box {
        void error(QWidget*, const QString&) override {}
    } boxes;
    fw::updater::TFUpdate updater({QString::fromStdString(simulated_port().device), "FW", "FR", "PW", "PR", "sim38104.sim", "bank.bin"},
                                  fw::updater::Sequence_Settings{}, boxes);
    updater.T_Avvio_Auto->stop();  // the picture only: no device is reached
    updater.Show_Status(fw::updater::Init_OK, fw::updater::Stage_OK, fw::updater::Stage_OK);
    updater.GPB->setValue(100);
    updater.show();
    const bool ok = save(&updater, file);
    updater.close();
    return ok;
}

// The dialog with the open list of a combo box drawn below it, as the user sees it open.
bool save_with_open_list(QDialog* d, QComboBox* list, const fs::path& file) {
    settle();
    list->showPopup();
    settle();
    const QPixmap popup = list->view()->window()->grab();
    list->hidePopup();
    const QPixmap dialog = d->grab();
    const QPoint at = list->mapTo(d, QPoint(0, list->height()));
    QPixmap shot(std::max(dialog.width(), at.x() + popup.width()), std::max(dialog.height(), at.y() + popup.height()));
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, dialog);
    painter.drawPixmap(at, popup);
    painter.end();
    if (!shot.save(QString::fromStdString(fw::path_utf8(file)), "PNG")) {
        std::cerr << "fw_screenshots: cannot write " << fw::path_utf8(file) << "\n";
        return false;
    }
    std::cout << fw::path_utf8(file) << "\n";
    return true;
}

// The register list as its HTML export reads, shown the way a browser lays out its table.
bool shoot_register_list(const fs::path& project, const std::string& name, const fw::catalogue::Catalogue& names,
                         const fs::path& file) {
    const auto at = [&](const char* doc) { return fw::path_utf8(project / doc); };
    const fw::Register_Map rx =
        fw::Load_Register_Map(fw::Map_Direction::receive, at(fw::RCobDef_File_Name), at(fw::RInfoCob_File_Name));
    const fw::Register_Map tx =
        fw::Load_Register_Map(fw::Map_Direction::transmit, at(fw::TCobDef_File_Name), at(fw::TInfoCob_File_Name));
    QTextBrowser page;
    page.setHtml(QString::fromStdString(fw::Register_List_HTML(fw::Register_List(rx, tx, &names), name)));
    page.resize(1180, 330);
    page.show();
    const bool ok = save(&page, file);
    page.hide();
    return ok;
}

// A newcomer's first update, step by step: a new configuration, its communication settings, the
// frames it receives and their registers, the register list, the update dialog with the simulated
// device, the updater's window, and the dialog afterwards.
bool shoot_walkthrough(const fs::path& language_dir, const fs::path& catalogue_dir, const fs::path& out_dir) {
    const App_Folder app("fw_walkthrough", language_dir);
    add_catalogue(app.path, catalogue_dir);
    fs::create_directories(out_dir);
    bool ok = true;
    Configurator configurator(app.path);
    fw::TFFramewrightFirmWare& w = configurator.window;
    w.show();
    ok = save(&w, out_dir / "1-start.png") && ok;

    once_open(w.FNew_Project, [&] {
        w.FNew_Project->E_New_Proj->setText("Harbour_Gateway");
        ok = save(w.FNew_Project, out_dir / "2-new-configuration.png") && ok;
        w.FNew_Project->Btn_OK->click();
    });
    w.Btn_New->click();

    once_open(w.FParGen, [&] {
        ok = save(w.FParGen, out_dir / "3-communication.png") && ok;
        w.FParGen->Btn_OK->click();
    });
    w.Btn_Prm_Gen->click();

    // Step 3: the frames and registers, as typed (written here, then shown as the dialogs read them).
    const fs::path project = fw::utf8_path(configurator.comon.Dir_Conf);
    write_walkthrough_documents(project);
    once_open(w.FReceive_NMEA2000_Frame, [&] {
        ok = save(w.FReceive_NMEA2000_Frame, out_dir / "4-receive-frames.png") && ok;
        w.FReceive_NMEA2000_Frame->Btn_Cancel->click();
    });
    w.Btn_Receive_NMEA->click();
    once_open(w.FDefineRecNMEA2000, [&] {
        w.FDefineRecNMEA2000->LB_NMEA2000_Frames->setCurrentRow(2);
        w.FDefineRecNMEA2000->LB_Modbus_Regs->setCurrentRow(1);
        // The high byte's list open: the fields each byte holds, from the catalogue.
        ok = save_with_open_list(w.FDefineRecNMEA2000, w.FDefineRecNMEA2000->CB_Byte_High_Part,
                                 out_dir / "5-receive-registers.png") &&
             ok;
        w.FDefineRecNMEA2000->Btn_Cancel->click();
    });
    w.Btn_Def_Rec_NMEA->click();
    ok = shoot_register_list(project, configurator.comon.Conf_Name, configurator.ctx.Catalogue(),
                             out_dir / "6-register-list.png") &&
         ok;
    ok = save(&w, out_dir / "7-configuration-open.png") && ok;

    w.FBoot->Start_Program = [&](const std::string&, const std::vector<std::string>&) {
        ok = shoot_updater(out_dir / "9-updater.png") && ok;
        return fw::platform::Process_Outcome{true, true, 0, {}};
    };
    once_open(w.FBoot, [&] {
        w.FBoot->CB_Update_Option_Read_Back->setChecked(true);
        ok = save(w.FBoot, out_dir / "8-update-dialog.png") && ok;
        w.FBoot->Btn_Update->click();
        ok = save(w.FBoot, out_dir / "10-update-done.png") && ok;
        w.FBoot->Btn_Cancel->click();
    });
    w.Btn_CreateBin2->click();

    // A configuration read back from the device into a new one.
    w.FRead_Device->Find_COM_Ports = [] { return std::vector<fw::platform::Com_Port>{simulated_port()}; };
    once_open(w.FRead_Device, [&] {
        select_sample(w.FRead_Device);
        ok = save(w.FRead_Device, out_dir / "11-read-device.png") && ok;
        w.FRead_Device->Btn_Cancel->click();
    });
    w.Btn_Read_Device->click();
    w.hide();
    return ok;
}

// Steps 3 and 4 with the NMEA 2000 catalogue in another language: the receive frame table naming
// the current row's PGN under the grid, and the receive register editor naming each byte's fields,
// engine speed mapped by Map Field (high byte 3, low byte 2), as catalogue-<picture>-<language>.png.
bool shoot_catalogue(const std::string& language, const fs::path& language_dir, const fs::path& catalogue_dir,
                     const fs::path& out_dir) {
    const App_Folder app("fw_catalogue_shots", language_dir);
    add_catalogue(app.path, catalogue_dir);
    fw::Create_Configuration(fw::path_utf8(app.path / fw::Projects_Folder_Name), active_configuration);
    const fs::path conf = app.path / fw::Projects_Folder_Name / active_configuration;
    fw::Write_Frame_Table<fw::Receive_Table>(
        fw::path_utf8(conf / fw::RCobDef_File_Name),
        {{"127488", "0", "N", "N", "", "", "N", "N", "1000", "Engine Parameters, Rapid Update"},
         {"127489", "0", "N", "Y", "1", "26", "N", "N", "1000", "Engine Parameters, Dynamic"},
         {"130306", "17", "N", "N", "", "", "N", "N", "1000", "Wind Data"},
         {"127250", "16", "N", "N", "", "", "N", "N", "1000", "Vessel Heading"}});
    fw::Settings settings;
    settings.Language_Name = language;
    settings.Conf_Name = active_configuration;
    fw::Save_Setting(fw::path_utf8(app.path / fw::Settings_File_Name), settings);

    Configurator configurator(app.path);
    fw::TFFramewrightFirmWare& w = configurator.window;
    const std::string suffix = "-" + language;
    bool ok = true;

    fw::Frame_Table_Dialog* table = w.FReceive_NMEA2000_Frame;
    table->setWindowModality(Qt::NonModal);
    table->show();
    table->sga->setCurrentIndex(table->Model()->index(1, fw::rx_col::PGN));
    ok = save(table, out_dir / ("catalogue-frame-table" + suffix + ".png")) && ok;
    table->hide();

    fw::Register_Map_Dialog* editor = w.FDefineRecNMEA2000;
    editor->setWindowModality(Qt::NonModal);
    editor->show();
    editor->LB_NMEA2000_Frames->setCurrentRow(0);
    editor->editor.Map_Field(0, editor->editor.Plan_Map_Field(0, 1, "1", fw::Word_Order::high_word_first));
    editor->Aggiorna_Lista_ModReg();
    editor->Set_Lang();  // and the count of registers with it
    editor->LB_Modbus_Regs->setCurrentRow(0);
    ok = save_with_open_list(editor, editor->CB_Byte_High_Part, out_dir / ("catalogue-register-editor" + suffix + ".png")) && ok;
    editor->hide();
    return ok;
}

// Both Preview panels on the sample configuration: the receive one after a few frames of traffic,
// the transmit one with three register values typed.
bool shoot_previews(fw::Preview_Dialog& preview, const fw::Comon& comon, const fs::path& dir) {
    bool ok = true;
    preview.setWindowModality(Qt::NonModal);
    const fw::Register_Map rx = fw::Load_Register_Map(fw::Map_Direction::receive, comon.File_RCobDef, comon.File_RInfoCob);
    if (!preview.Prepare(rx, 1)) return false;
    preview.E_Candump->setPlainText("(1718000000.100000) can0 09F11210#00A86100000AFF7F\n"
                                    "(1718000000.150000) can0 09FD0211#00E803102702FFFF\n"
                                    "(1718000000.200000) can0 0DF20100#401A00E8038C0E5C\n"
                                    "(1718000000.200100) can0 0DF20100#418F6C05FFFFFFFF\n"
                                    "(1718000000.200200) can0 0DF20100#42FFFFFFFFFFFFFF\n"
                                    "(1718000000.200300) can0 0DF20100#43FFFFFFFFFFFFFF\n");
    preview.show();
    ok = save(&preview, dir / "Preview_Dialog_receive.png") && ok;
    preview.hide();
    const fw::Register_Map tx = fw::Load_Register_Map(fw::Map_Direction::transmit, comon.File_TCobDef, comon.File_TInfoCob);
    if (!preview.Prepare(tx, 0)) return false;
    preview.T_Registers->item(0, fw::Preview_Dialog::Col_Value)->setText("1");
    preview.T_Registers->item(1, fw::Preview_Dialog::Col_Value)->setText("0x0102");
    preview.T_Registers->item(2, fw::Preview_Dialog::Col_Value)->setText("31416");
    preview.show();
    ok = save(&preview, dir / "Preview_Dialog_transmit.png") && ok;
    preview.hide();
    return ok;
}

bool shoot_language(const std::string& language, const fs::path& language_dir, const fs::path& catalogue_dir,
                    const fs::path& out_dir) {
    const App_Folder app("fw_screenshots", language_dir);
    add_catalogue(app.path, catalogue_dir);
    for (const char* name : sample_configurations) fw::Create_Configuration(fw::path_utf8(app.path / fw::Projects_Folder_Name), name);
    write_sample_documents(app.path / fw::Projects_Folder_Name / active_configuration);
    fw::Settings settings;
    settings.Language_Name = language;
    settings.Conf_Name = active_configuration;
    fw::Save_Setting(fw::path_utf8(app.path / fw::Settings_File_Name), settings);

    bool ok = true;
    Configurator configurator(app.path);
    fw::TFFramewrightFirmWare& main_window = configurator.window;
    const fs::path dir = out_dir / language;
    fs::create_directories(dir);

    // The update notice holds the window's longest text: show it, so clipping shows too.
    main_window.Check_Version = [] { return true; };
    main_window.Timer_UpdateTimer();
    main_window.Timer_Update->stop();
    main_window.show();
    ok = save(&main_window, dir / "TFFramewrightFirmWare.png") && ok;
    // Without a configuration the window shows its longest fixed texts instead of the name.
    fw::Comon& comon = configurator.comon;
    const std::string open_configuration = comon.Dir_Conf;
    comon.Dir_Conf.clear();
    main_window.Set_Lang();
    ok = save(&main_window, dir / "TFFramewrightFirmWare_no_configuration.png") && ok;
    comon.Dir_Conf = open_configuration;
    main_window.Set_Lang();

    main_window.FRead_Device->Find_COM_Ports = [] { return std::vector<fw::platform::Com_Port>{simulated_port()}; };
    for (const auto& entry : main_window.Dialogs()) {
        QDialog* d = entry.dialog;
        if (d == main_window.FPreview) continue;  // shown below, with traffic and values in it
        d->setWindowModality(Qt::NonModal);
        d->show();
        select_sample(d);
        ok = save(d, dir / (d->objectName().toStdString() + ".png")) && ok;
        d->hide();
    }
    ok = shoot_previews(*main_window.FPreview, comon, dir) && ok;
    main_window.hide();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: fw_screenshots OUT_DIR [LANGUAGE_DIR [CATALOGUE_DIR]]\n";
        return 2;
    }
    QApplication app = fw::Make_Application(argc, argv);
    fw::Apply_Application_Style(app);
    const fs::path out_dir = fw::utf8_path(argv[1]);
    const fs::path language_dir = argc >= 3 ? fw::utf8_path(argv[2]) : fs::path();
    const fs::path catalogue_dir = argc == 4 ? fw::utf8_path(argv[3]) : fs::path();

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
    for (const std::string& language : languages) ok = shoot_language(language, language_dir, catalogue_dir, out_dir) && ok;
    ok = shoot_walkthrough(language_dir, catalogue_dir, out_dir / "walkthrough") && ok;
    // Steps 3 and 4 in the other languages; the walk-through shows them in English.
    for (const std::string& language : languages) {
        if (language == fw::Default_Language) continue;
        ok = shoot_catalogue(language, language_dir, catalogue_dir, out_dir / "walkthrough") && ok;
    }
    return ok ? 0 : 1;
}
