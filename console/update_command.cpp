// framewright update and read-device: the device sequences in a terminal.
#include <atomic>
#include <csignal>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "commands.h"
#include "serial_port.h"
#include "update_console.h"

namespace fw::console {
namespace {

// Set by the signal handler and polled by the watcher in run_interruptible. The handler only
// stores, because request_stop may run callbacks and take locks, which a signal handler must not
// do.
std::atomic<bool> interrupted{false};
// An atomic built on a lock could hang if the signal arrived while the interrupted thread held
// that lock.
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void on_interrupt(int) { interrupted.store(true); }

// Runs a sequence that Ctrl-C stops after the frame in flight, the port then closed.
int run_interruptible(const std::function<int(const fw::updater::Sequence_Settings&, std::stop_token)>& sequence) {
    fw::updater::Sequence_Settings settings;
    settings.make_port = fw::platform::make_serial_port;
    std::stop_source stopper;
    // Cleared before the handler goes in, so a Ctrl-C left from an earlier run cannot stop this
    // one at its start.
    interrupted.store(false);
    auto previous = std::signal(SIGINT, on_interrupt);
    std::atomic<bool> done{false};
    // Turns the flag into a stop request within about 20 ms while the sequence runs on the calling
    // thread.
    std::thread watcher([&] {
        while (!done.load()) {
            if (interrupted.load()) {
                stopper.request_stop();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const int code = sequence(settings, stopper.get_token());
    // Must come before the join: after a run without Ctrl-C the watcher would otherwise loop for
    // ever.
    done.store(true);
    watcher.join();
    std::signal(SIGINT, previous);
    return code;
}

}  // namespace

void add_update_command(CLI::App& app, Action& action) {
    auto* cmd = app.add_subcommand("update", "write firmware and bank image into the device over a serial port");
    struct Args {
        // Sized at once because each option keeps a reference to its element, which growing the
        // vector would leave dangling. The order is the one run_update takes: v[0] the port, v[1]
        // to v[4] the tokens, v[5] and v[6] the files.
        std::vector<std::string> values = std::vector<std::string>(7);
    };
    // Shared, because parsing fills it after this function has returned and the action reads it
    // later still.
    auto args = std::make_shared<Args>();
    auto& v = args->values;
    cmd->add_option("PORT", v[0], "serial port: /dev/ttyACM0, \\\\.\\COM5, or a simulator's link")->required();
    cmd->add_option("FW", v[1], "FW to write the firmware, NO to leave it")->required()
        ->check(CLI::IsMember({"FW", "NO"}, CLI::ignore_case));
    cmd->add_option("FR", v[2], "FR to read the firmware back and compare, NO not to")->required()
        ->check(CLI::IsMember({"FR", "NO"}, CLI::ignore_case));
    cmd->add_option("PW", v[3], "PW to write the bank image, NO to leave it")->required()
        ->check(CLI::IsMember({"PW", "NO"}, CLI::ignore_case));
    cmd->add_option("PR", v[4], "PR to read the bank image back and compare, NO not to")->required()
        ->check(CLI::IsMember({"PR", "NO"}, CLI::ignore_case));
    cmd->add_option("FIRMWARE_FILE", v[5], "firmware image file")->required();
    cmd->add_option("BANK_FILE", v[6], "bank image file")->required();
    // Parsing only stores the action; the port is untouched until the caller runs it. action is
    // captured by reference, so it must outlive the parsing.
    cmd->callback([args, &action] {
        action = [args] {
            return run_interruptible([&](const fw::updater::Sequence_Settings& settings, std::stop_token stop) {
                return run_update(args->values, settings, std::cout, std::cerr, std::move(stop));
            });
        };
    });
}

void add_read_device_command(CLI::App& app, Action& action) {
    auto* cmd = app.add_subcommand(
        "read-device", "read the bank image out of the device and write its configuration into a new folder");
    struct Args {
        std::string port, project, bank_out;
    };
    auto args = std::make_shared<Args>();
    cmd->add_option("PORT", args->port, "serial port: /dev/ttyACM0, \\\\.\\COM5, or a simulator's link")->required();
    cmd->add_option("PROJECT_DIR", args->project, "configuration folder to create; it must not exist")->required();
    // When the option is left out, bank_out stays empty and no image file is kept.
    cmd->add_option("--bank-out", args->bank_out, "also keep the image read in this file");
    cmd->callback([args, &action] {
        action = [args] {
            return run_interruptible([&](const fw::updater::Sequence_Settings& settings, std::stop_token stop) {
                return run_read_device(args->port, args->project, args->bank_out, settings, std::cout, std::cerr,
                                       std::move(stop));
            });
        };
    });
}

}  // namespace fw::console
