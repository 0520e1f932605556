/*
 * Sets up the shared register map dialog for the receive direction.
 */
#include "UDefineRecNMEA2000.h"

namespace fw {

TFDefineRecNMEA2000::TFDefineRecNMEA2000(App_Context& ctx, QWidget* parent)
    : Register_Map_Dialog(ctx, parent, Map_Direction::receive) {
    setObjectName("TFDefineRecNMEA2000");
}

}  // namespace fw
