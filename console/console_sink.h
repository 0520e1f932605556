#pragma once
// What the console shows of a sequence (update or device read): one line per label change, a
// progress line that rewrites itself during a transfer, and a note while a block is being resent.
#include <ostream>
#include <string>

#include "update_sequence.h"

namespace fw::console {

class Console_Sink final : public fw::updater::Status_Sink {
public:
    Console_Sink(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    void Show_Status(int init, int firmware, int project) override;
    void progress(int percent) override;
    void retrying(const fw::updater::Tarm_SER::Retry_Note& note) override;
    void error(const std::string& message) override;
    void end_progress_line();

private:
    std::ostream& out_;
    std::ostream& err_;
    int last_[3] = {-1, -1, -1};
    int progress_ = -1;
    bool progress_line_ = false;
    long long retry_seconds_ = -1;
};

}  // namespace fw::console
