#include "pty_pair.h"

namespace fw::test {

std::unique_ptr<Pty_Pair> Pty_Pair::open(std::string& why_not) {
    why_not = "pseudo-terminals do not exist on Windows";
    return nullptr;
}

}  // namespace fw::test
