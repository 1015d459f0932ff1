// Screen shots of a magazine: zinevue itself runs on the scripted PC in the magazine's folder and
// the screen is taken as it shows it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "art/canvas.h"
#include "pc/pc.h"

namespace zineart {

enum class ShotScreen { menu, intro };

// The 80x25 screen of the magazine in `directory`: the introductory screen, or the menu as
// readers first see it after it; iCE when the PC showed bit 7 as bright backgrounds. Nothing and
// a message in `error` when the magazine has no CFG.MEU or the program ended first.
std::optional<art::Canvas> shoot(const std::filesystem::path& directory, ShotScreen screen,
                                 pc::TimeOfDay clock, std::string& error);

}  // namespace zineart
