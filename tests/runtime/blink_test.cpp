// Attribute bit 7 in zinevue: an iCE background turns it into bright backgrounds for the whole
// run of the menu, and a PC that blinks cells itself wakes for the blink only while blinking
// cells are on the screen.
#include "art/background.h"
#include "zinevue_test_support.h"

namespace zinevue_test {
namespace {

void write_background(Magazine& m, bool ice) {
    art::Canvas sky(80, 24, 0x1700);
    sky.at(10, 2) = pc::make_cell('*', 0x9E);  // bit 7: blink, or a bright blue background
    sky.ice = ice;
    m.dir.write("BACKG.MEU",
                art::write_background(sky, ice ? std::optional(art::Sauce{}) : std::nullopt));
}

TEST(Blink, AnIceBackgroundShowsBrightBackgroundsUntilTheFarewell) {
    for (const bool ice : {false, true}) {
        SCOPED_TRACE(ice ? "iCE" : "blink");
        Magazine m;
        write_background(m, ice);
        m.enter_menu().snapshot("menu");
        EXPECT_EQ(m.run(), std::nullopt);
        EXPECT_EQ(m.pc().snapshot_named("menu").cells[2 * 80 + 10], pc::make_cell('*', 0x9E));
        EXPECT_EQ(m.pc().blink(), !ice);
    }
    // The closing screen has no background, and bit 7 blinks again.
    Magazine m;
    write_background(m, true);
    m.enter_menu().press(key::esc).type("y");
    m.run();
    EXPECT_TRUE(m.pc().blink());
}

TEST(Blink, SoftBlinkWakesOnlyWhileCellsBlink) {
    struct Case {
        std::string name;
        bool soft;
        bool in_menu;  // the introductory screen has a blinking area; the menu has none
        std::size_t min_sleeps, max_sleeps;
    };
    // Ten seconds of waiting: the blink changes 43 times in them (every 228.6 ms).
    const std::vector<Case> cases = {
        {"soft, blinking area shown", true, false, 43, 60},
        {"soft, nothing blinking", true, true, 0, 5},
        {"terminal's blink", false, false, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Magazine m(sample_document(), {.start = {10, 0, 5, 0}, .soft_blink = c.soft});
        if (c.in_menu) m.enter_menu();
        m.pc().idle(0.5);
        m.run();
        const std::size_t before = m.pc().sleeps();
        Magazine again(sample_document(), {.start = {10, 0, 5, 0}, .soft_blink = c.soft});
        if (c.in_menu) again.enter_menu();
        again.pc().idle(0.5).idle(10);
        again.run();
        const std::size_t sleeps = again.pc().sleeps() - before;
        EXPECT_GE(sleeps, c.min_sleeps);
        EXPECT_LE(sleeps, c.max_sleeps);
    }
}

}  // namespace
}  // namespace zinevue_test
