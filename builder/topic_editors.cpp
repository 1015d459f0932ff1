// The topic box count, topic titles, selection lines and command line editors.
// Placeholder bodies: each returns at once, as an editor that was left without a change.
#include "zinekit.h"

namespace zinekit {

void Zinekit::ask_box_count() {}

void Zinekit::edit_topic_titles() {}

void Zinekit::edit_topic_lines() {}

int Zinekit::count_used_lines(int, int, int, int, std::span<const Line>) { return 1; }

}  // namespace zinekit
