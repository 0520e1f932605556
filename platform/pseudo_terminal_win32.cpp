// Windows has no pseudo-terminals: a program that plays a device there uses a real or virtual COM
// port instead.
#include "pseudo_terminal.h"

namespace fw::platform {

// Empty, but it must be a complete type here: the unique_ptr member needs that to destroy it.
struct Pseudo_Terminal::State {};

// Fails every time and ignores the link path. As the constructor is private and create() is the
// only way in, no object comes to exist here; the members below satisfy the shared class
// declaration.
std::unique_ptr<Pseudo_Terminal> Pseudo_Terminal::create(const std::string&, std::string& why_not) {
    why_not = "Pseudo-terminals do not exist on Windows: use a serial port (a COM port or a virtual COM port pair)";
    return nullptr;
}

Pseudo_Terminal::Pseudo_Terminal(std::unique_ptr<State> state) : state_(std::move(state)) {}
Pseudo_Terminal::~Pseudo_Terminal() = default;

const std::string& Pseudo_Terminal::port_path() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return none;
}
// The same value the header gives for a closed terminal.
int Pseudo_Terminal::descriptor() const { return -1; }
Port_Result Pseudo_Terminal::open(const std::string&) {
    return Port_Result::fail(Port_Status::not_supported, "Pseudo-terminals do not exist on Windows");
}
void Pseudo_Terminal::close() {}
bool Pseudo_Terminal::is_open() const { return false; }
Port_Result Pseudo_Terminal::write(std::span<const std::uint8_t>) {
    return Port_Result::fail(Port_Status::not_supported, "Pseudo-terminals do not exist on Windows");
}
std::size_t Pseudo_Terminal::read(std::span<std::uint8_t>) { return 0; }
std::size_t Pseudo_Terminal::queued() { return 0; }
void Pseudo_Terminal::purge() {}
Port_Result Pseudo_Terminal::raise_dtr() {
    return Port_Result::fail(Port_Status::not_supported, "Pseudo-terminals do not exist on Windows");
}
// Returns at once without using up the timeout.
bool Pseudo_Terminal::wait_for_input(std::chrono::milliseconds) { return false; }

}  // namespace fw::platform
