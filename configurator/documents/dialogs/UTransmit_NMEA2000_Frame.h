#pragma once
// Unit UTransmit_NMEA2000_Frame, form TFTransmit_NMEA2000_Frame: the product's names for the transmit frame table.
// The transmit frame table (TCobDef.xml): the frames the gateway puts on the bus.
#include "frame_table_dialog.h"

namespace fw {

class TFTransmit_NMEA2000_Frame : public Frame_Table_Dialog {
    Q_OBJECT
public:
    TFTransmit_NMEA2000_Frame(App_Context& ctx, QWidget* parent);
};

}  // namespace fw
