// Loading the picture named on the command line, saving BACKG.MNN with its backup, the file
// menu and its not-available boxes.
#include <cstring>

#include "painter_fixture.h"

namespace painter_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A cell takes two bytes, the character first and the attribute second, so the cell index is
// doubled to find it. Cell (40, 3) has index 280 and sits in bytes 560 and 561; 0x41 and 0x17
// there give 0x1741. Nothing checks the size, so the file must reach past the cell asked for.
pc::Cell cell_in(const Bytes& file, int column, int row) {
    const std::size_t i = 2 * at(column, row);
    return static_cast<pc::Cell>(file[i] | file[i + 1] << 8);
}

// A file of `cells` cells, each holding character 'a' + its index mod 26 in hue 0x1E.
Bytes picture_file(std::size_t cells, std::size_t extra_bytes = 0) {
    // Neighbouring cells differ, so a picture loaded one cell or one byte off shows up in the
    // checks. Cell 0 is 0x1E61; cell 99 has 99 % 26 = 21 and so is 0x1E76, as is cell 1919.
    Bytes bytes;
    for (std::size_t i = 0; i < cells; ++i) {
        bytes.push_back(static_cast<std::uint8_t>('a' + i % 26));
        bytes.push_back(0x1E);
    }
    // An odd number of extra bytes ends the file in half a cell, which lets a test see whether a
    // cell is made from it.
    bytes.resize(bytes.size() + extra_bytes, 0x41);
    return bytes;
}

// With DEL and REN acting on the files, as the command interpreter does.
void real_commands(Painter& p) {
    // The handler has to be in place before run(), because the save sends its DEL and REN lines
    // while the painter runs.
    p.pc.on_command(
        [](pc::ScriptedPC& pc, std::string_view line) { return pc.run_real_interpreter(line); });
}

// File menu "Save and Exit".
Painter& save_and_exit(Painter& p) {
    // This only queues input: F10 opens the file menu and the tap hits its third row. The save
    // happens later, inside run(), so files can be checked only after that. Returning the painter
    // lets a caller queue the key that answers a failed save.
    p.pc.press(pc::key::f10);
    return p.tap(60, 3);
}

TEST(PainterSave, TheSavedFileIsThePictureCellByCellWithItsMarks) {
    Painter p;
    real_commands(p);
    // The tap at (17, 2) comes while the selection menu is still open, so it picks hue 0x17 and
    // places nothing. The tap at (40, 3) after the menu has closed does the drawing.
    p.start_drawing().pick('A').tap(17, 2).close_menu().tap(40, 3);  // 'A' on blue
    save_and_exit(p);
    EXPECT_EQ(p.run(), 0);
    // With no earlier BACKG.MNN there is nothing to delete or rename, so no command is sent and no
    // backup appears.
    EXPECT_TRUE(p.pc.commands().empty());
    const auto file = p.dir.read("BACKG.MNN");
    ASSERT_TRUE(file);
    // 80 columns by 24 rows by 2 bytes: the status row below the picture is not saved.
    ASSERT_EQ(file->size(), 3840u);
    EXPECT_EQ((*file)[2 * at(40, 3)], 0x41);
    EXPECT_EQ((*file)[2 * at(40, 3) + 1], 0x17);
    // The marks go into the file as ordinary cells. A later load depends on that to know which
    // cells to protect.
    EXPECT_EQ(cell_in(*file, 2, 7), immovable);
    EXPECT_EQ(cell_in(*file, 76, 19), immovable);
    EXPECT_EQ(cell_in(*file, 2, 10), optional_mark);
    EXPECT_EQ(cell_in(*file, 0, 0), background);
    EXPECT_EQ(cell_in(*file, 79, 23), background);
    EXPECT_FALSE(p.dir.exists("BACKG.BAK"));
    // "Save and Exit" does not ask again.
    EXPECT_EQ(p.pc.text(0, 24, 25), "Thanks for Using TINTPAD!");
}

