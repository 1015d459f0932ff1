// A picture drawn and saved by the painter, laid out by the background loader that the builder
// and the runtime use, is the same 1920 cells the painter showed.
#include <gtest/gtest.h>

#include <filesystem>

#include "menucore/document_file.h"
#include "painter_fixture.h"

namespace {

TEST(PaintedBackground, TheLoaderLaysOutTheCellsThePainterShowed) {
    painter_test::Painter p;
    p.start_drawing().pick(0xDB);  // the full block
    p.close_menu(5, 2);
    // A drag along row 3, then a typed word further down, over the optional box marks too.
    p.pc.idle(0.1).mouse_down(10, 3);
    for (int c = 11; c <= 30; ++c) p.pc.idle(0.06).move_mouse(c, 3);
    p.pc.mouse_up(30, 3);
    p.open_menu().type_at(4, 11, "Hello");
    p.pc.idle(0.1).snapshot("picture").type("\x1b").type("y");
    ASSERT_EQ(p.run({"BACKG.MNN"}), 0) << p.pc.screen_text();

    const auto& shown = p.pc.snapshot_named("picture").cells;
    // Something was drawn, over background and optional marks alike.
    EXPECT_EQ(pc::cell_char(shown[painter_test::at(20, 3)]), 0xDB);
    EXPECT_EQ(pc::text_at(shown, 4, 11, 5), "Hello");

    const auto file = p.dir.read("BACKG.MNN");
    ASSERT_TRUE(file.has_value());
    ASSERT_EQ(file->size(), menucore::background_file_bytes);
    std::filesystem::copy_file(p.dir.path() / "BACKG.MNN", p.dir.path() / "BACKG.MEU");

    pc::ScriptedPC reader({.directory = p.dir.path()});
    menucore::ScreenImage image{};
    ASSERT_TRUE(menucore::load_screen_image(reader, "BACKG.MEU", image));
    for (int i = 0; i < menucore::image_cells; ++i)
        ASSERT_EQ(image[static_cast<std::size_t>(i)], shown[static_cast<std::size_t>(i)])
            << "cell " << i % 80 << "," << i / 80;
}

}  // namespace
