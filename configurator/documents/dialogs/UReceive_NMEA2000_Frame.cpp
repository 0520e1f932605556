/*
 * Describes the receive frame table to the shared Frame_Table_Dialog: its files, direction, texts,
 * columns and row type. The description is complete before the base class is constructed, and the
 * class adds no behaviour of its own here.
 */
#include "UReceive_NMEA2000_Frame.h"

namespace fw {

namespace {

// Language texts of the dialog; its checks' texts are rx_text (frame_checks.h).
namespace text {
constexpr int First = 600;  // the dialog's block: dialog_text (frame_table_dialog.h)
constexpr int N = 606;
constexpr int PGN = 607;
constexpr int Source_Address = 608;
constexpr int Transport_Protocol = 609;
constexpr int Fast_Packet = 610;
constexpr int Start_Byte = 611;
constexpr int Num_Bytes = 612;
constexpr int Cancel_Data = 613;
constexpr int On_Request = 614;
constexpr int Time = 615;
constexpr int Mnemonic = 616;
// Stands apart from the run above although it heads the second column; the order of the headers
// list decides the columns, not the numbers.
constexpr int Data_Page = 628;
}  // namespace text

Frame_Table_Kind receive_kind() {
    // Value-initialised, so a field not set below holds zero or its default.
    Frame_Table_Kind s{};
    s.object_name = "TFReceive_NMEA2000_Frame";
    s.table_file = &Comon::File_RCobDef;
    s.map_file = &Comon::File_RInfoCob;
    s.direction = Map_Direction::receive;
    s.texts = text::First;
    s.headers = {text::N, text::Data_Page, text::PGN, text::Source_Address, text::Transport_Protocol,
                 text::Fast_Packet, text::Start_Byte, text::Num_Bytes, text::Cancel_Data, text::On_Request,
                 text::Time, text::Mnemonic};
    // Twelve widths, matched by position to the twelve headers above.
    s.widths = {34, 0, 84, 72, 82, 72, 72, 72, 72, 72, 72, 0};
    s.pgn_column = rx_col::PGN;
    s.delete_question = rx_text::Delete_Question;
    Use_Table<Receive_Table>(s);
    return s;
}

}  // namespace

TFReceive_NMEA2000_Frame::TFReceive_NMEA2000_Frame(App_Context& ctx, QWidget* parent)
    : Frame_Table_Dialog(ctx, receive_kind(), parent) {}

}  // namespace fw
