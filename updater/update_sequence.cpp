/*
 * Runs a device update over a serial link as one blocking call on the caller's thread. Parsed
 * arguments become a request, and Auto_Update passes it to a Sequence that checks file sizes,
 * sends the boot command, compares the identity word, writes the firmware, then the project file,
 * and finally resets the device. Every step records its result in one shared outcome and shows it
 * through the sink; separate lookup functions turn those codes into label text and colour. Inside
 * the sequence a stage returns false only for a stop, while failures travel in its status code and
 * a lost-port flag. The project stage and the reset are reached only if what came before ended OK
 * or was not requested.
 */
#include "update_sequence.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "file_io.h"

namespace fw::updater {
namespace {

std::string upper(std::string text) {
    // The lambda takes unsigned char because toupper is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Sleeps, but wakes at once when the sequence is stopped; false then.
bool pause(milliseconds d, std::stop_token stop) {
    // A zero or negative duration skips the wait but still reports a stop, so callers can set any
    // pause to 0 and keep the check.
    if (d.count() <= 0) return !stop.stop_requested();
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // The predicate is always false, so a spurious wake-up does not end the pause: only the
    // time-out or the stop token does. The _any variant is needed because the plain condition
    // variable has no wait that takes a stop token.
    cv.wait_for(lock, stop, d, [] { return false; });
    return !stop.stop_requested();
}

// Parts are joined without zero padding or separators: 2024, 1, 2, 3, 4, 5, 6 gives "2024123456".
std::string stamp_text(const Stamp& s) {
    std::string t;
    for (int part : {s.year, s.month, s.day, s.hour, s.minute, s.second, s.millisecond}) t += std::to_string(part);
    return t;
}

}  // namespace

Update_Request parse_command_line(const std::vector<std::string>& arguments) {
    Update_Request r;
    r.PCount = static_cast<int>(arguments.size());
    // Positions count from 1, as on the command line: with two arguments, at(2) reads index 1 and
    // at(3) gives an empty string, which leaves its flag false.
    auto at = [&](std::size_t position) {  // a missing argument counts as empty
        return position <= arguments.size() ? arguments[position - 1] : std::string{};
    };
    r.Com_Port = at(1);
    r.PFirm = upper(at(2)) == "FW";
    r.PRFirm = upper(at(3)) == "FR";
    r.PProj = upper(at(4)) == "PW";
    r.PRProj = upper(at(5)) == "PR";
    r.Firm_File = at(6);
    r.Proj_File = at(7);
    // A read-back is compared with the file just written, so its flag counts only together with
    // the write flag: "FR" without "FW" requests nothing.
    r.PRFirm = r.PRFirm && r.PFirm;
    r.PRProj = r.PRProj && r.PProj;
    return r;
}

Status_Look init_status(int code) {
    // Init_Error has no case of its own and takes the default look.
    switch (code) {
    case Init_Waiting: return {"Waiting...", Black};
    case Init_OK: return {"OK", Lime};
    case Init_Not_Found: return {"Device Not Found", Red};
    case Init_Protection: return {"PROTECTION", Red};
    default: return {"Error", Grey};
    }
}

namespace {

// The codes both stage labels share.
Status_Look stage_status(int code) {
    // Codes 7 to 10 are absent because their text depends on the label; the two callers handle
    // theirs first and pass the rest on here.
    switch (code) {
    case Stage_Not_Used: return {"Not Used", Grey};
    case Stage_Waiting: return {"Waiting...", Black};
    case Stage_OK: return {"OK", Lime};
    case Stage_Writing: return {"Write in Progress...", Green};
    case Stage_Reading: return {"Read in Progress...", Blue};
    case Stage_Error: return {"Error", Red};
    case Stage_Error_After_Read: return {"Error After Read", Red};
    default: return {"Error", Grey};
    }
}

}  // namespace

Status_Look firm_status(int code) {
    switch (code) {
    case Stage_File_Not_Found: return {"File Firmware not found", Red};
    case Stage_Wrong_Size: return {"File Firmware too large", Red};
    case Stage_Protection_Fw: return {"PROTECTION", Red};
    default: return stage_status(code);
    }
}

Status_Look proj_status(int code) {
    // The labels need separate lookups because code 8 is "Erase Memory" here but "PROTECTION" for
    // the firmware, while this label's own protection code is 9.
    switch (code) {
    case Stage_File_Not_Found: return {"File Project not found", Red};
    case Stage_Erase_Memory: return {"Erase Memory", Yellow};
    case Stage_Protection_Pj: return {"PROTECTION", Red};
    case Stage_Wrong_Size: return {"File Project wrong size", Red};
    default: return stage_status(code);
    }
}

Stamp local_stamp() {
    static std::mutex localtime_mutex;  // std::localtime shares one buffer
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the calendar fields; 1700000000123 ms since the epoch
    // leaves 123.
    const auto ms = std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Held until the fields are copied out of the shared buffer, not just for the call.
    std::lock_guard lock(localtime_mutex);
    const std::tm* tm = std::localtime(&t);
    Stamp s;
    // If the conversion fails, the stamp stays all zeros and a copy name can still be built.
    if (tm) {
        s = {tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec, static_cast<int>(ms)};
    }
    return s;
}

std::string firmware_copy_name(const std::string& Firm_File, const Stamp& stamp) {
    // Both separators are accepted and the last one is kept: "C:\fw\a.b79" gives a copy in
    // "C:\fw\", while a bare file name gives one relative to the current folder.
    const auto slash = Firm_File.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string{} : Firm_File.substr(0, slash + 1);
    return folder + "USB" + stamp_text(stamp) + ".b79";
}

std::string project_copy_name(const std::string& Proj_File, const Stamp& stamp) {
    // The whole name stays in front, extension included: "bank.b79" becomes "bank.b79ParGen_" plus
    // the stamp and ".b79".
    return Proj_File + "ParGen_" + stamp_text(stamp) + ".b79";
}

bool Compare_Files(const std::string& source, const std::string& copy) {
    // Stays false if either file cannot be opened. The inner block closes both streams before the
    // removal, since Windows does not delete an open file.
    bool equal = false;
    {
        std::ifstream a(fw::utf8_path(source), std::ios::binary);
        std::ifstream b(fw::utf8_path(copy), std::ios::binary);
        if (a && b) {
            std::vector<char> ba(64 * 1024), bb(64 * 1024);
            equal = true;
            while (equal) {
                a.read(ba.data(), static_cast<std::streamsize>(ba.size()));
                const std::streamsize na = a.gcount();
                if (na <= 0) break;
                // Asks the copy for just the bytes the source delivered, so a longer tail is never
                // looked at. A 100000-byte source is compared as 65536 and then 34464 bytes; the
                // next read yields 0 and ends the loop. A shorter copy fails on the count before
                // any bytes are compared.
                b.read(bb.data(), na);
                const std::streamsize nb = b.gcount();
                equal = nb == na && std::equal(ba.begin(), ba.begin() + na, bb.begin());
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove(fw::utf8_path(copy), ignored);
    return equal;
}

bool Sequence_Outcome::all_ok(const Update_Request& request) const {
    // A stage that was not requested cannot fail the result, but the identity check must have
    // passed even when no stage was requested.
    return !stopped && error.empty() && init == Init_OK && (!request.PFirm || firmware == Stage_OK) &&
           (!request.PProj || project == Stage_OK);
}

namespace {

class Sequence {
public:
    Sequence(const Update_Request& request, const Sequence_Settings& settings, Status_Sink& sink, std::stop_token stop)
        : request_(request), settings_(settings), sink_(sink), stop_(std::move(stop)) {
        out_.firmware = request.PFirm ? Stage_Waiting : Stage_Not_Used;
        out_.project = request.PProj ? Stage_Waiting : Stage_Not_Used;
    }

    Sequence_Outcome run() {
        show();
        if (!files_fit()) return out_;
        // Declared before the stop callback, so it is destroyed after it. The callback's
        // destructor waits for a call running on another thread, so that call cannot reach a
        // destroyed link.
        Tarm_SER link(request_.Com_Port, settings_.make_port, settings_.link);
        // Stopping the sequence stops the worker after the frame in flight and closes the port.
        std::stop_callback on_stop(stop_, [&link] { link.stop(); });
        // Points at a local of run(), so the helpers that use it may be called only from here on
        // and while run() is active.
        link_ = &link;
        link.wait_started();
        if (!pause(settings_.after_start, stop_)) return stopped();

        if (auto r = link.Go_To_Boot(); !r) {
            // The init code keeps its waiting value on this path; the non-empty error is what
            // makes all_ok() false.
            out_.error = r.message();
            sink_.error(out_.error);
            return out_;
        }
        if (stop_.stop_requested()) return stopped();
        // A port that did not come back after the boot command is a missing device, not a wrong one.
        if (link.res_connessione() <= 0) {
            out_.init = Init_Not_Found;
            show();
            return out_;
        }
        if (!Read_Protection()) {
            // A stop also shuts the link down and can make the identity read fail, so it is ruled
            // out before the device is reported as protected.
            if (stop_.stop_requested()) return stopped();
            out_.init = Init_Protection;
            out_.firmware = Stage_Protection_Fw;
            out_.project = Stage_Protection_Pj;
            show();
            return out_;
        }
        out_.init = Init_OK;
        show();
        if (!pause(settings_.after_init, stop_)) return stopped();

        if (request_.PFirm && !firmware_stage()) return stopped();
        if (port_lost_) return out_;
        if (!pause(settings_.after_stage, stop_)) return stopped();
        // A firmware stage that ended in any error, a read-back mismatch included, ends the run
        // here: the project is not written and no reset is sent.
        if (out_.firmware != Stage_OK && out_.firmware != Stage_Not_Used) return out_;

        if (request_.PProj && !project_stage()) return stopped();
        if (port_lost_) return out_;
        if (out_.project == Stage_OK || out_.project == Stage_Not_Used) {
            if (!pause(settings_.after_stage, stop_)) return stopped();
            link.reset_scheda();
            // The link ends with this function: let the reset frame leave first.
            link.wait_idle(milliseconds(1000));
        }
        return out_;
    }

private:
    void show() { sink_.Show_Status(out_.init, out_.firmware, out_.project); }

    Sequence_Outcome stopped() {
        out_.stopped = true;
        return out_;
    }

    // Refuses, before the port is even opened, a file that its memory section cannot take: the link
    // writes whatever length it is given. A missing file is left to its stage.
    bool files_fit() {
        std::string why;
        // Collects the reasons instead of stopping at the first, so one message can name both
        // files.
        const auto refuse = [&why](int& code, const std::string& reason) {
            code = Stage_Wrong_Size;
            why += (why.empty() ? "" : "\n") + reason;
        };
        if (request_.PFirm && fw::file_exists(request_.Firm_File)) {
            const auto size = file_size(request_.Firm_File);
            // An upper limit only: shorter images pass. The range in the message covers 0x024000 -
            // 0x008000 = 0x1C000, or 114688 bytes.
            if (size > Firmware_Section_Size) {
                refuse(out_.firmware, "The firmware image " + request_.Firm_File + " is " + std::to_string(size) +
                                          " bytes, more than the " + std::to_string(Firmware_Section_Size) +
                                          " bytes of the firmware section (0x008000 to 0x023FFF)");
            }
        }
        if (request_.PProj && fw::file_exists(request_.Proj_File)) {
            const auto size = file_size(request_.Proj_File);
            // Unlike the firmware, the length must match exactly. A size that cannot be read
            // counts as 0 and is refused too, unless the settings expect 0.
            if (size != settings_.bank_image_size) {
                refuse(out_.project, "The bank image " + request_.Proj_File + " is " + std::to_string(size) +
                                         " bytes; a bank image is " + std::to_string(settings_.bank_image_size) + " bytes");
            }
        }
        if (why.empty()) return true;
        out_.init = Init_Error;
        out_.error = why + "\nNothing was written to the device.";
        show();
        sink_.error(out_.error);
        return false;
    }

    // Waits until the link has finished the identity read (bounded by its own answer time-out),
    // then compares; a slower device is not taken for a wrong one.
    bool Read_Protection() {
        if (link_->read_protection() != 1) return false;
        // The longest time the link may wait for an answer, plus a second of margin: a 10 ms poll
        // with 50 answer polls would give 1500 ms.
        const auto bound = settings_.link.poll * settings_.link.answer_polls + milliseconds(1000);
        if (!link_->wait_idle(bound)) return false;
        return link_->get_Protection() == Expected_Protection;
    }

    // True once the link has given the port up (its device gone): the stage ends with `code` set to
    // "Error" and the sequence ends, saying why.
    bool lost_port(int& code) {
        const std::string lost = link_->port_lost();
        if (lost.empty()) return false;
        // The stage still returns true, since this is not a stop; run() reads this flag to end
        // without the remaining stages or the reset.
        port_lost_ = true;
        code = Stage_Error;
        show();
        out_.error = lost;
        sink_.error(lost);
        return true;
    }

    // Follows a transfer until the link is idle again; false when stopped.
    bool wait_transfer() {
        bool reported_retry = false;
        while (!stop_.stop_requested()) {
            // Doubles as the polling delay. Idle is sampled before the progress is read, so the
            // final progress value is still reported before the loop returns.
            const bool idle = link_->wait_idle(settings_.progress_period);
            sink_.progress(std::clamp(link_->progress(), 0, 100));
            const auto note = link_->retry_note();
            // After a retry ends, the sink gets one more call with `retrying` false so it can
            // clear its notice; after that, nothing is sent until the next retry.
            if (note.retrying || reported_retry) {
                sink_.retrying(note);
                reported_retry = note.retrying;
            }
            if (idle) return true;
        }
        return false;
    }

    static void remove_copy(const std::string& copy) {
        std::error_code ignored;
        std::filesystem::remove(fw::utf8_path(copy), ignored);
    }

    static std::uintmax_t file_size(const std::string& path) {
        std::error_code ec;
        const auto size = std::filesystem::file_size(fw::utf8_path(path), ec);
        // Failure and an empty file both give 0; the error-code overload keeps a file that
        // vanished from throwing.
        return ec ? 0 : size;
    }

    // Writes (and reads back) one file; `code` is the stage's status code. False when stopped.
    bool transfer(std::uint8_t section, const std::string& file, bool read_back, int& code,
                  bool with_crc_record) {
        sink_.progress(0);
        // The link takes its file from this member, so it must be set before each start: the
        // source here, the copy before the read-back.
        link_->filename = file;
        std::int32_t size = 0;
        const bool started = link_->write_mem_prg(section, size) == 1;
        // The read-back below needs a length even if the write did not start, so it then comes
        // from the file.
        if (!started) size = static_cast<std::int32_t>(file_size(file));
        code = started ? Stage_Writing : Stage_Error;
        show();
        if (started && !wait_transfer()) return false;
        if (lost_port(code)) return true;
        if (with_crc_record) {
            if (!pause(settings_.after_write, stop_)) return false;
            link_->write_CRC_FW();
            if (!pause(settings_.after_crc, stop_)) return false;
            // The record is resent until the device takes it, which may outlast the pause: a link
            // still busy with it would refuse the read-back (or the next stage) as not started.
            if (!wait_transfer()) return false;
            if (lost_port(code)) return true;
        } else if (!pause(settings_.after_stage, stop_)) {
            return false;
        }
        if (read_back) {
            sink_.progress(0);
            // Taken once per read-back, so the name built from it is the one later compared and
            // removed.
            const Stamp stamp = local_stamp();
            const std::string copy = section == 0 ? firmware_copy_name(file, stamp) : project_copy_name(file, stamp);
            link_->filename = copy;
            const bool read_started = link_->read_mem_prg(section, size) == 1;
            code = read_started ? Stage_Reading : Stage_Error;
            show();
            if (read_started && !wait_transfer()) {
                // The worker may still hold the copy open, and Windows removes no open file: the
                // link ends first.
                link_->stop();
                remove_copy(copy);
                return false;
            }
            if (lost_port(code)) {
                // Compare_Files() is not reached on this path, so the partial copy has to be
                // deleted here.
                remove_copy(copy);
                return true;
            }
            // A read-back that never started made no copy: that is an error, not a mismatch.
            if (read_started) code = Compare_Files(file, copy) ? Stage_OK : Stage_Error_After_Read;
        } else if (started) {
            // Without a read-back, OK means only that the transfer ended with the port still
            // present; no contents were compared. A write that did not start keeps its error code.
            code = Stage_OK;
        }
        show();
        return true;
    }

    bool firmware_stage() {
        if (!fw::file_exists(request_.Firm_File)) {
            // Returning true means "not stopped"; the code set here is what makes run() end before
            // the project stage.
            out_.firmware = Stage_File_Not_Found;
            show();
            return true;
        }
        return transfer(0, request_.Firm_File, request_.PRFirm, out_.firmware, true);
    }

    bool project_stage() {
        // Comes before the file check, so progress left by the firmware stage is cleared even when
        // the project file is missing.
        sink_.progress(0);
        if (!fw::file_exists(request_.Proj_File)) {
            out_.project = Stage_File_Not_Found;
            show();
            return true;
        }
        return transfer(1, request_.Proj_File, request_.PRProj, out_.project, false);
    }

    // Request, settings and sink are held by reference and must outlive the run.
    const Update_Request& request_;
    const Sequence_Settings& settings_;
    Status_Sink& sink_;
    std::stop_token stop_;
    Tarm_SER* link_ = nullptr;
    // Returned by every exit of run(), so an early end still carries the codes reached so far.
    Sequence_Outcome out_;
    bool port_lost_ = false;
};

}  // namespace

Sequence_Outcome Auto_Update(const Update_Request& request, const Sequence_Settings& settings, Status_Sink& sink,
                             std::stop_token stop) {
    // The temporary lives until run() has returned its outcome by value. With the default token no
    // stop can ever be requested, and the sequence runs until it ends by itself.
    return Sequence(request, settings, sink, std::move(stop)).run();
}

}  // namespace fw::updater
