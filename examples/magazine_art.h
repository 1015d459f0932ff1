// The sample magazine's pictures, drawn by code: the cover, an ANSI art title page with a SAUCE
// record, and the night scene that the custom-background variant lays behind its menu.
#pragma once

#include <vector>

#include "art/canvas.h"

namespace sample {

// The cover: 80x25 cells.
art::Canvas draw_cover();

// The background: 80x24 cells for BACKG.MEU. The menu's boxes (columns 2-22 of rows 7-20) and
// its page (columns 27-76 of rows 8-19) cover their part of it; the scene is drawn around them.
art::Canvas paint_night_scene();

}  // namespace sample
