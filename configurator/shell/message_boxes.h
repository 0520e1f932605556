#pragma once
// Every message box of the configurator goes through this interface, so tests can read the texts
// and answer the questions. Texts come from the language table at the moment they are shown.
#include <string>

namespace fw {

class Message_Boxes {
public:
    virtual ~Message_Boxes() = default;
    // An error icon and one OK button.
    virtual void Error(const std::string& text) = 0;
    // Yes and No buttons; true for Yes.
    virtual bool Question(const std::string& text) = 0;
};

}  // namespace fw
