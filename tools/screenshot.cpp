// Writes the screens the README shows, each as the 4000 bytes of an 80x25 text screen (character
// byte, then attribute byte, row by row), the way the programs leave them in video memory.
//
// Every program runs on the scripted PC, so the pictures come from the programs themselves and
// look the same on every machine: the builder's first screen and main screen, a menu designed with
// the builder's keys (its command editor and its menu test), and the painter's first screen and
// its character menu. The magazine they make is left in <output folder>/magazine for
// `zineart shot` to take the reader's screens. Given the sample magazine's folder, it also shoots
// the article reader on two of its articles: a story with a search's match, and the cover.
//
// Usage: zine_screenshot <output folder> [sample magazine folder]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "pc/scripted_pc.h"
#include "tintpad.h"
#include "zinekit.h"
#include "zineread.h"

namespace {

namespace key = pc::key;
namespace fs = std::filesystem;

void write_dump(const fs::path& folder, const std::string& name, const pc::Screen& screen) {
    std::vector<char> bytes;
    bytes.reserve(screen.size() * 2);
    for (const pc::Cell cell : screen) {
        bytes.push_back(static_cast<char>(pc::cell_char(cell)));
        bytes.push_back(static_cast<char>(pc::cell_attr(cell)));
    }
    std::ofstream out(folder / (name + ".bin"), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name + ".bin");
}

// Writes every snapshot of the run under its own name.
void write_snapshots(const fs::path& folder, const pc::ScriptedPC& machine) {
    for (const auto& shot : machine.snapshots()) write_dump(folder, shot.name, shot.cells);
}

pc::ScriptedOptions options_in(const fs::path& directory) {
    pc::ScriptedOptions options;
    options.directory = directory;
    options.start = {10, 30, 0, 0};
    return options;
}

// A field edit: empty the field, type the text, confirm.
void retype(pc::ScriptedPC& p, std::string_view text) {
    p.press(key::ctrl('y')).type(text).press(key::enter);
}

// The lines of one topic, stored with F10, then the command behind each of its first lines.
void topic_page(pc::ScriptedPC& p, const std::vector<std::string>& lines,
                const std::vector<std::string>& commands, const std::string& snapshot = {}) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        p.type(lines[i]);
        p.press(i + 1 < lines.size() ? key::enter : key::f10);
    }
    // F10 leaves the cursor on the last line; go back to the first.
    p.press(key::up, static_cast<int>(lines.size()) - 1);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (i > 0) p.press(key::down);
        p.press(key::f7).type(commands[i]);
        if (i == 0 && !snapshot.empty()) p.snapshot(snapshot);
        p.press(key::enter);
    }
}

// The builder, from its first screen to "Save and Exit": a title, a month line, three topics with
// their lines and commands, and a look at the menu test on the way.
void design_in_builder(const fs::path& magazine, const fs::path& shots) {
    pc::ScriptedPC p(options_in(magazine));
    p.snapshot("zinekit-first").press(key::space).snapshot("zinekit-main");
    p.press(key::pgdn).press(key::down).press(key::enter);  // "Edit Magazine Title"
    retype(p, "THE BYTE GAZETTE");
    p.press(key::down).press(key::enter);  // "Edit Month and Year"
    retype(p, "   March 1996 Edition");
    p.press(key::down).press(key::enter);  // "Edit Topic Titles"
    p.type("3");
    retype(p, "News");
    retype(p, "Games");
    retype(p, "Tools");
    p.press(key::down).press(key::enter);  // "Edit Subscreens & Command Line Calls"
    p.type("n");
    topic_page(p, {"Front page", "Letters to the editor", "Weather"},
               {"show front", "show letters", "show weather"}, "zinekit-commands");
    p.press(key::pgdn);
    topic_page(p, {"Chess problems", "Crossword"}, {"show chess", "show crossword"});
    p.press(key::pgdn);
    topic_page(p, {"Calculator", "Notepad"}, {"show calculator"});
    p.press(key::esc);
    p.press(key::pgdn, 2).press(key::down).press(key::enter);  // "Review Operation of your menus"
    p.press(key::down).snapshot("zinekit-menu-test").press(key::esc);
    p.press(key::pgdn).press(key::enter);  // "Save and Exit"

    zinekit::Zinekit builder(p);
    const auto status = pc::run_scripted([&] { return builder.run(0, nullptr); });
    if (status != 0) throw std::runtime_error("the builder did not save and exit");
    write_snapshots(shots, p);
}

// The painter as the builder starts it: its welcome screen, its character menu, then a line of
// "▓" dragged along row 2 and saved on the way out.
void paint_background(const fs::path& magazine, const fs::path& shots) {
    pc::ScriptedPC p(options_in(magazine));
    p.snapshot("tintpad-first").click(40, 12).snapshot("tintpad-menu");
    p.click(3, 12).click(70, 22, 2);  // pick "▓"; the right button closes the menu
    p.mouse_down(30, 2);
    for (int column = 31; column <= 45; ++column) p.idle(0.1).move_mouse(column, 2);
    p.mouse_up(45, 2).press(key::esc).type("y");
    tintpad::Tintpad painter(p);
    const char* argv[] = {"TINTPAD", "BACKG.MNN"};
    const auto status = pc::run_scripted([&] { return painter.run(2, argv); });
    if (status != 0 || !fs::exists(magazine / "BACKG.MNN"))
        throw std::runtime_error("the painter did not save its picture");
    write_snapshots(shots, p);
}

// The magazine as the journey leaves it, put in place for the reader's program (CFG.MEU), so
// `zineart shot` can take zinevue's screens of it.
void publish_magazine(const fs::path& magazine, const fs::path& shots) {
    fs::create_directories(shots / "magazine");
    fs::copy_file(magazine / "CFG.MNN", shots / "magazine" / "CFG.MEU",
                  fs::copy_options::overwrite_existing);
}

// The reader on an article of the sample magazine, as a reader sees it after `keys`.
void read_article(const fs::path& sample, const std::string& article, const std::string& keys,
                  const fs::path& shots, const std::string& name) {
    pc::ScriptedPC p(options_in(sample));
    auto opened = zineread::open_article(sample / article, article);
    if (const auto* error = std::get_if<zineread::OpenError>(&opened))
        throw std::runtime_error(article + ": " + error->reason);
    p.type(keys).snapshot(name).type("q");
    const auto status = pc::run_scripted([&] {
        return zineread::Zineread(p, std::move(std::get<zineread::Article>(opened))).run();
    });
    if (status != 0) throw std::runtime_error("the reader did not end on " + article);
    write_snapshots(shots, p);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: zine_screenshot <output folder> [sample magazine folder]\n";
        return 2;
    }
    try {
        const fs::path shots = argv[1];
        fs::create_directories(shots);
        pc::ScratchDirectory magazine;
        design_in_builder(magazine.path(), shots);
        paint_background(magazine.path(), shots);
        publish_magazine(magazine.path(), shots);
        if (argc == 3) {
            read_article(argv[2], "KEEPER.TXT", "/binoculars\r", shots, "zineread-article");
            read_article(argv[2], "COVER.ANS", "", shots, "zineread-cover");
        }
    } catch (const std::exception& e) {
        std::cerr << "zine_screenshot: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
