// Writes the whiteboard's install tree below a root folder: the resource folders, "zr_conf.ini",
// "cd.lst" and one "c_main.xml" per language.
//   wbassets <root>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tools/wbassets/wb_texts.h"

namespace fs = std::filesystem;

namespace {

std::string escape(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += *p;
        }
    }
    return out;
}

std::string text_file() {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<kest>\r\n";
    const char* open = nullptr;
    for (const wbassets::TextEntry& e : wbassets::TEXTS) {
        if (!open || std::string(open) != e.section) {
            if (open) out += std::string("  </") + open + ">\r\n";
            open = e.section;
            out += std::string("  <") + open + ">\r\n";
        }
        out += std::string("    <") + e.key + ">" + escape(e.english) + "</" + e.key + ">\r\n";
    }
    if (open) out += std::string("  </") + open + ">\r\n";
    out += "</kest>\r\n";
    return out;
}

// Writes only when the content differs, so that a rebuild leaves the files' times alone.
bool write_if_changed(const fs::path& path, const std::string& content) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == content) return true;
        }
    }
    const fs::path temp = path.string() + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: wbassets <root>\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code ec;
    for (const char* folder : wbassets::FOLDERS) {
        fs::create_directories(root / folder, ec);
        if (ec) {
            std::fprintf(stderr, "wbassets: cannot create %s\n", (root / folder).c_str());
            return 1;
        }
    }
    bool ok = write_if_changed(root / "zr_conf.ini", wbassets::CONF_INI);
    std::string list;
    for (const char* folder : wbassets::FOLDERS) list += std::string(folder) + "\r\n";
    for (const char* language : wbassets::LANGUAGES) list += std::string("LAN/") + language + "\r\n";
    ok = write_if_changed(root / "cd.lst", list) && ok;
    const std::string texts = text_file();
    for (const char* language : wbassets::LANGUAGES)
        ok = write_if_changed(root / "LAN" / language / "c_main.xml", texts) && ok;
    if (!ok) {
        std::fprintf(stderr, "wbassets: cannot write below %s\n", root.c_str());
        return 1;
    }
    return 0;
}
