#include "UTransmit_NMEA2000_Frame.h"

namespace fw {

namespace {

Frame_Table_Kind transmit_kind() {
    Frame_Table_Kind s{};
    s.object_name = "TFTransmit_NMEA2000_Frame";
    s.table_file = &Comon::File_TCobDef;
    s.map_file = &Comon::File_TInfoCob;
    s.direction = Map_Direction::transmit;
    s.caption = 700;
    s.subtitle = 701;
    s.ok = 702;
    s.cancel = 703;
    s.delete_row = 704;
    s.insert_row = 705;
    // N, Priority, Data Page, PGN, Source Address, Transport Protocol, Fast Packet, Max Byte,
    // N Byte Address, On Request, Data Change, On Timer, Time(ms), Mnemonic.
    s.headers = {706, 707, 731, 708, 709, 710, 711, 712, 713, 714, 715, 716, 717, 718};
    s.widths = {34, 56, 0, 78, 68, 82, 64, 64, 74, 68, 68, 64, 68, 0};
    s.pgn_column = tx_col::PGN;
    s.delete_question = tx_text::Delete_Question;
    s.added = 740;
    Use_Table<Transmit_Table>(s);
    return s;
}

}  // namespace

TFTransmit_NMEA2000_Frame::TFTransmit_NMEA2000_Frame(App_Context& ctx, QWidget* parent)
    : Frame_Table_Dialog(ctx, transmit_kind(), parent) {}

}  // namespace fw
