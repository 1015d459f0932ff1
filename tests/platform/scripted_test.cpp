// The scripted PC: script steps reach a polling program in order, and virtual time passes only
// while the script idles, in whole ticks.
#include <gtest/gtest.h>

#include "pc/scripted_pc.h"

namespace {

struct Fixture {
    pc::ScratchDirectory dir;
    pc::ScriptedPC pc{{.directory = dir.path()}};
};

// A program that polls for a key as the menu programs do and returns it.
pc::Key poll_for_key(pc::PC& pc) {
    while (!pc.key_waiting()) {
        pc.time_of_day();
    }
    const std::uint8_t b = pc.read_key();
    return b == 0 ? pc::extended(pc.read_key()) : b;
}

TEST(ScriptedPC, KeysReachAPollingProgramInOrder) {
    Fixture f;
    f.pc.type("a").press(pc::key::down).type("\r");
    EXPECT_EQ(poll_for_key(f.pc), 'a');
    EXPECT_EQ(poll_for_key(f.pc), pc::key::down);
    EXPECT_EQ(poll_for_key(f.pc), pc::key::enter);
    EXPECT_EQ(pc::run_scripted([&] { return static_cast<int>(poll_for_key(f.pc)); }), std::nullopt);
}

TEST(ScriptedPC, IdleTimePassesInTicksWhileTheProgramPolls) {
    Fixture f;
    f.pc.idle(60).type("x");
    const auto start_ticks = f.pc.tick_count();
    std::uint32_t changes = 0, last = start_ticks;
    while (!f.pc.key_waiting()) {
        const auto t = f.pc.tick_count();
        if (t != last) ++changes;
        last = t;
    }
    // 60 s is 1092 or 1093 ticks; the program sees every one of them.
    EXPECT_NEAR(static_cast<double>(last - start_ticks), 1092.4, 1.0);
    EXPECT_EQ(changes, last - start_ticks);
    const auto t = f.pc.time_of_day();
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(t.minute, 1);
}

TEST(ScriptedPC, BlockingReadLetsIdleTimePassWhole) {
    Fixture f;
    f.pc.idle(125).type("k");
    EXPECT_EQ(f.pc.read_key(), 'k');
    const auto t = f.pc.time_of_day();
    EXPECT_EQ(t.minute, 2);
    EXPECT_EQ(t.second, 5);
}

TEST(ScriptedPC, SnapshotsCaptureTheScreenWhenTheProgramWaits) {
    Fixture f;
    f.pc.snapshot("before").type("q");
    f.pc.video()[0] = pc::make_cell('A', 0x1F);
    EXPECT_EQ(f.pc.read_key(), 'q');
    const auto& snap = f.pc.snapshot_named("before");
    EXPECT_EQ(pc::row_text(snap.cells, 0).substr(0, 1), "A");
    EXPECT_EQ(pc::attr_at(snap.cells, 0, 0), 0x1F);
}

TEST(ScriptedPC, MousePressAndReleaseAreSeenOnSeparatePolls) {
    Fixture f;
    f.pc.mouse_reset();
    f.pc.click(10, 5).type("e");
    std::vector<pc::MouseReading> seen;
    while (!f.pc.key_waiting()) {
        const auto r = f.pc.mouse_read();
        if (seen.empty() || !(seen.back() == r)) seen.push_back(r);
    }
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[1], (pc::MouseReading{1, 80, 40}));
    EXPECT_EQ(seen[2], (pc::MouseReading{0, 80, 40}));
}

TEST(ScriptedPC, CommandsAreRecordedAndGoToTheHandler) {
    Fixture f;
    f.pc.on_command([&](pc::ScriptedPC& p, std::string_view line) {
        p.video()[1] = pc::make_cell('C', 7);
        return line == "ok" ? 0 : 1;
    });
    EXPECT_EQ(f.pc.run_command("ok"), 0);
    EXPECT_EQ(f.pc.run_command("no"), 1);
    EXPECT_EQ(f.pc.commands(), (std::vector<std::string>{"ok", "no"}));
    EXPECT_EQ(f.pc.character(1, 0), 'C');
}

}  // namespace