TEST(PainterSave, SavingAgainKeepsThePreviousFileAsTheBackup) {
    Painter first;
    real_commands(first);
    first.start_drawing().close_menu().tap(40, 3);
    save_and_exit(first);
    ASSERT_EQ(first.run(), 0);
    const Bytes first_save = *first.dir.read("BACKG.MNN");

    Painter second;  // started without an argument, in the same files
    // Each painter works in its own directory, so the first one's file is copied over by hand.
    second.dir.write("BACKG.MNN", first_save);
    real_commands(second);
    second.start_drawing().close_menu().tap(41, 3);
    save_and_exit(second);
    EXPECT_EQ(second.run(), 0);
    // There is no BACKG.BAK yet, so the rename is not preceded by a DEL.
    EXPECT_EQ(second.pc.commands(), (std::vector<std::string>{"REN BACKG.MNN BACKG.BAK"}));
    EXPECT_EQ(*second.dir.read("BACKG.BAK"), first_save);
    const Bytes saved = *second.dir.read("BACKG.MNN");
    EXPECT_EQ(cell_in(saved, 41, 3), arrow_cell);
    // Without an argument the second painter starts from the initial layout, not from the file on
    // disk. The first arrow therefore survives only in the backup.
    EXPECT_EQ(cell_in(saved, 40, 3), background);
}

TEST(PainterSave, StartedOnBackgMnnTheLoadedFileBecomesTheBackup) {
    Painter p;
    const Bytes loaded = picture_file(1920);
    p.dir.write("BACKG.MNN", loaded);
    // The old backup holds the name that the rename needs, which is why DEL must come before REN
    // in the commands expected below.
    p.dir.write("BACKG.BAK", std::string("old backup"));
    real_commands(p);
    p.start_drawing().close_menu().tap(70, 22);
    save_and_exit(p);
    EXPECT_EQ(p.run({"BACKG.MNN"}), 0);
    EXPECT_EQ(p.pc.commands(),
              (std::vector<std::string>{"DEL BACKG.BAK", "REN BACKG.MNN BACKG.BAK"}));
    EXPECT_EQ(*p.dir.read("BACKG.BAK"), loaded);
    const auto saved = *p.dir.read("BACKG.MNN");
    EXPECT_EQ(cell_in(saved, 70, 22), arrow_cell);
    // A cell not drawn on is saved with its loaded value, 'a' in hue 0x1E.
    EXPECT_EQ(cell_in(saved, 0, 0), 0x1E61);
}

TEST(PainterSave, AFailedSaveIsShownAndGoesBackToTheDrawing) {
    // From the file menu and from the exit question alike.
    for (const bool from_menu : {true, false}) {
        SCOPED_TRACE(from_menu ? "Save and Exit" : "the exit question");
        Painter p;
        // A directory where the file should go: it cannot be made the backup.
        std::filesystem::create_directory(p.dir.path() / "BACKG.MNN");
        // The handler is real here too, so the failure comes from the directory in the way and not
        // from a command that was never carried out.
        real_commands(p);
        p.start_drawing().close_menu().tap(40, 3);
        if (from_menu)
            save_and_exit(p);
        else
            p.pc.press(pc::key::esc).type("y");
        // The "k" answers <Hit Any Key>. The two snapshots show the screen with the message up and
        // again after it has been dismissed.
        p.pc.snapshot("failed").type("k").snapshot("drawing");
        p.tap(41, 3);  // the drawing goes on
        // No exit code means that the painter was still running when the scripted input ended. A
        // failed save must not end the program, even when it began with "Save and Exit" or the
        // exit question.
        EXPECT_EQ(p.run(), std::nullopt);
        const auto& s = p.pc.snapshot_named("failed").cells;
        EXPECT_EQ(pc::text_at(s, 10, 13, 10), "File Name:");
        EXPECT_EQ(pc::text_at(s, 10, 14, 9), "BACKG.MNN");
        EXPECT_EQ(pc::text_at(s, 10, 16, 26), "Could not write BACKG.MNN!");
        EXPECT_EQ(pc::text_at(s, 10, 17, 13), "<Hit Any Key>");
        // The exit question saves without the file menu, so this text is expected only on the
        // menu's path.
        if (from_menu) {
            EXPECT_EQ(pc::text_at(s, 7, 7, 15), "Writing File...");
        }
        EXPECT_TRUE(std::filesystem::is_directory(p.dir.path() / "BACKG.MNN"));
        const auto& drawing = p.pc.snapshot_named("drawing");
        // The cell drawn before the failure is still there, so the user can try again without
        // losing work.
        EXPECT_EQ(drawing.cells[at(40, 3)], arrow_cell);
        EXPECT_EQ(drawing.cells[at(24, 16)], background);  // the message is gone
        EXPECT_TRUE(drawing.cursor.hidden());
        EXPECT_TRUE(p.pc.mouse().visible());
        EXPECT_EQ(p.cell(41, 3), arrow_cell);
    }
}

