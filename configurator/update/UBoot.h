#pragma once
// Unit UBoot, form TFBoot: the product's names for the update dialog (it puts the device into its boot loader).
// The update dialog: the port of the device, what to update, and the launch of the serial updater,
// which it waits for. It stays open afterwards for another run, and tells how the last run ended.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "app_context.h"
#include "com_ports.h"
#include "port_list.h"
#include "process.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace fw {

class TFBoot : public QDialog {
    Q_OBJECT
public:
    // The dialog's one mode: update over a serial (USB) port through the serial updater.
    static constexpr std::int32_t Serial_Mode = 2;

    TFBoot(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    // Refills the port list and selects its first entry (none when no port is found).
    void update_ComPort();
    // Runs the updater with the port and the choices of the dialog, waits for it, and shows how it
    // ended; the dialog stays open.
    void Btn_UpdateClick();
    void Btn_COM_ListClick() { update_ComPort(); }

    // Set by the caller before the dialog shows, and read by nothing: the dialog has one mode. It stays
    // as the caller's half of the dialog's contract, so a second mode has its place.
    std::int32_t Form_Type = Serial_Mode;
    // The choices of the last update started in this run; not saved.
    std::int32_t Update_Option_Index = 0;
    bool Update_Read_Back = false;

    // Runs a program with its arguments and waits for it (the main window's Start_Program).
    std::function<platform::Process_Outcome(const std::string&, const std::vector<std::string>&)> Start_Program;
    // Lists the ports (the system's, with those named in FRAMEWRIGHT_PORTS first); tests set their own.
    Find_Ports Find_COM_Ports = [] { return platform::Find_COM_Ports(); };

    // The ports of CB_COM_Port, in its order.
    const std::vector<platform::Com_Port>& Ports() const { return ports_; }

    QFrame* P_Title = nullptr;
    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QFrame* P_Serial = nullptr;
    QLabel* L_COM_Port = nullptr;
    QComboBox* CB_COM_Port = nullptr;
    QToolButton* Btn_COM_List = nullptr;
    QFrame* P_Options = nullptr;
    QLabel* L_Update_Option = nullptr;
    QComboBox* CB_Update_Options = nullptr;
    QCheckBox* CB_Update_Option_Read_Back = nullptr;
    QFrame* P_Button = nullptr;
    QPushButton* Btn_Cancel = nullptr;
    QPushButton* Btn_Update = nullptr;
    QLabel* L_Last_Update = nullptr;  // how the last run ended, under the buttons

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void Lay_Out();
    void Show_Outcome(const platform::Process_Outcome& outcome);

    App_Context& ctx_;
    std::vector<platform::Com_Port> ports_;
    int last_outcome_text_ = 0;  // language text of L_Last_Update; 0 while no run has ended
};

}  // namespace fw
