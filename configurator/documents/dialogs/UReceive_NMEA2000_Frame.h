#pragma once
// Unit UReceive_NMEA2000_Frame, form TFReceive_NMEA2000_Frame: the product's names for the receive frame table.
// The receive frame table (RCobDef.xml): the frames the gateway takes from the bus.
#include "frame_table_dialog.h"

namespace fw {

class TFReceive_NMEA2000_Frame : public Frame_Table_Dialog {
    Q_OBJECT
public:
    TFReceive_NMEA2000_Frame(App_Context& ctx, QWidget* parent);
};

}  // namespace fw
