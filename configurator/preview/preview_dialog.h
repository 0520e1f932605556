#pragma once
// The Preview of a register map editor: the configuration built in memory with the editor's map as
// it stands (unsaved changes included) and the other documents as they are on disk, run through
// the gateway engine. Receive: paste candump lines (or the bytes of the selected frame) and see what
// each register reads. Transmit: type register values and see the frames they make. Nothing is
// written: not the documents, not bin/bank.bin.
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "app_context.h"
#include "bank_layout.h"
#include "field_value.h"
#include "register_maps.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace fw {

class Preview_Dialog : public QDialog {
    Q_OBJECT
public:
    Preview_Dialog(App_Context& ctx, QWidget* parent);

    void Set_Lang();
    // Builds the configuration with this map and shows the panel of its direction (modal). A
    // configuration that cannot be built is said in an error box, and nothing opens.
    void Show_For(const Register_Map& map, int selected_frame);
    // The same without showing, for Show_For and the tests: false when the build failed.
    bool Prepare(const Register_Map& map, int selected_frame);
    // Runs the engine again over what is typed.
    void Refresh();

    QLabel* L_SW_Code = nullptr;
    QLabel* L_SW_Desc = nullptr;
    QLabel* L_Input = nullptr;            // receive: the candump lines or bytes
    QPlainTextEdit* E_Candump = nullptr;  // receive
    QLabel* L_Registers = nullptr;
    QTableWidget* T_Registers = nullptr;  // transmit: the Value column is typed in
    QLabel* L_Frames = nullptr;           // transmit
    QPlainTextEdit* E_Frames = nullptr;   // transmit, read-only candump lines
    QLabel* L_Status = nullptr;
    QPushButton* Btn_Close = nullptr;

    // Table columns.
    // Field and Physical Value: the catalogue field the register holds whole, and what its value
    // means (blank where it holds none).
    enum Column { Col_Register, Col_Value, Col_Hex, Col_Frame, Col_Pgn, Col_High, Col_Low, Col_Field, Col_Physical, Column_Count };

private:
    void Lay_Out();
    void Place_For_Direction();
    std::string Text(int index) const;
    void Refresh_Receive();
    void Refresh_Transmit();
    void Value_Typed(int row);
    void Fill_Row(int row, const gateway::Register_View& v, bool editable_value, const QString& value_text,
                  const std::optional<gateway::Field_Value>& field);

    App_Context& ctx_;
    Map_Direction direction_ = Map_Direction::receive;
    int selected_frame_ = -1;
    std::optional<bank::Bank_Image> image_;
    std::vector<std::string> typed_;  // transmit: the text of each row's Value, by table row
    bool filling_ = false;
};

}  // namespace fw
