// Stages the brush data into an install tree: brushdata <root>
#include <cstdio>
#include <string>

#include "tools/brushdata/brush_data.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: brushdata <install root>\n");
        return 2;
    }
    std::string root = argv[1];
    if (root.empty()) return 2;
    if (root.back() != '/') root += '/';
    if (!brushdata::write_all(root)) {
        std::fprintf(stderr, "brushdata: cannot write below %s\n", root.c_str());
        return 1;
    }
    return 0;
}
