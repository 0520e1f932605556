#pragma once
// Aggiorna_Lista_* (Italian, "refresh the list of"): the product's names for the editors' list refreshes.
// The register map editor window, one class for both maps (TFDefineRecNMEA2000 and
// TFDefineTransNMEA2000 are this window for their direction): the frame list, the registers of the
// selected frame, the green fields that create or change a register, the device's capacity, and
// the export of the register list. The work is done by Register_Map_Editor; this holds controls.
#include <functional>
#include <string>

#include <QDialog>

#include "app_context.h"
#include "register_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace fw {

class Map_Field_Dialog;

class Register_Map_Dialog : public QDialog {
    Q_OBJECT
public:
    Register_Map_Dialog(App_Context& ctx, QWidget* parent, Map_Direction direction);

    void Set_Lang();
    void FormShow();
    void LB_NMEA2000_FramesClick();
    void LB_Modbus_RegsClick();
    void Btn_Click(QObject* Sender);
    void Btn_OKClick();
    void Btn_ExportClick();
    // Map Field: the registers that carry a field of the selected frame, in a Modbus master's byte order.
    void Btn_Map_FieldClick();
    void Btn_PreviewClick();

    void Aggiorna_Lista_Frame();
    void Aggiorna_Lista_ModReg();
    void Aggiorna_Lista_Byte();
    void Aggiorna_Green_Fields();
    void Add_Mod_Reg();
    void Modify_Mod_Reg();
    void Delete_Mod_Reg();
    void Copy_Mod_Reg();
    void Paste_Mod_Reg();
    bool Check_Mod_Reg_in_Use(int ind_MR, int app_ind_J1939, int app_ind_MR) const;

    // The selected frame and register, -1 when there is none.
    int Selected_Frame() const;
    int Selected_Register() const;
    // The byte a byte list has selected (0 none), -1 when it has no selection.
    static int Selected_Byte(const QComboBox* list);

    // Asks where Export writes, offering `suggested`; "" when the user cancels. A file dialog
    // unless a test puts a stand-in here.
    std::function<std::string(const std::string& suggested)> Ask_Export_File;
    // Opens the preview of this editor's map as it stands, unsaved changes included, with the frame
    // selected in the list (-1 none). Filled by the main window; without it there is no Preview button.
    std::function<void(const Register_Map& map, int selected_frame)> Open_Preview;

    // The frames with their registers (Lista_NMEA2000_Frame) and the copy buffer, which outlives
    // each showing.
    Register_Map_Editor editor;

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    // L_NMEA2000_Frame_Desc1/2 in the receive editor, L_J1939_Frame_Desc1/2 in the transmit editor.
    QLabel* L_Frame_Desc1 = nullptr;
    QLabel* L_Frame_Desc2 = nullptr;
    QListWidget* LB_NMEA2000_Frames = nullptr;
    QLabel* L_Mod_Reg_Desc1 = nullptr;
    QLabel* L_Mod_Reg_Desc2 = nullptr;
    QListWidget* LB_Modbus_Regs = nullptr;
    QLabel* L_Mod_Ind_Desc1 = nullptr;
    QLabel* L_Mod_Ind_Desc2 = nullptr;
    QLineEdit* E_Index_Modbus = nullptr;
    QLabel* L_High_Part_Desc1 = nullptr;
    QLabel* L_High_Part_Desc2 = nullptr;
    QComboBox* CB_Byte_High_Part = nullptr;
    QLabel* L_Low_Part_Desc1 = nullptr;
    QLabel* L_Low_Part_Desc2 = nullptr;
    QComboBox* CB_Byte_Low_Part = nullptr;
    QLabel* L_Send_on_Write = nullptr;                   // transmit only
    QComboBox* CB_SendJ1939_OnModWrite = nullptr;        // transmit only
    QPushButton* Btn_Create = nullptr;
    QPushButton* Btn_Modify = nullptr;
    QPushButton* Btn_Delete = nullptr;
    QPushButton* Btn_Copy = nullptr;
    QPushButton* Btn_Paste = nullptr;
    QPushButton* Btn_Map_Field = nullptr;
    Map_Field_Dialog* Map_Field_Window = nullptr;
    QLabel* L_Registers_Used = nullptr;  // the registers used of the device's capacity
    QPushButton* Btn_Export = nullptr;
    QPushButton* Btn_Preview = nullptr;  // shown once Open_Preview is set
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Lay_Out();
    bool Transmit() const { return editor.Direction() == Map_Direction::transmit; }
    std::string Text(int index) const;
    Text_Of Texts() const;
    TMod_Reg Green_Values() const;
    void Select_Byte(QComboBox* list, int byte);
    void Select_Write(int write);
    void Show_Capacity();
    void Refuse(const Edit_Result& result);
    std::string Export_File_Dialog(const std::string& suggested);
    // The Map Field window's OK: true when the registers were created (or nothing is left to do).
    bool Take_Map_Field(int frame);

    App_Context& ctx_;
    int byte_list_frame_ = -1;  // the frame whose bytes the byte lists offer
};

}  // namespace fw
