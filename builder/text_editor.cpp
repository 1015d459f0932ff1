// The multi-line text block editor and the two intro-screen editors built on it.
// Placeholder bodies: each returns at once, as an editor that was left without a change.
#include "zinekit.h"

namespace zinekit {

void Zinekit::edit_text_block(int, int, int, int, int) { last_key = 27; }

void Zinekit::edit_text_page(std::span<Line>, int, std::string_view) {}

void Zinekit::edit_lower_intro(int, std::string_view) {}

}  // namespace zinekit
