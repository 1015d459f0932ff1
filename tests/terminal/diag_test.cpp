// zinediag on the scripted PC: every key and mouse change is logged with its DOS code, and only
// two Escs in a row end it.
#include "diag.h"

#include <gtest/gtest.h>

#include "pc/scripted_pc.h"

namespace {

struct Fixture {
    pc::ScratchDirectory dir;
    pc::ScriptedPC pc{{.directory = dir.path()}};
    std::optional<int> run() {
        return pc::run_scripted([&] { return diag::Diag(pc).run(0, nullptr); });
    }
    std::string log_line(int back) const {
        std::string row = pc.row(diag::log_last_row - back);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }
};

TEST(Diag, LogsKeysAndMouseWithTheirDosCodesAndEndsOnTwoEscs) {
    Fixture f;
    f.pc.press(pc::key::up).type("A").mouse_down(12, 5, 1).mouse_down(12, 5, 2).snapshot("held");
    f.pc.type("\x1b").type("x").type("\x1b").type("\x1b");
    EXPECT_EQ(f.run(), 0);
    const pc::Snapshot& held = f.pc.snapshot_named("held");
    EXPECT_EQ(pc::text_at(held.cells, 0, diag::log_last_row - 3, 9), "key 00 48");
    EXPECT_EQ(pc::text_at(held.cells, 0, diag::log_last_row - 2, 6), "key 41");
    EXPECT_EQ(pc::text_at(held.cells, 0, diag::log_last_row - 1, 12), "mouse 96 40 ");
    EXPECT_EQ(pc::text_at(held.cells, 0, diag::log_last_row, 12), "mouse 96 40 ");
    EXPECT_EQ(pc::text_at(held.cells, 12, diag::log_last_row, 1), "3");
    // The pointer is shown over the cell, never written into video memory.
    EXPECT_EQ(pc::attr_at(held.cells, 12, 5), pc::attr_at(held.shown, 12, 5) ^ 0x77);
    EXPECT_EQ(f.log_line(0), "key 1B");
    EXPECT_EQ(f.log_line(1), "key 1B");
    EXPECT_EQ(f.log_line(2), "key 78");
    EXPECT_EQ(f.pc.last_words(), "zinediag: 6 keys, 2 mouse events");
}

TEST(Diag, ShowsTheWholeGlyphTableAndEveryAttribute) {
    Fixture f;
    EXPECT_EQ(f.run(), std::nullopt);
    for (int ch = 0; ch < 256; ++ch) EXPECT_EQ(f.pc.character(3 + 2 * (ch % 16), 2 + ch / 16), ch);
    for (int attr = 0; attr < 256; ++attr) {
        const int row = 2 + (attr >> 4 & 7) + (attr & 0x80 ? 8 : 0);
        EXPECT_EQ(f.pc.attr(42 + 2 * (attr & 15), row), attr);
    }
}

}  // namespace