// The painter's save meets a disk that refuses part of the work, once or twice in a row: the
// previous picture stays on disk each time, and the last attempt's outcome decides the files.
TEST(PainterSave, ThePreviousPictureIsOnDiskWhateverFails) {
    // Each fault pairs an operation with the number of such operations that succeed before one
    // fails. {rename, 1} lets the old picture become the backup and then stops the new one from
    // taking its place; the expected 'p' with no backup means that the old picture was put back.
    struct Case {
        const char* name;
        std::vector<std::pair<pc::FileOperation, int>> faults;
        int failures;  // failed saves before the one that works (or the last, all failing)
        bool saved;
        char picture, backup;  // first character of BACKG.MNN and BACKG.BAK; 0 none
    };
    using Op = pc::FileOperation;
    // The expected letters follow the order of a save. A failed write or delete leaves the old
    // backup 'o' alone, while a failed rename comes after the delete, so no backup remains. In the
    // last case the first attempt fails at its rename, the second at its write, and the third
    // saves, with 'p' as the backup.
    const Case cases[] = {
        {"success", {}, 0, true, 0x18, 'p'},
        {"write fails", {{Op::write, 0}}, 1, false, 'p', 'o'},
        {"delete fails", {{Op::remove, 0}}, 1, false, 'p', 'o'},
        {"rename fails", {{Op::rename, 0}}, 1, false, 'p', 0},
        {"move into place fails", {{Op::rename, 1}}, 1, false, 'p', 0},
        {"two failures, then saved", {{Op::rename, 0}, {Op::write, 1}}, 2, true, 0x18, 'p'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Painter p;
        p.dir.write("BACKG.MNN", Bytes(3840, 'p'));
        p.dir.write("BACKG.BAK", Bytes(3840, 'o'));
        real_commands(p);
        for (const auto& [operation, skip] : c.faults) p.pc.fail_file_operation(operation, skip);
        // Drawing at (0, 0) changes the first byte of the picture to the arrow's 0x18, so one byte
        // tells the new picture from the old 'p' and the old backup 'o'.
        p.start_drawing().close_menu().tap(0, 0);
        // Each failed save waits in its message box. Without the "k", the next F10 would be taken
        // as the answer to the box and open no menu.
        for (int i = 0; i < c.failures; ++i) save_and_exit(p).pc.type("k");
        if (c.saved) save_and_exit(p);
        EXPECT_EQ(p.run(), c.saved ? std::optional<int>(0) : std::nullopt);
        const auto picture = p.dir.read("BACKG.MNN");
        const auto backup = p.dir.read("BACKG.BAK");
        EXPECT_EQ(picture ? (*picture)[0] : 0, c.picture);
        EXPECT_EQ(backup ? (*backup)[0] : 0, c.backup);
        // The test itself puts only the two BACKG files here, so a name starting with a dot would
        // be something a save left behind, after success or failure.
        for (const auto& e : std::filesystem::directory_iterator(p.dir.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with('.')) << e.path();
    }
}

// Ended from outside, the painter leaves a picture not yet saved in BACKG.SAV and nothing else.
TEST(PainterSave, AHangUpLeavesThePictureNotSavedInBackgSav) {
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "drawn" : "as loaded");
        Painter p;
        const Bytes loaded = picture_file(1920);
        p.dir.write("BACKG.MNN", loaded);
        p.start_drawing().close_menu(70, 22);
        if (drawn) p.tap(40, 3);
        p.pc.hang_up();
        // 129 is the usual exit status for a hang-up: 128 plus signal number 1.
        EXPECT_EQ(p.run({"BACKG.MNN"}), 129);
        EXPECT_EQ(*p.dir.read("BACKG.MNN"), loaded);
        const auto kept = p.dir.read("BACKG.SAV");
        // BACKG.SAV is written only if there is something to lose. A picture still as loaded
        // leaves no such file, and the remaining checks are skipped.
        ASSERT_EQ(kept.has_value(), drawn);
        if (!drawn) continue;
        ASSERT_EQ(kept->size(), 3840u);
        EXPECT_EQ(cell_in(*kept, 40, 3), arrow_cell);
        EXPECT_EQ(cell_in(*kept, 0, 0), 0x1E61);
        EXPECT_EQ(p.pc.last_words(), "The picture not saved was written to BACKG.SAV.");
    }
}

