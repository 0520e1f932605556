#include "UReceive_NMEA2000_Frame.h"

namespace fw {

namespace {

Frame_Table_Kind receive_kind() {
    Frame_Table_Kind s{};
    s.object_name = "TFReceive_NMEA2000_Frame";
    s.table_file = &Comon::File_RCobDef;
    s.map_file = &Comon::File_RInfoCob;
    s.direction = Map_Direction::receive;
    s.caption = 600;
    s.subtitle = 601;
    s.ok = 602;
    s.cancel = 603;
    s.delete_row = 604;
    s.insert_row = 605;
    // N, Data Page, PGN, Source Address, Transport Protocol, Fast Packet, Start Byte, Num Bytes,
    // Cancel Data, On Request, Time(ms), Mnemonic.
    s.headers = {606, 628, 607, 608, 609, 610, 611, 612, 613, 614, 615, 616};
    s.widths = {34, 0, 84, 72, 82, 72, 72, 72, 72, 72, 72, 0};
    s.pgn_column = rx_col::PGN;
    s.delete_question = rx_text::Delete_Question;
    s.added = 640;
    Use_Table<Receive_Table>(s);
    return s;
}

}  // namespace

TFReceive_NMEA2000_Frame::TFReceive_NMEA2000_Frame(App_Context& ctx, QWidget* parent)
    : Frame_Table_Dialog(ctx, receive_kind(), parent) {}

}  // namespace fw
