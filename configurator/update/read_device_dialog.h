#pragma once
// "Read Configuration from Device...": the port of the device and a name for the new configuration;
// the device's bank image is read on a worker thread (the window stays live, Cancel stops the read
// after the frame in flight), then written as a new configuration, which becomes the open one. On a
// failure a message box says why and no folder is left.
#include <atomic>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <QDialog>

#include "app_context.h"
#include "com_ports.h"
#include "port_list.h"
#include "update_sequence.h"

class QLabel;
class QLineEdit;
class QComboBox;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace fw {

class Read_Device_Dialog : public QDialog {
    Q_OBJECT
public:
    Read_Device_Dialog(App_Context& ctx, QWidget* parent);
    ~Read_Device_Dialog() override;

    void Set_Lang();
    void update_ComPort();
    // Checks the name as New Configuration does, then starts the read.
    void Btn_ReadClick();
    // Stops a read under way (the dialog closes once it has stopped); closes the dialog otherwise.
    void reject() override;

    bool reading() const { return worker_.joinable(); }

    // The ports (the system's, with those named in FRAMEWRIGHT_PORTS first); tests set their own.
    Find_Ports Find_COM_Ports = [] { return platform::Find_COM_Ports(); };
    // The sequence's port and waits; tests shorten the waits.
    updater::Sequence_Settings Settings;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_COM_Port = nullptr;
    QComboBox* CB_COM_Port = nullptr;
    QToolButton* Btn_COM_List = nullptr;
    QLabel* L_Name = nullptr;
    QLineEdit* E_Name = nullptr;
    QProgressBar* PB_Read = nullptr;
    QLabel* L_State = nullptr;
    QPushButton* Btn_Read = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Sink;
    void FormShow();
    void Set_Busy(bool busy);
    void Show_State(int text_index);
    // On the window's thread once the worker has ended.
    void Read_Ended(const updater::Sequence_Outcome& outcome);
    void Fail(const std::string& why);

    App_Context& ctx_;
    std::vector<platform::Com_Port> ports_;
    std::string name_;           // of the configuration being read
    std::string dir_conf_;       // its folder
    std::string image_file_;     // where the image read lands until it is imported
    std::stop_source stop_;
    std::thread worker_;
    int state_text_ = 0;
};

}  // namespace fw