// The fourth row of the file menu leads to the exit question and does not quit at once, so "y" can
// still save; both answers end with exit code 0.
TEST(PainterSave, DiscardAndExitStillAsksAndYSavesAfterAll) {
    for (const char* answer : {"y", "n"}) {
        Painter p;
        p.start_drawing().close_menu().tap(40, 3);
        p.pc.press(pc::key::f10);
        p.tap(60, 4).pc.snapshot("question").type(answer);
        EXPECT_EQ(p.run(), 0);
        EXPECT_EQ(pc::text_at(p.pc.snapshot_named("question").cells, 10, 9, 28),
                  "Do You Want to Save to File?");
        EXPECT_EQ(p.dir.exists("BACKG.MNN"), answer[0] == 'y') << answer;
    }
}

TEST(PainterLoad, TheNamedFileReplacesTheInitialLayoutAsFarAsItGoes) {
    // `after` is compared only when the file ends before the last cell, 1919, so the full and long
    // cases leave it 0.
    struct Case {
        const char* name;
        Bytes file;
        pc::Cell first, last_loaded, after;
        int last_loaded_index;
    };
    const Case cases[] = {
        // A short file fills only its whole cells; the rest keeps the initial layout.
        {"short", picture_file(100, 1), 0x1E61, 0x1E61 + 99 % 26, background, 99},
        {"full", picture_file(1920), 0x1E61, 0x1E61 + 1919 % 26, 0, 1919},
        // Bytes past the last cell are not read.
        {"long", picture_file(1920, 500), 0x1E61, 0x1E61 + 1919 % 26, 0, 1919},
    };
    for (const Case& c : cases) {
        Painter p;
        // The file is stored in lower case but named in upper case on the command line, so the
        // load must also find it when only the case differs.
        p.dir.write("pic.scr", c.file);
        p.start_drawing().close_menu(70, 22).pc.snapshot("loaded");
        EXPECT_EQ(p.run({"PIC.SCR"}), std::nullopt) << c.name;
        const auto& s = p.pc.snapshot_named("loaded").cells;
        EXPECT_EQ(s[0], c.first) << c.name;
        EXPECT_EQ(s[static_cast<std::size_t>(c.last_loaded_index)], c.last_loaded) << c.name;
        // The short file has 201 bytes: cells 0 to 99 and one odd byte. Cell 100 must remain
        // background, not become half a cell, and (30, 10), index 830, keeps its mark.
        if (c.last_loaded_index < 1919) {
            EXPECT_EQ(s[static_cast<std::size_t>(c.last_loaded_index + 1)], c.after) << c.name;
            EXPECT_EQ(s[at(30, 10)], immovable) << c.name;
        } else {
            // 830 % 26 is 24, so the cell is 0x1E79. A full file replaces the marks of the initial
            // layout as well.
            EXPECT_EQ(s[at(30, 10)], 0x1E61 + at(30, 10) % 26) << c.name;  // no marks left
        }
        // The status row starts at index 1920, right after the last picture cell, so a load that
        // ran on into the extra bytes would show here.
        EXPECT_EQ(s[at(40, 24)] >> 8, 0x07) << c.name;  // the status row is untouched
    }
}

