/*
 * Fills a combo box with one row per port found and turns the current row back into a device name.
 * Rows and vector share one order, so Chosen_Port needs the vector that the latest fill returned.
 */
#include "port_list.h"

#include <QComboBox>

#include "ui_common.h"

namespace fw {

std::vector<platform::Com_Port> Fill_Port_List(QComboBox* list, const Find_Ports& find) {
    std::vector<platform::Com_Port> ports = find ? find() : std::vector<platform::Com_Port>{};
    list->clear();
    for (const platform::Com_Port& port : ports) list->addItem(to_qt(platform::Port_Label(port)));
    list->setCurrentIndex(ports.empty() ? -1 : 0);
    return ports;
}

std::string Chosen_Port(const QComboBox* list, const std::vector<platform::Com_Port>& ports) {
    const int chosen = list->currentIndex();
    return chosen >= 0 && chosen < static_cast<int>(ports.size()) ? ports[static_cast<std::size_t>(chosen)].device
                                                                  : platform::Named_Port("").device;
}

}  // namespace fw
