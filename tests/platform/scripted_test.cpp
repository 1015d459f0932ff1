// The scripted PC: script steps reach a polling program in order, and virtual time passes only
// while the script idles, in whole ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "pc/scripted_pc.h"

namespace {

struct Fixture {
    pc::ScratchDirectory dir;
    // Declared after dir, whose path its options take, so dir is built first and outlives the PC.
    pc::ScriptedPC pc{{.directory = dir.path()}};
};

// A program that polls for a key as the menu programs do and returns it.
pc::Key poll_for_key(pc::PC& pc) {
    while (!pc.key_waiting()) {
        pc.time_of_day();
    }
    const std::uint8_t b = pc.read_key();
    // Extended keys arrive as two bytes, a zero first, so Down takes two reads while 'a' takes
    // one.
    return b == 0 ? pc::extended(pc.read_key()) : b;
}

TEST(ScriptedPC, KeysReachAPollingProgramInOrder) {
    Fixture f;
    f.pc.type("a").press(pc::key::down).type("\r");
    EXPECT_EQ(poll_for_key(f.pc), 'a');
    EXPECT_EQ(poll_for_key(f.pc), pc::key::down);
    EXPECT_EQ(poll_for_key(f.pc), pc::key::enter);
    // The three keys have used up the script, so a fourth poll ends the run, which run_scripted
    // reports as nullopt.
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
    // A jump of several ticks between two polls would count as one change, so equality shows that
    // the clock moved a single tick at a time.
    EXPECT_EQ(changes, last - start_ticks);
    const auto t = f.pc.time_of_day();
    // The fixture sets no start time; the clock then begins at 10:00, and 60 s make it 10:01.
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(t.minute, 1);
}

TEST(ScriptedPC, BlockingReadLetsIdleTimePassWhole) {
    Fixture f;
    // A read that blocks lets the clock run through the idle step in one call: 125 s is 2 minutes
    // and 5 seconds.
    f.pc.idle(125).type("k");
    EXPECT_EQ(f.pc.read_key(), 'k');
    const auto t = f.pc.time_of_day();
    EXPECT_EQ(t.minute, 2);
    EXPECT_EQ(t.second, 5);
}

TEST(ScriptedPC, SnapshotsCaptureTheScreenWhenTheProgramWaits) {
    Fixture f;
    f.pc.snapshot("before").type("q");
    // Drawn after the script was queued, yet the snapshot holds it, because the step is carried
    // out when read_key waits.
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
        // Keeps changes only, as the same reading may come back over many polls.
        if (seen.empty() || !(seen.back() == r)) seen.push_back(r);
    }
    // An assertion, as the lines below index the second and third readings; the first is the state
    // before the click.
    ASSERT_GE(seen.size(), 3u);
    // Positions are in units of eight per cell: column 10 is 80 and row 5 is 40.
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

TEST(ScriptedPC, TheDayWrapsAtMidnight) {
    pc::ScratchDirectory dir;
    pc::ScriptedPC pc({.directory = dir.path(), .start = {23, 59, 59, 0}});
    pc.idle(2).type("x");
    std::uint32_t highest = 0;
    while (!pc.key_waiting()) highest = std::max(highest, pc.tick_count());
    EXPECT_EQ(highest, pc::ticks_per_day - 1);
    // Two seconds from 23:59:59 end one second into the new day, about 18.2 ticks after the
    // counter went back to zero.
    EXPECT_LE(pc.tick_count(), 19u);
    EXPECT_EQ(pc.time_of_day(), (pc::TimeOfDay{0, 0, 1, 0}));
}

TEST(ScriptedPC, SnapshotsShowWhatTheProgramDrewWhileTimePassed) {
    Fixture f;
    f.pc.idle(1).snapshot("after a second").idle(1).snapshot("after two").type("q");
    // The program writes the low digit of the seconds into the top-left cell as it polls.
    while (!f.pc.key_waiting())
        f.pc.video()[0] =
            pc::make_cell(static_cast<std::uint8_t>('0' + f.pc.time_of_day().second % 10), 7);
    ASSERT_EQ(f.pc.snapshots().size(), 2u);
    EXPECT_EQ(f.pc.snapshots()[0].name, "after a second");
    // The digit must be the one drawn after the second had passed; a snapshot taken too early
    // would still show '0'.
    EXPECT_EQ(pc::char_at(f.pc.snapshot_named("after a second").cells, 0, 0), '1');
    EXPECT_EQ(pc::char_at(f.pc.snapshot_named("after two").cells, 0, 0), '2');
    EXPECT_THROW(f.pc.snapshot_named("never taken"), std::out_of_range);
}

TEST(ScriptedPC, SnapshotsKeepThePointerOutOfVideoMemory) {
    Fixture f;
    f.pc.mouse_reset();
    f.pc.mouse_show();
    f.pc.set_cursor_position(4, 6);
    f.pc.move_mouse(3, 2).snapshot("pointer").type("q");
    EXPECT_EQ(f.pc.read_key(), 'q');
    const auto& snap = f.pc.snapshot_named("pointer");
    // The index is row times columns plus column, here row 2 and column 3. cells is video memory
    // as the program left it, while shown has the pointer laid over it as swapped colours, 0x07
    // becoming 0x70.
    EXPECT_EQ(snap.cells[2 * pc::screen_columns + 3], pc::make_cell(' ', 0x07));
    EXPECT_EQ(snap.shown[2 * pc::screen_columns + 3], pc::make_cell(' ', 0x70));
    EXPECT_EQ(snap.shown[2 * pc::screen_columns + 4], pc::make_cell(' ', 0x07));
    EXPECT_EQ(snap.cursor.column, 4);
    EXPECT_EQ(snap.cursor.row, 6);
}

TEST(ScriptedPC, ABlockingReadPassesMouseStepsOnTheWayToAKey) {
    Fixture f;
    f.pc.mouse_reset();
    f.pc.move_mouse(5, 5).click(10, 3, 2).idle(3).type("k");
    EXPECT_EQ(f.pc.read_key(), 'k');
    // The click leaves no button down, and its cell 10, 3 becomes 80, 24.
    EXPECT_EQ(f.pc.mouse_read(), (pc::MouseReading{0, 80, 24}));
    EXPECT_EQ(f.pc.time_of_day().second, 3);
    EXPECT_EQ(f.pc.steps_left(), 0u);
}

TEST(ScriptedPC, APollingWaitMeetsEveryMouseStep) {
    Fixture f;
    f.pc.mouse_reset();
    f.pc.mouse_down(1, 1).move_mouse(2, 1).mouse_down(2, 1, 2).mouse_up(2, 1).type("e");
    std::vector<pc::MouseReading> seen;
    while (!f.pc.key_waiting()) {
        const auto r = f.pc.mouse_read();
        if (seen.empty() || !(seen.back() == r)) seen.push_back(r);
    }
    // The first reading is the position after the reset. Buttons combine as bits: 1 down, then 2
    // gives 3, and releasing 1 leaves 2. Each script step must show up as a reading of its own.
    const std::vector<pc::MouseReading> expected = {
        {0, 320, 100}, {1, 8, 8}, {1, 16, 8}, {3, 16, 8}, {2, 16, 8}};
    EXPECT_EQ(seen, expected);
}

TEST(ScriptedPC, TheWheelCountsNotchesUntilTheNextReading) {
    Fixture f;
    f.pc.mouse_reset();
    f.pc.wheel(4, 3, 1).idle(1).wheel(4, 3, -1).idle(1).type("k");
    std::vector<int> turns;
    while (!f.pc.key_waiting()) {
        const auto r = f.pc.mouse_read();
        if (r.wheel != 0) turns.push_back(r.wheel);
    }
    EXPECT_EQ(turns, (std::vector<int>{1, -1}));  // each turn is read once
    // Turns that come while the program does not look add up in the counter.
    f.pc.wheel(4, 3, 1).wheel(4, 3, 2).type("k");
    // The first read takes the k that ended the loop unread; the second passes both wheel steps,
    // whose turns add up to 3.
    f.pc.read_key();
    f.pc.read_key();
    EXPECT_EQ(f.pc.mouse_read(), (pc::MouseReading{0, 32, 24, 3}));
    EXPECT_EQ(f.pc.mouse_read().wheel, 0);
}

TEST(ScriptedPC, TheRunEndsWhenTheScriptRunsOut) {
    Fixture f;
    f.pc.type("a").idle(5);
    int polls_after_key = 0;
    const auto polling = pc::run_scripted([&] {
        EXPECT_EQ(f.pc.read_key(), 'a');
        // The loop has no exit of its own; the end of the script stops it from within key_waiting.
        for (;;) {
            f.pc.key_waiting();
            ++polls_after_key;
        }
        return 0;
    });
    EXPECT_EQ(polling, std::nullopt);
    EXPECT_EQ(f.pc.time_of_day().second, 5) << "the idle time passed before the end";
    EXPECT_GT(polls_after_key, 90);  // about 91 ticks, a few polls each

    EXPECT_EQ(pc::run_scripted([&] { return static_cast<int>(f.pc.read_key()); }), std::nullopt);
    EXPECT_EQ(pc::run_scripted([]() -> int { throw pc::ProgramExit{3}; }), 3);
    EXPECT_EQ(pc::run_scripted([] { return 7; }), 7);
}

TEST(ScriptedPC, AHandlerCanRunTheRealInterpreter) {
    Fixture f;
    f.dir.write("CFG.BAK", "old backup");
    f.dir.write("cfg.mnn", "document");
    f.pc.on_command(
        [](pc::ScriptedPC& p, std::string_view line) { return p.run_real_interpreter(line); });
    // Deleting the backup frees its name for REN, which in DOS refuses a name already in use.
    EXPECT_EQ(f.pc.run_command("DEL CFG.BAK"), 0);
    EXPECT_EQ(f.pc.run_command("REN CFG.MNN CFG.BAK"), 0);
    EXPECT_EQ(f.pc.run_command("DEL NOTHING.*"), 1);
    EXPECT_FALSE(f.dir.exists("cfg.mnn"));
    EXPECT_EQ(f.dir.read("CFG.BAK"),
              (std::vector<std::uint8_t>{'d', 'o', 'c', 'u', 'm', 'e', 'n', 't'}));
    EXPECT_EQ(f.pc.commands(),
              (std::vector<std::string>{"DEL CFG.BAK", "REN CFG.MNN CFG.BAK", "DEL NOTHING.*"}));
}

}  // namespace
