#pragma once
// What every window of the configurator shares: the paths and remembered values, the language
// table, the message boxes, and the main window's relabelling of all dialogs.
#include <functional>

#include "UComon.h"
#include "ULanguage.h"
#include "catalogue_store.h"
#include "message_boxes.h"

namespace fw {

struct App_Context {
    Comon& comon;
    Language_Table& lang;
    Message_Boxes& boxes;
    // Calls Set_Lang of the main window and of every dialog (set by the main window).
    std::function<void()> Change_Language;
    // The NMEA 2000 catalogue of the application folder, read the first time a window asks.
    catalogue::Catalogue_Store catalogue{};

    const catalogue::Catalogue& Catalogue() { return catalogue.Get(catalogue::Catalogue_Path(comon.Dir_App)); }
};

}  // namespace fw
