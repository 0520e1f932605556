/*
 * Reads the communication settings from a document into a ParGen, checks their ranges and writes
 * them back. Typed fields stay text all the way, so a wrong entry survives loading and is judged
 * only by Controllo_Dati. Write_ParGen checks nothing itself, so the check has to come before it.
 */
#include "pargen.h"

#include <cstdint>

#include "text_to_int.h"

namespace fw {

namespace {

// Typed fields are checked with a fallback that every range rejects, so a text that is not an
// integer fails its check.
constexpr std::int32_t Not_A_Number = -1;

// A missing element or a text that is no integer gives the fallback, while a number outside the
// list gives No_Selection. With the nine CAN rates, "abc" gives 5 and "12" gives -1.
int list_position(const doc::Document& d, const char* element, int fallback, std::size_t item_count) {
    const auto text = d.parameter(element);
    if (!text) return fallback;
    const std::int32_t position = Text_To_Int_Def(*text, fallback);
    return position >= 0 && static_cast<std::size_t>(position) < item_count ? position : No_Selection;
}

// A missing element compares unequal to "1", so it reads as off, like every other text.
bool flag(const doc::Document& d, const char* element) { return d.parameter(element) == "1"; }

// Leaves value alone when the element is missing, which keeps the default ParGen was built with.
void field(const doc::Document& d, const char* element, std::string& value) {
    if (auto text = d.parameter(element)) value = *text;
}

struct Range_Check {
    std::string ParGen::*field;
    std::int32_t min;
    std::int32_t max;
    int text_index;
    bool only_with_filter_feca;
};

// The order of the rows is the order of the checks, so it decides which error is reported when
// several fields are wrong. A new row needs a minimum of 0 or more to reject Not_A_Number.
constexpr Range_Check range_checks[] = {
    {&ParGen::TimeOut_Data, 0, 100000, Text_Err_TimeOut_Data, false},
    {&ParGen::TO_ModReg, 0, 65535, Text_Err_TO_ModReg, false},
    {&ParGen::NMEA2000_DEVICE_ID, 0, 239, Text_Err_Device_ID, false},
    // Without the filter the time is not used, so whatever was typed is kept as it is.
    {&ParGen::TimeOut_FECA, 0, 10000, Text_Err_TimeOut_FECA, true},
    {&ParGen::IDDev_Ser, 1, 247, Text_Err_IDDev_Ser, false},
};

const char* on_off(bool on) { return on ? "1" : "0"; }

}  // namespace

ParGen ParGen_From(const doc::Document& d) {
    ParGen p;
    p.BaudRateCAN = list_position(d, par::BaudRateCAN, dialog_default::BaudRateCAN, BaudRateCAN_Items.size());
    field(d, par::TimeOut_Data, p.TimeOut_Data);
    field(d, par::TO_ModReg, p.TO_ModReg);
    p.Peer_to_Peer = flag(d, par::Peer_to_Peer);
    field(d, par::NMEA2000_DEVICE_ID, p.NMEA2000_DEVICE_ID);
    p.Filter_FECA = flag(d, par::Filter_FECA);
    field(d, par::TimeOut_FECA, p.TimeOut_FECA);
    p.Serial = list_position(d, par::Serial, dialog_default::Serial, Serial_Items.size());
    p.Baud_Ser = list_position(d, par::Baud_Ser, dialog_default::Baud_Ser, Baud_Ser_Items.size());
    p.Par_Ser = list_position(d, par::Par_Ser, dialog_default::Par_Ser, Par_Ser_Items.size());
    field(d, par::IDDev_Ser, p.IDDev_Ser);
    return p;
}

Expected<ParGen> Read_ParGen(const std::string& path) {
    const doc::Document d = doc::Document::load(path);
    if (!d.parsed()) return Expected<ParGen>::fail(d.error());
    return ParGen_From(d);
}

// No_Selection is written as "-1", which list_position reads back as No_Selection, so saving does
// not turn an unknown position into a default.
doc::Fields ParGen_Fields(const ParGen& p) {
    return {
        {par::BaudRateCAN, std::to_string(p.BaudRateCAN)},
        {par::CANType, CANType_Value},
        {par::TimeOut_Data, p.TimeOut_Data},
        {par::TO_ModReg, p.TO_ModReg},
        {par::Peer_to_Peer, on_off(p.Peer_to_Peer)},
        {par::NMEA2000_DEVICE_ID, p.NMEA2000_DEVICE_ID},
        {par::Filter_FECA, on_off(p.Filter_FECA)},
        {par::TimeOut_FECA, p.TimeOut_FECA},
        {par::Serial, std::to_string(p.Serial)},
        {par::Baud_Ser, std::to_string(p.Baud_Ser)},
        {par::Par_Ser, std::to_string(p.Par_Ser)},
        {par::IDDev_Ser, p.IDDev_Ser},
    };
}

Result Write_ParGen(const std::string& path, const ParGen& values) {
    return doc::write_parameters(path, ParGen_Root, ParGen_Fields(values));
}

// Covers the typed fields only; a list left at No_Selection passes.
std::optional<int> Controllo_Dati(const ParGen& values) {
    for (const Range_Check& c : range_checks) {
        if (c.only_with_filter_feca && !values.Filter_FECA) continue;
        const std::int32_t v = Text_To_Int_Def(values.*c.field, Not_A_Number);
        // Both limits are allowed: 247 passes for IDDev_Ser, 248 returns text 469.
        if (v < c.min || v > c.max) return c.text_index;
    }
    return std::nullopt;
}

}  // namespace fw
