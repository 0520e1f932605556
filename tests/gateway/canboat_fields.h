#pragma once
// Byte layouts of a few NMEA 2000 PGNs, taken as test data from canboat's PGN descriptions
// (npm @canboat/pgns 6.0.2, canboat.json): every field here is 16 bits, byte-aligned, little-endian.
// Offsets are in bytes from the start of the message (BitOffset / 8).
#include <cstdint>

namespace fw::test {

struct Canboat_Field {
    std::uint32_t pgn;
    const char* name;        // canboat's Id of the PGN and of the field
    bool fast_packet;        // canboat's Type "Fast"
    std::uint16_t length;    // bytes of the message
    std::uint16_t offset;    // first byte of the field
};

inline constexpr Canboat_Field Canboat_Fields[] = {
    {127488, "engineParametersRapidUpdate.speed", false, 8, 1},
    {127488, "engineParametersRapidUpdate.boostPressure", false, 8, 3},
    {127250, "vesselHeading.heading", false, 8, 1},
    {127250, "vesselHeading.variation", false, 8, 5},
    {130306, "windData.windSpeed", false, 8, 1},
    {130306, "windData.windAngle", false, 8, 3},
    {129029, "gnssPositionData.date", true, 47, 1},
    {129029, "gnssPositionData.hdop", true, 47, 34},
    {129029, "gnssPositionData.ageOfDgnssCorrections", true, 47, 45},
    {126996, "productInformation.nmea2000Version", true, 134, 0},
    {126996, "productInformation.productCode", true, 134, 2},
};

}  // namespace fw::test
