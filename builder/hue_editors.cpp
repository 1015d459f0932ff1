// The hue, frame style, shading, blink area and title font editors.
// Placeholder bodies: each returns at once, as an editor that was left without a change.
#include "zinekit.h"

namespace zinekit {

void Zinekit::edit_hues(int) {
    edit_outcome = 1;
    quit_requested = 0;
}

int Zinekit::edit_title_font(int) { return 0; }

void Zinekit::edit_blink_area() {}

}  // namespace zinekit
