/*
 * Runs zinevue's own code against a scripted PC and turns the first snapshot into a canvas. The
 * key and the snapshot request are given to the machine before the program runs; afterwards the
 * presence of a snapshot, not the exit status, decides success.
 */
#include "shot.h"

#include "pc/scripted_pc.h"
#include "zinevue.h"

namespace zineart {

std::optional<art::Canvas> shoot(const std::filesystem::path& directory, ShotScreen screen,
                                 pc::TimeOfDay clock, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(directory, ec)) {
        error = "'" + directory.string() + "' is not a folder";
        return std::nullopt;
    }
    pc::ScriptedOptions options;
    options.directory = directory;
    options.start = clock;
    pc::ScriptedPC machine(options);
    // The space leaves the introductory screen, so the snapshot requested next catches the menu;
    // without the key it catches the introduction.
    if (screen == ShotScreen::menu) machine.press(pc::key::space);
    machine.snapshot("shot");
    zinevue::Zinevue program(machine);
    const auto status = pc::run_scripted([&] { return program.run(0, nullptr); });
    if (machine.snapshots().empty()) {
        // Status 1 alone does not prove that the magazine is missing, so CFG.MEU is looked up as
        // well.
        error = status == 1 && !machine.find_first("CFG.MEU", 0)
                    ? "no magazine in '" + directory.string() + "' (CFG.MEU is missing)"
                    : "zinevue ended before showing its " +
                          std::string(screen == ShotScreen::menu ? "menu" : "introductory screen");
        return std::nullopt;
    }
    art::Canvas canvas(pc::screen_columns, pc::screen_rows);
    const pc::Snapshot& shot = machine.snapshots().front();
    std::copy(shot.cells.begin(), shot.cells.end(), canvas.cells.begin());
    canvas.ice = !machine.blink();
    return canvas;
}

}  // namespace zineart
