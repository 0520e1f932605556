#pragma once
// Unit UParGen, form TFParGen ("general parameters"): the communication settings dialog, document ParGen.xml.
// Communication settings of a configuration (ParGen.xml): the NMEA 2000 side and the Modbus slave
// serial line, in two groups that collapse to their caption strip.
#include <QDialog>

#include "app_context.h"
#include "pargen.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace fw {

class TFParGen : public QDialog {
    Q_OBJECT
public:
    TFParGen(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    void Btn_OKClick();
    void Btn_CancelClick();
    // Shows the failing check's message and answers false; true when all checks pass.
    bool Controllo_Dati();
    void Move_GroupBoxs();
    void Btn_GB_Collapse(QGroupBox* group);
    void Btn_GB_Expande(QGroupBox* group);

    // The values as the controls hold them, and the reverse.
    ParGen Values() const;
    void Show_Values(const ParGen& values);

    bool Is_Change = false;
    bool GB_NMEA2000_Visible = true;
    bool GB_Modbus_Slave_Visible = true;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QGroupBox* GB_NMEA2000 = nullptr;
    QLabel* L_NMEA2000_Baud = nullptr;
    QComboBox* CB_Baud_NMEA2000 = nullptr;
    QLabel* L_NMEA2000_TO = nullptr;
    QLineEdit* E_TO_NMEA2000 = nullptr;
    QLabel* L_NMEA2000_MR_TO = nullptr;
    QLineEdit* E_NMEA2000_ModReg_TO = nullptr;
    QCheckBox* CB_En_Peer_NMEA2000 = nullptr;
    QLabel* L_NMEA2000_DevID = nullptr;
    QLineEdit* E_NMEA2000_DevID = nullptr;
    QCheckBox* CB_NMEA2000_FilterFECA = nullptr;
    QLineEdit* E_NMEA2000_FilterFECA = nullptr;
    QToolButton* Btn_NMEA2000_Collapse = nullptr;
    QToolButton* Btn_NMEA2000_Expande = nullptr;
    QGroupBox* GB_Modbus_Slave = nullptr;
    QLabel* L_Modbus_Slave_Serial = nullptr;  // the product has one serial line; never shown
    QComboBox* CB_Modbus_Slave_Serial = nullptr;  // hidden: keeps the stored value
    QLabel* L_Modbus_Slave_Baud = nullptr;
    QComboBox* CB_Modbus_Slave_Baud = nullptr;
    QLabel* L_Modbus_Slave_Parity = nullptr;
    QComboBox* CB_Modbus_Slave_Par = nullptr;
    QLabel* L_Modbus_Slave_ID_Dev = nullptr;
    QLineEdit* E_Modbus_Slave_ID = nullptr;
    QToolButton* Btn_Modbus_Slave_Collapse = nullptr;
    QToolButton* Btn_Modbus_Slave_Expande = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void Lay_Out();
    void On_Change() { Is_Change = true; }
    void Set_Group_Open(QGroupBox* group, bool open);

    App_Context& ctx_;
};

}  // namespace fw
