// The built library exports exactly its three entry points.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "elf_symbols.h"

TEST(HueProbeExports, ExactlyTheThreeEntryPoints) {
    const char* stage = std::getenv("QB_STAGE_DIR");
    const std::string path = std::string(stage ? stage : ".") + "/libHueProbe.so";
    EXPECT_EQ(test_elf::defined_dynamic_symbols(path),
              (std::set<std::string>{"HPRIsDeviceExist", "HPRStartReadData", "HPRStopReadData"}));
}
