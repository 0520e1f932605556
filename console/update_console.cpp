/*
 * Runs the update sequence and turns its reports into terminal text. The sink remembers what it
 * last showed, so repeated reports print nothing. Progress rewrites one unfinished line, which
 * every other message first closes through end_progress_line.
 */
#include "update_console.h"

#include <iomanip>

#include "exit_codes.h"
#include "console_sink.h"

namespace fw::console {

using fw::updater::Tarm_SER;

void Console_Sink::Show_Status(int init, int firmware, int project) {
    const int codes[3] = {init, firmware, project};
    const char* texts[3] = {fw::updater::init_status(init).text, fw::updater::firm_status(firmware).text,
                            fw::updater::proj_status(project).text};
    static constexpr const char* names[3] = {"INIT", "FIRMWARE", "PROJECT"};
    for (int i = 0; i < 3; ++i) {
        if (codes[i] == last_[i]) continue;
        last_[i] = codes[i];
        end_progress_line();
        out_ << names[i] << ": " << texts[i] << "\n";
    }
    out_.flush();
}

void Console_Sink::progress(int percent) {
    if (percent == progress_) return;
    progress_ = percent;
    // The fixed width lets a shorter number cover a longer one: 7 prints as two spaces and a 7.
    out_ << "\r  " << std::setw(3) << percent << "%" << std::flush;
    progress_line_ = true;
}

void Console_Sink::retrying(const Tarm_SER::Retry_Note& note) {
    // Whole seconds limit the output to one line a second: counts of 2400 and 2900 both give 2, so
    // the second is dropped.
    const auto seconds = note.since_last_accepted.count() / 1000;
    if (note.retrying && seconds == retry_seconds_) return;
    end_progress_line();
    if (note.retrying) {
        retry_seconds_ = seconds;
        // Base and fill persist in the stream, so both are reset before the seconds; address
        // 0x1234 prints as 001234.
        out_ << "  no answer from the device: resending the block at 0x" << std::hex << std::uppercase
             << std::setw(6) << std::setfill('0') << note.address << std::dec << std::setfill(' ') << ", "
             << seconds << " s since the last accepted block\n";
    } else {
        // No elapsed time matches -1, so the next outage is reported at once, even at 0 s.
        retry_seconds_ = -1;
        out_ << "  the device answers again\n";
    }
    out_.flush();
}

void Console_Sink::error(const std::string& message) {
    end_progress_line();
    // Flushed first so that earlier output appears before the error when both streams share a
    // terminal.
    out_.flush();
    err_ << "error: " << message << "\n" << std::flush;
}

void Console_Sink::end_progress_line() {
    if (!progress_line_) return;
    out_ << "\n";
    progress_line_ = false;
    // Forgetting the percentage makes the next report draw it again, even if unchanged.
    progress_ = -1;
}

int run_update(const std::vector<std::string>& arguments, const fw::updater::Sequence_Settings& settings,
               std::ostream& out, std::ostream& err, std::stop_token stop) {
    const auto request = fw::updater::parse_command_line(arguments);
    if (!request.anything_requested()) {
        err << "Error!!! No update must do into device.\n";
        return Exit_Usage;
    }
    Console_Sink sink(out, err);
    const auto outcome = fw::updater::Auto_Update(request, settings, sink, std::move(stop));
    sink.end_progress_line();
    if (outcome.stopped) out << "stopped: the port is closed, the device keeps what it had received\n";
    return outcome.all_ok(request) ? Exit_Ok : Exit_Failed;
}

}  // namespace fw::console
