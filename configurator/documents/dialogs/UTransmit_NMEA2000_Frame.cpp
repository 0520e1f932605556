/*
 * Describes the transmit frame table to the shared frame table dialog: its document, register map,
 * texts, column widths and core functions. The constructor passes this description to
 * Frame_Table_Dialog, which does the loading, editing and saving.
 */
#include "UTransmit_NMEA2000_Frame.h"

namespace fw {

namespace {

// Language texts of the dialog; its checks' texts are tx_text (frame_checks.h).
namespace text {
constexpr int First = 700;  // the dialog's block: dialog_text (frame_table_dialog.h)
constexpr int N = 706;
constexpr int Priority = 707;
constexpr int PGN = 708;
constexpr int Source_Address = 709;
constexpr int Transport_Protocol = 710;
constexpr int Fast_Packet = 711;
constexpr int Max_Byte = 712;
constexpr int N_Byte_Address = 713;
constexpr int On_Request = 714;
constexpr int Data_Change = 715;
constexpr int On_Timer = 716;
constexpr int Time = 717;
constexpr int Mnemonic = 718;
constexpr int Data_Page = 731;
}  // namespace text

Frame_Table_Kind transmit_kind() {
    Frame_Table_Kind s{};
    s.object_name = "TFTransmit_NMEA2000_Frame";
    s.table_file = &Comon::File_TCobDef;
    s.map_file = &Comon::File_TInfoCob;
    // The base dialog reads this direction both to load the register map and to choose between the
    // transmit and receive suggestions for a PGN.
    s.direction = Map_Direction::transmit;
    s.texts = text::First;
    s.headers = {text::N, text::Priority, text::Data_Page, text::PGN, text::Source_Address,
                 text::Transport_Protocol, text::Fast_Packet, text::Max_Byte, text::N_Byte_Address,
                 text::On_Request, text::Data_Change, text::On_Timer, text::Time, text::Mnemonic};
    // Widths and headers run in parallel, one entry per grid column. The third entry is the Data
    // Page column, with width 0; the last is 0 because the view stretches its last column.
    s.widths = {34, 56, 0, 78, 68, 82, 64, 64, 74, 68, 68, 64, 68, 0};
    s.pgn_column = tx_col::PGN;
    s.delete_question = tx_text::Delete_Question;
    Use_Table<Transmit_Table>(s);
    return s;
}

}  // namespace

TFTransmit_NMEA2000_Frame::TFTransmit_NMEA2000_Frame(App_Context& ctx, QWidget* parent)
    : Frame_Table_Dialog(ctx, transmit_kind(), parent) {}

}  // namespace fw
