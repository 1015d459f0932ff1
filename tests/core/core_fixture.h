// A text screen over a scripted PC in a scratch directory, with a host that records the pointer
// hooks and the pages it is asked to paint.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menucore/document.h"
#include "menucore/document_file.h"
#include "menucore/text_screen.h"
#include "pc/scripted_pc.h"

namespace menucore::test {

class RecordingHost : public ScreenHost {
public:
    std::string pointer_log;  // 'h' for each hide, 's' for each show
    std::vector<int> pages;
    std::function<void()> on_hide;
    void hide_pointer() override {
        pointer_log += 'h';
        if (on_hide) on_hide();
    }
    void show_pointer() override { pointer_log += 's'; }
    void paint_page(int box) override { pages.push_back(box); }
};

struct ScreenRig {
    explicit ScreenRig(Flavor flavor = Flavor::builder, pc::ScriptedOptions options = {})
        : pc(with_directory(options, dir)),
          doc(default_document()),
          screen(pc, flavor, doc, image, custom_background, host) {}

    static pc::ScriptedOptions with_directory(pc::ScriptedOptions options,
                                              const pc::ScratchDirectory& d) {
        if (options.directory.empty()) options.directory = d.path();
        return options;
    }

    pc::Cell cell(int column, int row) const {
        return pc.screen()[static_cast<std::size_t>(row * pc::screen_columns + column)];
    }
    // Fills the whole screen with one recognisable cell, so untouched cells show.
    void paint_all(Byte ch = '#', Byte attr = 0x1E) { pc.video().fill(pc::make_cell(ch, attr)); }

    pc::ScratchDirectory dir;
    pc::ScriptedPC pc;
    MenuDocument doc;
    ScreenImage image{};
    Word custom_background = 0;
    RecordingHost host;
    TextScreen screen;
};

}  // namespace menucore::test
