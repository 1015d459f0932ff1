// The line editor and the one-line fields of the "Text Editing" page.
#include "zinekit.h"

namespace zinekit {

void Zinekit::edit_line(int, int, int) { last_key = 27; }
void Zinekit::edit_title() {}
void Zinekit::edit_edition() {}
void Zinekit::edit_popup_command() {}
void Zinekit::edit_screensaver_command() {}

}  // namespace zinekit
