/*
 * Sets up the shared register map dialog for the transmit direction only.
 */
#include "UDefineTransNMEA2000.h"

namespace fw {

TFDefineTransNMEA2000::TFDefineTransNMEA2000(App_Context& ctx, QWidget* parent)
    : Register_Map_Dialog(ctx, parent, Map_Direction::transmit) {
    setObjectName("TFDefineTransNMEA2000");
}

}  // namespace fw
