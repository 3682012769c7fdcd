// The built library exports exactly its fourteen entry points, and they work through a real load.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "elf_symbols.h"

namespace {

const std::set<std::string> EXPORTS = {
    "IsVmtHidPresent",       "VMTPrintfA",           "VMTPrintfW",
    "VmtHidClose",           "VmtHidOpen",           "VmtHidScreen2DeviceX",
    "VmtHidScreen2DeviceX2", "VmtHidScreen2DeviceY", "VmtHidScreen2DeviceY2",
    "VmtHidSendMouse",       "VmtHidSendTouch",      "VmtHidSendTouch2",
    "VmtHidSetOutputReport", "VmtHidWriteReport",
};

std::string library_path() {
    const char* stage = std::getenv("QB_STAGE_DIR");
    return std::string(stage ? stage : ".") + "/libfingerlink.so";
}

TEST(FingerlinkExports, ExactlyTheFourteenEntryPoints) {
    EXPECT_EQ(test_elf::defined_dynamic_symbols(library_path()), EXPORTS);
}

TEST(FingerlinkExports, CallableAfterLoading) {
    void* lib = dlopen(library_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const std::string& name : EXPORTS) EXPECT_NE(dlsym(lib, name.c_str()), nullptr) << name;

    using Present = int (*)();
    using Scale = std::uint16_t (*)(int);
    using Close = void (*)(void*);
    using Send = int (*)(void*, const void*, int);
    auto present = reinterpret_cast<Present>(dlsym(lib, "IsVmtHidPresent"));
    auto scale = reinterpret_cast<Scale>(dlsym(lib, "VmtHidScreen2DeviceX"));
    auto close = reinterpret_cast<Close>(dlsym(lib, "VmtHidClose"));
    auto send = reinterpret_cast<Send>(dlsym(lib, "VmtHidSendTouch"));
    // This machine has neither the virtual device nor /dev/uinput.
    if (::access("/dev/uinput", W_OK) != 0) {
        EXPECT_EQ(present(), 0);
    }
    EXPECT_EQ(scale(-5), 0);
    close(nullptr);
    close(reinterpret_cast<void*>(-1));
    EXPECT_EQ(send(nullptr, nullptr, 0), 0);
    // Left loaded, as the program that links it keeps it: the HID library it loads in turn keeps
    // process-long state that an unload would report as lost.
}

}  // namespace
