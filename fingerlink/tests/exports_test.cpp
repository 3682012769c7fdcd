// The built library exports exactly its fourteen entry points, and they work through a real load.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

// Names of the symbols the library defines in its dynamic symbol table with global or weak binding.
std::set<std::string> defined_dynamic_symbols(const std::vector<char>& file) {
    std::set<std::string> names;
    auto in_file = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= file.size() && size <= file.size() - offset;
    };
    if (!in_file(0, sizeof(Elf64_Ehdr))) return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return names;
    if (!in_file(eh.e_shoff, std::uint64_t{eh.e_shnum} * sizeof(Elf64_Shdr))) return names;
    std::vector<Elf64_Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), file.data() + eh.e_shoff, eh.e_shnum * sizeof(Elf64_Shdr));
    for (const Elf64_Shdr& sh : sections) {
        if (sh.sh_type != SHT_DYNSYM || sh.sh_link >= sections.size()) continue;
        const Elf64_Shdr& strtab = sections[sh.sh_link];
        if (!in_file(sh.sh_offset, sh.sh_size) || !in_file(strtab.sh_offset, strtab.sh_size)) continue;
        for (std::uint64_t at = 0; at + sizeof(Elf64_Sym) <= sh.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + sh.sh_offset + at, sizeof sym);
            const int bind = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || (bind != STB_GLOBAL && bind != STB_WEAK)) continue;
            if (sym.st_name >= strtab.sh_size) continue;
            const char* name = file.data() + strtab.sh_offset + sym.st_name;
            names.insert(std::string(name, strnlen(name, strtab.sh_size - sym.st_name)));
        }
    }
    return names;
}

TEST(FingerlinkExports, ExactlyTheFourteenEntryPoints) {
    std::ifstream in(library_path(), std::ios::binary);
    ASSERT_TRUE(in) << library_path();
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(defined_dynamic_symbols(file), EXPORTS);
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
