#pragma once
// The program's message boxes: QMessageBox over whichever configurator window is in front.
#include "message_boxes.h"

namespace fw {

class Qt_Message_Boxes : public Message_Boxes {
public:
    void Error(const std::string& text) override;
    bool Question(const std::string& text) override;
};

}  // namespace fw
