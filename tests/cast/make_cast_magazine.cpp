// Writes the magazine the zinecast tests serve: CFG.MEU with one topic whose lines run a short
// article through the viewer beside it, and a probe that reports what the sandbox lets it see,
// then copies the viewer, the probe and the article beside it.
//   make_cast_magazine <folder with show, probe and NOTE.TXT> <out folder>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "menucore/document.h"
#include "menucore/document_file.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_cast_magazine <source folder> <out folder>\n");
        return 2;
    }
    const fs::path source = argv[1], out = argv[2];
    menucore::MenuDocument doc = menucore::default_document();
    doc.topic_count = 1;
    for (auto& topic : doc.topics) topic = menucore::Topic{};
    menucore::set_field(doc.topics[0].title, "Tests");
    menucore::set_field(doc.topics[0].selections[0], "A short article");
    menucore::set_field(doc.topics[0].commands[0], "SHOW NOTE.TXT");
    menucore::set_field(doc.topics[0].selections[1], "Sandbox probe");
    menucore::set_field(doc.topics[0].commands[1], "PROBE");
    doc.topics[0].line_count = 2;

    std::error_code ec;
    fs::create_directories(out, ec);
    for (const char* name : {"show", "probe", "NOTE.TXT"}) {
        fs::copy_file(source / name, out / name, fs::copy_options::overwrite_existing, ec);
        if (ec) break;
        fs::permissions(out / name, fs::status(source / name).permissions(), ec);
    }
    const auto bytes = menucore::encode_document(doc);
    std::ofstream file(out / "CFG.MEU", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (ec || !file) {
        std::fprintf(stderr, "make_cast_magazine: cannot write %s\n", out.string().c_str());
        return 1;
    }
    return 0;
}
