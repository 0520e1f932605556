#pragma once
// Unit UDefineRecNMEA2000, form TFDefineRecNMEA2000 ("define receive NMEA 2000"): the receive register map editor.
// The receive register map editor (RInfoCob.xml): which Modbus registers show bytes of the
// NMEA 2000 frames the gateway receives.
#include "register_map_dialog.h"

namespace fw {

class TFDefineRecNMEA2000 : public Register_Map_Dialog {
    Q_OBJECT
public:
    TFDefineRecNMEA2000(App_Context& ctx, QWidget* parent);
};

}  // namespace fw
