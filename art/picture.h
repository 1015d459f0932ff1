// Pictures of text-mode art: a canvas rendered to PNG by libansilove, the art scene's own
// renderer, in the 8-pixel-wide VGA font, with iCE colours as the canvas says.
#pragma once

#include <string>
#include <vector>

#include "art/canvas.h"

namespace zineart {

// The PNG bytes of the canvas, or an error message in `error`.
std::vector<std::uint8_t> render_png(const art::Canvas& canvas, std::string& error);

}  // namespace zineart
