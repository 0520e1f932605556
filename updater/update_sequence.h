#pragma once
// The updater's automatic sequence, in plain C++: the window and the console tool run the same
// sequence and differ only in the status sink they hand it.
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "arm_usb.h"

namespace fw::updater {

// The identity word of this product's device at Identity_Address.
constexpr std::int32_t Expected_Protection = 0x00038104;

using device::Bank_Image_Size;
using device::Firmware_Section_Size;

// The updater's command line (without the program name).
struct Update_Request {
    int PCount = 0;
    std::string Com_Port;
    bool PFirm = false;
    bool PRFirm = false;
    bool PProj = false;
    bool PRProj = false;
    std::string Firm_File;
    std::string Proj_File;

    bool anything_requested() const { return PFirm || PProj; }
};

Update_Request parse_command_line(const std::vector<std::string>& arguments);

// Status codes of the three labels.
struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb Black{0, 0, 0};
inline constexpr Rgb Grey{128, 128, 128};
inline constexpr Rgb Lime{0, 255, 0};
inline constexpr Rgb Green{0, 128, 0};
inline constexpr Rgb Blue{0, 0, 255};
inline constexpr Rgb Red{255, 0, 0};
inline constexpr Rgb Yellow{255, 255, 0};

struct Status_Look {
    const char* text;
    Rgb colour;
};

Status_Look init_status(int code);
Status_Look firm_status(int code);
Status_Look proj_status(int code);

// The status codes of the three labels.
constexpr int Init_Waiting = 0, Init_OK = 1, Init_Not_Found = 2, Init_Protection = 3, Init_Error = 4;
constexpr int Stage_Not_Used = 0, Stage_Waiting = 1, Stage_OK = 2, Stage_Writing = 3, Stage_Reading = 4,
              Stage_Error = 5, Stage_Error_After_Read = 6, Stage_File_Not_Found = 7, Stage_Protection_Fw = 8,
              Stage_Protection_Pj = 9, Stage_Wrong_Size = 10;
// The project label's 8, which the firmware label shows as its protection; the sequence never sets it.
constexpr int Stage_Erase_Memory = 8;

// Local date and time of a read-back copy's name.
struct Stamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
Stamp local_stamp();
std::string firmware_copy_name(const std::string& Firm_File, const Stamp& stamp);
std::string project_copy_name(const std::string& Proj_File, const Stamp& stamp);

// True when `copy` holds `source` from its start (it may be longer); deletes the copy in every case.
bool Compare_Files(const std::string& source, const std::string& copy);

// What the sequence reports as it goes. Called from the thread that runs the sequence.
class Status_Sink {
public:
    virtual ~Status_Sink() = default;
    virtual void Show_Status(int init, int firmware, int project) = 0;
    virtual void progress(int percent) = 0;  // 0..100
    // A block is being resent because the device does not answer; `retrying` false once it answers.
    virtual void retrying(const Tarm_SER::Retry_Note& note) = 0;
    // The sequence ended on an error the labels cannot tell in full: a serial error (the port is not
    // open for the boot command, or lost during a transfer: the device unplugged), or a file refused
    // for its size.
    virtual void error(const std::string& message) = 0;
};

struct Sequence_Settings {
    Transport_Factory make_port;
    Link_Timing link;
    milliseconds after_start{1200};     // after the link's worker is started
    milliseconds after_init{500};       // after INIT "OK", and between the stages
    milliseconds after_write{200};      // after the firmware write, before its checksum record
    milliseconds after_crc{300};        // after the checksum record is started
    milliseconds after_stage{500};      // after each stage, before the next or the reset
    milliseconds progress_period{100};  // how often a transfer's progress is polled
    // The length a bank image must have; tests that move smaller images set theirs.
    std::uint32_t bank_image_size = Bank_Image_Size;
};

struct Sequence_Outcome {
    int init = Init_Waiting;
    int firmware = Stage_Not_Used;
    int project = Stage_Not_Used;
    bool stopped = false;     // stopped from outside before the end
    std::string error;        // the serial error (a lost port included) or the refusal that ended it, if any

    // Every requested stage ended "OK".
    bool all_ok(const Update_Request& request) const;
};

// Runs the whole sequence; returns when it has ended or `stop` was requested (within a frame).
Sequence_Outcome Auto_Update(const Update_Request& request, const Sequence_Settings& settings, Status_Sink& sink,
                             std::stop_token stop = {});

}  // namespace fw::updater