TEST(PainterLoad, AFileOfAHundredGigabytesLoadsItsFirstCells) {
    Painter p;
    p.dir.write("BACKG.MNN", picture_file(1920));
    // The added bytes read as zeros, and file systems with sparse files need hardly any disk space
    // for them. The size must be 64 bits wide, since 100 << 30 does not fit an int. A load that
    // sized its buffer by the file would fail here.
    std::filesystem::resize_file(p.dir.path() / "BACKG.MNN", std::uintmax_t{100} << 30);
    p.start_drawing().close_menu(70, 22).pc.snapshot("loaded");
    EXPECT_EQ(p.run({"BACKG.MNN"}), std::nullopt);
    const auto& s = p.pc.snapshot_named("loaded").cells;
    EXPECT_EQ(s[0], 0x1E61);
    EXPECT_EQ(s[1919], 0x1E61 + 1919 % 26);
}

TEST(PainterLoad, AnotherFileNameIsLoadedButTheSaveStillGoesToBackgMnn) {
    Painter p;
    const Bytes loaded = picture_file(1920);
    p.dir.write("PIC.SCR", loaded);
    real_commands(p);
    // Delete on a cell that was never drawn on gives back the loaded cell, not the initial one.
    p.start_drawing().close_menu(30, 10);
    // Delete acts on (30, 10), where the menu was closed. Index 830 gives 0x1E79 in the saved
    // file, where the initial layout has an immovable mark.
    p.pc.press(pc::key::del);
    p.tap(70, 22);
    save_and_exit(p);
    EXPECT_EQ(p.run({"PIC.SCR"}), 0);
    // Only BACKG.MNN is ever backed up, and none exists here, so the save sends no command and
    // PIC.SCR stays as it was.
    EXPECT_TRUE(p.pc.commands().empty());
    EXPECT_EQ(*p.dir.read("PIC.SCR"), loaded);
    EXPECT_FALSE(p.dir.exists("BACKG.BAK"));
    const auto saved = p.dir.read("BACKG.MNN");
    ASSERT_TRUE(saved);
    EXPECT_EQ(cell_in(*saved, 70, 22), arrow_cell);
    EXPECT_EQ(cell_in(*saved, 30, 10), 0x1E61 + at(30, 10) % 26);
    EXPECT_EQ(cell_in(*saved, 0, 0), 0x1E61);
}

