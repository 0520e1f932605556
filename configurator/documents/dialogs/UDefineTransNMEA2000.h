#pragma once
// Unit UDefineTransNMEA2000, form TFDefineTransNMEA2000 ("define transmit NMEA 2000"): the transmit register map editor.
// The transmit register map editor (TInfoCob.xml): which Modbus registers feed bytes of the
// NMEA 2000 frames the gateway transmits, and which send their frame when the master writes them.
#include "register_map_dialog.h"

namespace fw {

class TFDefineTransNMEA2000 : public Register_Map_Dialog {
    Q_OBJECT
public:
    TFDefineTransNMEA2000(App_Context& ctx, QWidget* parent);
};

}  // namespace fw
