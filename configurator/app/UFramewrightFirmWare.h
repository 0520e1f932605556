#pragma once
// Unit UFramewrightFirmWare, form TFFramewrightFirmWare: the product's names (U unit, TF form class) for the main window.
// The configurator's main window: start-up, the numbered workflow steps, the guard that refuses a
// step while no configuration is open, the version notice, and the settings written on close.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "app_context.h"
#include "process.h"

class QCloseEvent;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class QDialog;
class QString;

namespace fw {

class TFNew_Project;
class Read_Device_Dialog;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFParGen;
class TFReceive_NMEA2000_Frame;
class TFTransmit_NMEA2000_Frame;
class TFDefineRecNMEA2000;
class TFDefineTransNMEA2000;
class TFBoot;
class Preview_Dialog;
namespace bank {
class Bank_Builder;
}

inline constexpr int Update_First_Interval_ms = 60000;     // first version check after start
inline constexpr int Update_Next_Interval_ms = 7200000;    // then every two hours
inline constexpr std::chrono::milliseconds Start_Program_Limit{150000};

class TFFramewrightFirmWare : public QWidget {
    Q_OBJECT
public:
    // Runs the whole start-up: folders below dir_app, settings, language, the remembered
    // configuration, then every dialog once, in order.
    TFFramewrightFirmWare(App_Context& ctx, const std::string& dir_app, QWidget* parent = nullptr);
    ~TFFramewrightFirmWare() override;

    void Btn_Click(QObject* Sender);
    void Create_New_Project();
    void Open_Project();
    void Set_Files();
    void Set_Lang();
    void Change_Language();
    // Writes Framewright.xml; a failure shows the system's reason and is returned.
    Result Save_Setting();
    void Timer_UpdateTimer();
    void LL_UpdateLinkClick(const QString& Link);
    void L_VelmoraClick();
    // Builds the bank image of the open configuration into <Dir_Conf>/bin/bank.bin and opens the
    // update dialog. A build or a write that fails is shown, and the dialog stays shut: a device is
    // never updated from an image older than its documents. `index` is the button's (2) and changes
    // nothing; it stays so that the step buttons keep one shape of handler.
    void Update_Device(int index);
    // Starts a program with its arguments as a list and waits for its end or the limit. The
    // windows keep painting meanwhile but take no input. A program that cannot be started is
    // reported in an error box.
    platform::Process_Outcome Start_Program(const std::string& NomeSW, const std::vector<std::string>& Parameter);
    // A stop request (SIGTERM, SIGINT, the end of the desktop session) ends the program as closing
    // the window does, settings written. While a started program runs the windows take no input and
    // would not close, so the closing waits for that program's end.
    void Stop_Request();

    // The version check the timer runs: Check_Version of the options dialog; true for a newer
    // version. Tests put a stand-in here.
    std::function<bool()> Check_Version;
    std::chrono::milliseconds Start_Program_Wait_Limit = Start_Program_Limit;

    // Every dialog created at start-up, in creation order; Change_Language relabels them all.
    struct Dialog_Entry {
        QDialog* dialog;
        std::function<void()> Set_Lang;
    };
    const std::vector<Dialog_Entry>& Dialogs() const { return dialogs_; }

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* LL_Update = nullptr;
    QToolButton* Btn_Info = nullptr;
    QToolButton* Btn_Opz = nullptr;
    QToolButton* Btn_Close = nullptr;
    QLabel* L_Begin = nullptr;
    QFrame* Shape2 = nullptr;
    QLabel* L_Name_Conf = nullptr;
    QLabel* L_Name_Conf_L2 = nullptr;
    QLabel* L_Step[8] = {};  // L_Step_1 to L_Step_8; 6 to 8 are never shown
    QPushButton* Btn_New = nullptr;
    QPushButton* Btn_Open = nullptr;
    QPushButton* Btn_Read_Device = nullptr;  // "Read Configuration from Device..."
    QPushButton* Btn_Prm_Gen = nullptr;
    QPushButton* Btn_Receive_NMEA = nullptr;
    QPushButton* Btn_Def_Rec_NMEA = nullptr;
    QPushButton* Btn_Transmit_NMEA = nullptr;
    QPushButton* Btn_Def_Tra_NMEA = nullptr;
    QPushButton* Btn_CreateBin2 = nullptr;
    QLabel* L_Velmora = nullptr;
    QFrame* Shape1 = nullptr;
    QTimer* Timer_Update = nullptr;

    TFNew_Project* FNew_Project = nullptr;
    Read_Device_Dialog* FRead_Device = nullptr;
    TFOpenConf* FOpenConf = nullptr;
    TFAbout* FAbout = nullptr;
    TFSoftOptions* FSoftOptions = nullptr;
    TFParGen* FParGen = nullptr;
    TFReceive_NMEA2000_Frame* FReceive_NMEA2000_Frame = nullptr;
    TFTransmit_NMEA2000_Frame* FTransmit_NMEA2000_Frame = nullptr;
    TFDefineRecNMEA2000* FDefineRecNMEA2000 = nullptr;
    TFDefineTransNMEA2000* FDefineTransNMEA2000 = nullptr;
    TFBoot* FBoot = nullptr;
    Preview_Dialog* FPreview = nullptr;  // the register map editors' Preview

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Lay_Out();
    void Create_Dialogs();
    template <class Dialog>
    Dialog* Create_Dialog();
    void Show_Configuration_State();
    void Show_Configuration_Name(const QString& text, bool elide);
    void Update_Timer_State();
    void Options_Accepted();
    void Show_Update_Notice();

    App_Context& ctx_;
    std::vector<Dialog_Entry> dialogs_;
    // What each step button after Step 1 does once a configuration is open.
    std::map<QObject*, std::function<void()>> Step_Actions;
    // L_Step_6 to L_Step_8: this product has no such steps. They keep their texts, but stand outside
    // the window, so neither the screen nor a screen reader meets them.
    std::unique_ptr<QLabel> unused_step_labels_[3];
    // Lives as long as the window: its tables are large, and every build resets them.
    std::unique_ptr<bank::Bank_Builder> bank_builder_;
    bool newer_version_ = false;
    bool program_running_ = false;  // Start_Program waits for a started program
    bool stop_pending_ = false;     // a stop request came meanwhile
};

}  // namespace fw
