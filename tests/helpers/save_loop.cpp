// Test helper: save_loop TARGET COUNT SOURCE... Parses each SOURCE as XML and
// saves them to TARGET in turn through the program's save, COUNT times in all
// (0: until killed). After the first save it writes one byte to stdout, so a
// test can kill it in the middle of the later ones. Exit 1 when a save fails.
#include "util/error.h"
#include "util/xml.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    const std::filesystem::path target = argv[1];
    const long count = std::stol(argv[2]);
    std::vector<vantorel::Xml_File> sources;
    for (int i = 3; i < argc; ++i) {
        sources.push_back(vantorel::Load_Xml(argv[i]));
        if (!sources.back().Parsed())
            return 2;
    }
    try {
        for (long i = 0; count == 0 || i < count; ++i) {
            vantorel::Save_Xml(sources[static_cast<std::size_t>(i) % sources.size()].doc, target);
            if (i == 0) {
                std::fputc('.', stdout);
                std::fflush(stdout);
            }
        }
    } catch (const vantorel::File_Error& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
    return 0;
}
