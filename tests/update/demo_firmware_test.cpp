// The demonstration firmware image that `make run` offers the simulated device: the length of the
// firmware section, and marked as what it is from its first byte.
#include <gtest/gtest.h>

#include <string>

#include "file_io.h"

namespace {

TEST(Demo_Firmware, FillsTheFirmwareSectionAndSaysWhatItIs) {
    const auto image = fw::read_file(FW_DEMO_FIRMWARE);
    ASSERT_TRUE(image) << image.message();
    EXPECT_EQ(image.value().size(), 114688u);  // 0x008000 to 0x023FFF
    const std::string head(image.value().begin(), image.value().begin() + 41);
    EXPECT_EQ(head, "FRAMEWRIGHT DEMONSTRATION FIRMWARE IMAGE ");
}

}  // namespace
