// Trying the designed menu inside the builder.
// Placeholder body: returns at once, as a test that was left straight away.
#include "zinekit.h"

namespace zinekit {

void Zinekit::menu_test() {
    field_mode = 0;
    editor_ran = 0;
}

}  // namespace zinekit