TEST(PainterLoad, NothingIsLoadedWithoutExactlyOneReadableArgument) {
    struct Case {
        const char* name;
        std::vector<const char*> args;
    };
    const Case cases[] = {
        {"none", {}},
        {"two", {"BACKG.MNN", "BACKG.MNN"}},
        {"missing", {"NOSUCH.MNN"}},
    };
    for (const Case& c : cases) {
        Painter p;
        // BACKG.MNN is present in every case. With two arguments both names can be read, so the
        // count alone must stop the load; with a missing name the painter must not fall back on
        // this file.
        p.dir.write("BACKG.MNN", picture_file(1920));
        p.start_drawing().close_menu(70, 22);
        // The program name takes the first place in argv, so the "two" case runs with an argument
        // count of 3.
        std::vector<const char*> argv{"TINTPAD"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(pc::run_scripted(
                      [&] { return p.program.run(static_cast<int>(argv.size()), argv.data()); }),
                  std::nullopt);
        // A loaded file would show hue 0x1E at both cells, so the initial values prove that
        // nothing was read.
        EXPECT_EQ(p.cell(40, 3), background) << c.name;
        EXPECT_EQ(p.cell(30, 10), immovable) << c.name;
    }
}

TEST(PainterLoad, ASavedPictureLoadsBackWithItsMarksProtected) {
    Painter first;
    first.start_drawing().pick('Q').close_menu().tap(40, 3);
    save_and_exit(first);
    ASSERT_EQ(first.run(), 0);

    Painter second;
    second.dir.write("BACKG.MNN", *first.dir.read("BACKG.MNN"));
    second.start_drawing().close_menu(70, 22);
    // If the undo copy still held the initial layout, this entry would wipe out the 'Q' that is
    // checked below.
    second.fill_entry(12);  // the undo copy is the loaded picture
    // This press lands on a mark that came from the file, which must refuse the arrow just as a
    // mark of the initial layout does.
    second.tap(30, 10);
    EXPECT_EQ(second.run({"BACKG.MNN"}), std::nullopt);
    EXPECT_EQ(second.cell(40, 3), 0x0751);
    EXPECT_EQ(second.cell(30, 10), immovable);
    EXPECT_EQ(second.cell(5, 10), optional_mark);
}

TEST(PainterFileMenu, TheMenuShowsItsEntriesAndTheUnavailableOnesOnlyShowABox) {
    struct Case {
        int row;
        int box_top;
        const char* title;
    };
    for (const Case& c : {Case{1, 3, "Save Menu"}, Case{2, 4, "Load Menu"}}) {
        Painter p;
        p.start_drawing().close_menu().tap(40, 3);
        p.pc.press(pc::key::f10).snapshot("menu");
        p.tap(60, c.row).pc.snapshot("box").type("k").snapshot("closed");
        p.tap(41, 3);  // drawing goes on
        EXPECT_EQ(p.run(), std::nullopt) << c.title;
        const auto& menu = p.pc.snapshot_named("menu").cells;
        EXPECT_EQ(pc::text_at(menu, 57, 0, 9), "File Menu");
        const char* entries[] = {"Save File", "Load File", "Save and Exit", "Discard & Exit"};
        // The two unavailable entries are shown in dark grey on light grey, 0x78, and the two that
        // work in black, 0x70.
        const std::uint8_t hues[] = {0x78, 0x78, 0x70, 0x70};
        for (int row = 1; row <= 4; ++row) {
            EXPECT_EQ(pc::text_at(menu, 55, row, static_cast<int>(std::strlen(entries[row - 1]))),
                      entries[row - 1]);
            EXPECT_EQ(pc::attr_at(menu, 55, row), hues[row - 1]);
        }
        // The box opens two rows below the chosen entry, with its title one row higher: entry 1
        // has its text on row 3 and its title on row 2.
        const auto& box = p.pc.snapshot_named("box").cells;
        EXPECT_EQ(pc::text_at(box, 37, c.box_top - 1, 9), c.title);
        EXPECT_EQ(pc::text_at(box, 35, c.box_top, 13), "Not Available");
        EXPECT_EQ(pc::text_at(box, 35, c.box_top + 1, 13), "<Hit Any Key>");
        // (56, 0) lies on the menu's title row, so background there shows that the menu closed
        // together with the box.
        EXPECT_EQ(p.pc.snapshot_named("closed").cells[at(56, 0)], background) << c.title;
        EXPECT_EQ(p.cell(41, 3), arrow_cell) << c.title;
        EXPECT_FALSE(p.dir.exists("BACKG.MNN"));
    }
}

TEST(PainterFileMenu, AKeyOrTheRightButtonClosesItAndThePointerGoesBack) {
    for (bool key : {true, false}) {
        Painter p;
        p.start_drawing().close_menu().tap(40, 3);
        p.pc.press(pc::key::f10).snapshot("menu");
        if (key)
            p.pc.type("x").snapshot("closed");
        else
            p.pc.idle(0.1).mouse_down(10, 20, 2).snapshot("closed").mouse_up(10, 20, 2);
        EXPECT_EQ(p.run(), std::nullopt);
        // Opening the menu moves the pointer to (71, 0), which is why closing it has to put the
        // pointer back.
        EXPECT_EQ(p.pc.snapshot_named("menu").shown[at(71, 0)], 0x0F18) << key;
        const auto& closed = p.pc.snapshot_named("closed");
        EXPECT_EQ(closed.cells[at(56, 0)], background) << key;
        // Back one cell up and left of the press that came before the menu.
        EXPECT_EQ(closed.shown[at(39, 2)], 0x0F18) << key;
        // The key or press that closes the menu must not reach the picture, so the arrow drawn
        // earlier is still in place.
        EXPECT_EQ(p.cell(40, 3), arrow_cell) << key;
    }
}

}  // namespace
}  // namespace painter_test
