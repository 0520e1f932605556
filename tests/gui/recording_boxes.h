#pragma once
// Message boxes for tests: every box shown is recorded with its text; questions take the next
// queued answer (No when none is queued).
#include <deque>
#include <string>
#include <vector>

#include "message_boxes.h"

namespace fw::test {

class Recording_Boxes : public Message_Boxes {
public:
    enum class Kind { error, question };
    struct Shown {
        Kind kind;
        std::string text;
    };

    void Error(const std::string& text) override { shown.push_back({Kind::error, text}); }
    bool Question(const std::string& text) override {
        shown.push_back({Kind::question, text});
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<std::string> errors() const { return texts_of(Kind::error); }
    std::vector<std::string> questions() const { return texts_of(Kind::question); }

    std::vector<Shown> shown;
    std::deque<bool> answers;

private:
    std::vector<std::string> texts_of(Kind kind) const {
        std::vector<std::string> out;
        for (const Shown& s : shown) {
            if (s.kind == kind) out.push_back(s.text);
        }
        return out;
    }
};

}  // namespace fw::test
