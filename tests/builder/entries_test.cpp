// The "View and Review" and "Save / Exit" entries: saving, reloading, commands and the painter.
#include <algorithm>
#include <vector>

#include "art/background.h"
#include "builder_fixture.h"
#include "menucore/document_file.h"

namespace zinekit::test {
namespace {

// The title a saved file holds, without the blanks that fill its field.
std::string file_title(const std::vector<std::uint8_t>& file) {
    auto doc = menucore::default_document();
    menucore::decode_document(file, doc, menucore::Reader::builder);
    std::string title(menucore::field_text(doc.title));
    // If the field is all blanks, find_last_not_of returns npos and npos + 1 wraps to 0, so the
    // result is an empty string. Leading blanks are kept, because they belong to the title.
    return title.substr(0, title.find_last_not_of(' ') + 1);
}

// Compares names folded to upper case, so the name passed in must be upper case itself. On a
// case-sensitive file system CFG.BAK and cfg.bak side by side count as 2, which a lookup of one
// spelling would not notice.
int files_named(const std::filesystem::path& dir, std::string_view name) {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        std::transform(n.begin(), n.end(), n.begin(), ::toupper);
        count += n == name;
    }
    return count;
}

// Hands each command line to the real interpreter and returns its result to the program, so that
// REN and DEL act on the files. It has to be installed before run(); without a handler the
// commands are merely recorded.
void run_real_commands(pc::ScriptedPC& p) {
    p.on_command([](pc::ScriptedPC& self, std::string_view line) {
        return self.run_real_interpreter(line);
    });
}

// ---- Save / Exit -----------------------------------------------------------------------------

TEST(SaveExit, SaveAndExitWritesTheDesignAndEnds) {
    Builder b;
    run_real_commands(*b.pc);
    b.enter_entry(4, 0);
    // run() plays the keys queued so far. It yields 0 when the program ended by itself, and
    // nullopt in the tests where the keys run out while the program is still open.
    EXPECT_EQ(b.run(), 0);
    const auto file = b.dir.read("CFG.MNN");
    ASSERT_TRUE(file);
    EXPECT_GE(file->size(), menucore::document_field_bytes);
    // The default title is 18 characters long and ends in two blanks, which file_title cuts off;
    // the three leading ones must survive the save.
    EXPECT_EQ(file_title(*file), "   Menu  Builder");
    EXPECT_TRUE(b.pc->commands().empty());  // nothing to back up
    EXPECT_FALSE(b.dir.exists("CFG.BAK"));
}

TEST(SaveExit, SavingAgainKeepsExactlyOneBackupOfThePreviousFile) {
    Builder b;
    run_real_commands(*b.pc);
    // Expects the bar in box 4. Three PgUp lead to box 1, Down to its second line, and Enter opens
    // the title editor, where Ctrl-Y clears the old title before the new one is typed. It leaves
    // the navigator in box 1, which is where the next save has to start from.
    auto retitle = [&](std::string_view title) {  // from "Save / Exit" to the title editor
        b.pc->press(key::pgup, 3).press(key::down).press(key::enter);
        b.pc->press(key::ctrl('y')).type(title).press(key::enter);
    };
    // Expects the bar in box 1, as retitle leaves it. PgDn arrives on the first line of box 4 and
    // Down moves on to "Save without Leaving". Afterwards the bar stands on "Save and Exit", still
    // in box 4, so retitle can follow directly.
    auto save_without_leaving = [&] {
        b.pc->press(key::pgdn, 3).press(key::down, 1).press(key::enter);
    };
    b.enter_entry(4, 1);  // the default design
    retitle("SECOND");
    save_without_leaving();  // the default design becomes the backup
    retitle("THIRD");
    b.pc->press(key::pgdn, 3).press(key::enter);  // Save and Exit: SECOND becomes the backup
    EXPECT_EQ(b.run(), 0);

    // Counting without regard to case catches a second backup left under another spelling, which
    // the title checks below would pass over.
    EXPECT_EQ(files_named(b.dir.path(), "CFG.BAK"), 1);
    EXPECT_EQ(files_named(b.dir.path(), "CFG.MNN"), 1);
    EXPECT_EQ(file_title(*b.dir.read("CFG.BAK")), "SECOND");
    EXPECT_EQ(file_title(*b.dir.read("CFG.MNN")), "THIRD");
    // The first save finds no CFG.MNN and issues nothing. The second finds one but no backup, so a
    // single REN is enough. The third finds both, and the old backup has to be deleted before REN
    // can use its name again.
    const std::vector<std::string> expected = {"REN CFG.MNN CFG.BAK", "DEL CFG.BAK",
                                               "REN CFG.MNN CFG.BAK"};
    EXPECT_EQ(b.pc->commands(), expected);
}

TEST(SaveExit, SaveWithoutLeavingStaysWithTheBarOnSaveAndExit) {
    Builder b;
    b.enter_entry(4, 1);
    // nullopt here means that the program was still waiting for keys after the save, in contrast
    // to the 0 that "Save and Exit" gives.
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_TRUE(b.dir.exists("CFG.MNN"));
    EXPECT_EQ(b.kit->nav_row, 19);
    EXPECT_EQ(b.kit->nav_line, 8);
    EXPECT_EQ(b.kit->quit_requested, 0);
    EXPECT_EQ(b.pc->attr(28, 8), highlight);
    EXPECT_EQ(b.pc->attr(28, 9), text);
    EXPECT_EQ(b.pc->text(28, 8, 13), "Save and Exit");
    EXPECT_EQ(b.pc->character(0, 0), menucore::frame_styles[5][0]);  // main screen repainted
}

TEST(SaveExit, SaveThatCannotWriteKeepsTheDesignInTheNavigator) {
    Builder b;
    // A directory in the file's place: the backup commands are only recorded, and the new file
    // cannot be put where the directory stands.
    std::filesystem::create_directory(b.dir.path() / "CFG.MNN");
    b.past_first_screen();
    // The title is changed first so that the design in memory differs from the default and its
    // loss would show. The closing \r leaves the title editor, so that the PgDn keys below reach
    // the navigator.
    b.go_to(1, 1).press(key::enter).press(key::ctrl('y')).type("KEEP ME\r");
    b.pc->press(key::pgdn, 3).press(key::enter);  // Save and Exit
    b.pc->press(key::space);                      // the failure message's key
    b.pc->snapshot("after");
    EXPECT_EQ(b.run(), std::nullopt);

    // The failed save must neither reset the title nor ask the program to quit, so that the user
    // can try again with the same design. The eighth character is a blank from the field's fill.
    EXPECT_EQ(text_of(b.kit->doc.title).substr(0, 8), "KEEP ME ");
    EXPECT_EQ(b.kit->quit_requested, 0);
    EXPECT_EQ(b.kit->nav_row, 19);
    EXPECT_EQ(b.kit->nav_line, 8);
    EXPECT_TRUE(std::filesystem::is_directory(b.dir.path() / "CFG.MNN"));
    const auto& after = b.pc->snapshot_named("after").cells;
    EXPECT_EQ(pc::text_at(after, 28, 8, 13), "Save and Exit");
    EXPECT_EQ(pc::attr_at(after, 28, 8), highlight);
}

TEST(SaveExit, ExitWithoutSavingWritesNothing) {
    Builder b;
    b.enter_entry(4, 2);
    EXPECT_EQ(b.run(), 0);
    // Checking the whole directory, and not just CFG.MNN, also rules out a backup or a temporary
    // file left behind.
    EXPECT_TRUE(std::filesystem::is_empty(b.dir.path()));
    EXPECT_TRUE(b.pc->commands().empty());
}

// ---- View and Review -------------------------------------------------------------------------

TEST(Reload, ReadsCfgMnnAndRepaints) {
    // Also from a file of 100 GiB (sparse), read only as far as the layout goes.
    for (const bool huge : {false, true}) {
        SCOPED_TRACE(huge ? "huge" : "plain");
        Builder b;
        auto stored = menucore::default_document();
        menucore::set_field(stored.title, "RELOADED");
        // The length is stored as a field of its own, so it is set together with the text; the
        // layout check below depends on the 8.
        stored.title_length = 8;
        menucore::set_field(stored.edition_line, "  Mar 3 1996");
        b.dir.write("CFG.MNN", menucore::encode_document(stored));
        // The operand is widened before the shift because 100 << 30 is 107,374,182,400, which does
        // not fit in a 32-bit int. Growing the file after it was written leaves the encoded design
        // at its start and adds zeros behind it.
        if (huge) std::filesystem::resize_file(b.dir.path() / "CFG.MNN", std::uintmax_t{100} << 30);
        b.enter_entry(3, 0);
        EXPECT_EQ(b.run(), std::nullopt);

        EXPECT_EQ(text_of(b.kit->doc.title), "RELOADED");
        EXPECT_EQ(b.kit->doc.title_length, 8);
        EXPECT_EQ(b.pc->text(26, 6, 12), "  Mar 3 1996");
        // Each title letter is three cells wide, so 8 letters take 24 columns and start at (80 -
        // 24) / 2 = 28 when centred. The corner of the box stands two columns further left, at 26.
        // A title length left at its old value would move it.
        EXPECT_EQ(b.pc->character(26, 1), menucore::frame_styles[5][0]);  // 8 letters: box at 26
        EXPECT_EQ(b.pc->attr(28, 8), highlight);
        EXPECT_EQ(b.pc->text(28, 8, 37), "Reload original settings from old CFG");
    }
}

TEST(Reload, TopicTitlesShownWithoutControlCharactersAreSavedWithoutThemToo) {
    Builder b;
    // CFG.MNN already exists when this test saves, so the save issues a REN, and the real
    // interpreter has to carry it out.
    run_real_commands(*b.pc);
    auto stored = menucore::default_document();
    stored.topic_count = 2;
    stored.box_column_count = 2;
    // The control characters are placed between letters and at the end of a title, and include a
    // tab, a line feed and an escape. Each must turn into exactly one blank, so the tab does not
    // expand to a tab stop.
    menucore::set_field(stored.topics[0].title, "NEWS\tPAGE");
    menucore::set_field(stored.topics[1].title, "A\nB\x1b");
    for (auto& topic : stored.topics) topic.line_count = 1;
    b.dir.write("CFG.MNN", menucore::encode_document(stored));
    b.enter_entry(3, 0);                                             // reload
    b.pc->press(key::down).press(key::enter).snapshot("menu test");  // the titles are drawn
    // The first Esc closes the menu test. The second is pressed on the navigator and jumps to
    // "Save / Exit", whose first line Enter then takes.
    b.pc->press(key::esc).press(key::esc).press(key::enter);         // Save and Exit
    EXPECT_EQ(b.run(), 0);
    const auto& shown = b.pc->snapshot_named("menu test").cells;
    EXPECT_EQ(pc::text_at(shown, 4, 8, 9), "NEWS PAGE");
    const auto file = b.dir.read("CFG.MNN");
    ASSERT_TRUE(file);
    auto saved = menucore::default_document();
    menucore::decode_document(*file, saved, menucore::Reader::builder);
    EXPECT_EQ(text_of(saved.topics[0].title).substr(0, 9), "NEWS PAGE");
    // "A\nB\x1b" must come back as A, blank, B, blank: two control characters replaced in place,
    // with no character removed or shifted.
    EXPECT_EQ(text_of(saved.topics[1].title).substr(0, 4), "A B ");
}

TEST(Reload, WithoutCfgMnnSaysSoAndKeepsTheDesign) {
    Builder b;
    // Space dismisses the message. The second snapshot then shows that the 19 cells of the message
    // were blanked again.
    b.enter_entry(3, 0).snapshot("message").press(key::space).snapshot("after");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("message").cells, 28, 15, 19),
              "Cannot find CFG.MNN");
    EXPECT_EQ(text_of(b.kit->doc.title), "   Menu  Builder  ");
    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("after").cells, 28, 15, 19), std::string(19, ' '));
}

TEST(DosCommand, ConfirmedRunsItWithPauseAndIsOfferedAgain) {
    Builder b;
    // The \r confirms the field, which runs the command and then "pause", so that its output can
    // be read before the screen is repainted.
    b.enter_entry(3, 2).snapshot("field").type("echo hi\r").snapshot("back");
    b.pc->press(key::enter).snapshot("again").press(key::esc);  // left with Esc: runs nothing
    b.pc->press(key::enter).press(key::enter);                  // confirmed as offered
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& field = b.pc->snapshot_named("field");
    // The width counts screen cells, not bytes: each of the two line characters is one cell but
    // takes three bytes in this UTF-8 literal. On the screen it is the single code 0xC4, as the
    // next check reads it.
    EXPECT_EQ(pc::text_at(field.cells, 28, 18, 24), "── Type your DOS Command");
    EXPECT_EQ(pc::char_at(field.cells, 75, 18), 0xC4);
    EXPECT_EQ(pc::attr_at(field.cells, 28, 19), highlight);
    EXPECT_FALSE(field.cursor.hidden());
    EXPECT_EQ(field.cursor.column, 28);
    EXPECT_EQ(field.cursor.row, 19);

    const auto& back = b.pc->snapshot_named("back");
    EXPECT_TRUE(back.cursor.hidden());
    EXPECT_EQ(pc::text_at(back.cells, 28, 10, 21), "Perform a DOS command");
    EXPECT_EQ(pc::attr_at(back.cells, 28, 10), highlight);

    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("again").cells, 28, 19, 8), "echo hi ");
    // The field was opened three times but confirmed twice, so there are two pairs. The Esc in
    // between must add neither the command nor its pause.
    const std::vector<std::string> expected = {"echo hi", "pause", "echo hi", "pause"};
    EXPECT_EQ(b.pc->commands(), expected);
    EXPECT_EQ(b.kit->field_mode, 0);
}

TEST(DosCommand, EscRunsNothing) {
    Builder b;
    // The escape comes last in the literal because \x takes in as many hex digits as follow it. It
    // leaves the field before any Enter, so the typed text is neither run nor kept for the next
    // time.
    b.enter_entry(3, 2).type("rm -rf x\x1b");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_TRUE(b.pc->commands().empty());
    EXPECT_EQ(text_of(b.kit->dos_command), "");
    EXPECT_EQ(b.kit->nav_line, 10);
    EXPECT_EQ(b.pc->attr(28, 10), highlight);
}

// line is the 0-based line of box 3 and also selects the command under test: 3 for the
// screensaver, 4 for the popup. message is looked at only when set is false.
struct CommandTestCase {
    const char* name;
    int line;
    bool set;
    const char* message;
};
// Cases print as their names, so test names stay readable and the same from run to run.
void PrintTo(const CommandTestCase& c, std::ostream* os) { *os << c.name; }

class CommandTests : public ::testing::TestWithParam<CommandTestCase> {};

TEST_P(CommandTests, RunTheCommandOrSayThereIsNone) {
    const auto& c = GetParam();
    Builder b;
    auto& doc = b.kit->doc;
    // Each command is set together with its enabled flag. Without this step the default design has
    // neither command, and the entry shows its message instead.
    if (c.set) {
        if (c.line == 3) {
            menucore::set_field(doc.screensaver_command, "saver.exe");
            doc.screensaver_enabled = 1;
        } else {
            menucore::set_field(doc.popup_command, "popup.exe");
            doc.popup_enabled = 1;
        }
    }
    // Both kinds of case share one key script. Space answers the message when there is no command;
    // after a command has run it is just a key on the navigator, and the "after" snapshot is not
    // examined.
    b.enter_entry(3, c.line).snapshot("shown").press(key::space).snapshot("after");
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& shown = b.pc->snapshot_named("shown").cells;
    const auto& after = b.pc->snapshot_named("after").cells;
    if (c.set) {
        // This is an ASSERT because the next line reads element 0, which must not happen on an
        // empty list.
        ASSERT_EQ(b.pc->commands().size(), 1u);
        EXPECT_EQ(b.pc->commands()[0], c.line == 3 ? "saver.exe" : "popup.exe");
        EXPECT_EQ(pc::attr_at(shown, 28, 8 + c.line), highlight);  // repainted, bar in place
    } else {
        EXPECT_TRUE(b.pc->commands().empty());
        EXPECT_EQ(pc::text_at(shown, 28, 15, static_cast<int>(std::string_view(c.message).size())),
                  c.message);
        EXPECT_EQ(pc::attr_at(shown, 28, 15), highlight);
        // 21 cells cover the longer of the two messages, "No Screensaver Found" with 20, so one
        // check serves both cases.
        EXPECT_EQ(pc::text_at(after, 28, 15, 21), std::string(21, ' '));
        EXPECT_EQ(pc::attr_at(after, 28, 15), text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandTests,
    ::testing::Values(CommandTestCase{"screensaver", 3, true, ""},
                      CommandTestCase{"no_screensaver", 3, false, "No Screensaver Found"},
                      CommandTestCase{"popup", 4, true, ""},
                      CommandTestCase{"no_popup", 4, false, "No Popupfile Found"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(Painter, MissingPainterIsReported) {
    Builder b;
    // install_painter() is not called here, so the program must report the missing painter and
    // start no command.
    b.enter_entry(3, 5).snapshot("shown").press(key::space).snapshot("after");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("shown").cells, 28, 15, 23),
              "Cannot Find TINTPAD.EXE");
    EXPECT_EQ(pc::text_at(b.pc->snapshot_named("after").cells, 28, 15, 23), std::string(23, ' '));
    EXPECT_TRUE(b.pc->commands().empty());
}

TEST(Painter, SavingNothingKeepsTheDrawnFrames) {
    Builder b;
    b.install_painter();
    // The painter can be started, but no command handler is installed, so it returns without
    // having written BACKG.MNN. The design must then go on using its drawn frames.
    b.enter_entry(3, 5);
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_EQ(b.pc->commands(), std::vector<std::string>{"TINTPAD BACKG.MNN"});
    EXPECT_EQ(b.kit->doc.custom_background, 0);
    EXPECT_EQ(b.pc->character(0, 0), menucore::frame_styles[5][0]);
    EXPECT_EQ(b.pc->attr(28, 13), highlight);
}

TEST(Painter, AnIceBackgroundShowsBrightBackgroundsWhileItIsShown) {
    Builder b;
    b.install_painter();
    art::Canvas picture(80, 24, 0x1E41);
    picture.ice = true;
    // This handler plays the painter: it writes the picture at the moment the command runs, and
    // returns 0 for success. It captures b and picture by reference, so run() has to be called
    // while both are in scope.
    b.pc->on_command([&](pc::ScriptedPC&, std::string_view) {
        b.dir.write("BACKG.MNN", art::write_background(picture, art::Sauce{}));
        return 0;
    });
    b.pc->snapshot("before");
    // Entry 5 starts the painter; Down and Enter then take the line below it, which restores the
    // drawn frames. With ice colours the top attribute bit selects a bright background instead of
    // blinking, so blinking must be off only in between.
    b.enter_entry(3, 5).snapshot("custom").press(key::down).press(key::enter).snapshot("restored");
    EXPECT_EQ(b.run(), std::nullopt);
    EXPECT_TRUE(b.pc->snapshot_named("before").blink);
    EXPECT_FALSE(b.pc->snapshot_named("custom").blink);
    EXPECT_TRUE(b.pc->snapshot_named("restored").blink);
}

TEST(Painter, SavedBackgroundIsLaidBehindTheMainScreenUntilRestored) {
    Builder b;
    b.install_painter();
    std::vector<std::uint8_t> background;
    // Each cell is a character byte followed by an attribute byte. The letters repeat every 26
    // cells, so a picture laid down at a wrong offset shows a different letter at the cells
    // checked below.
    for (int i = 0; i < menucore::image_cells; ++i) {
        background.push_back(static_cast<std::uint8_t>('a' + i % 26));
        background.push_back(0x1E);
    }
    b.pc->on_command([&](pc::ScriptedPC&, std::string_view) {
        b.dir.write("BACKG.MNN", background);
        return 0;
    });
    b.enter_entry(3, 5).snapshot("custom").press(key::down).press(key::enter);  // Restore
    EXPECT_EQ(b.run(), std::nullopt);

    const auto& custom = b.pc->snapshot_named("custom");
    EXPECT_TRUE(custom.cursor.hidden());
    EXPECT_EQ(custom.cells[0], pc::make_cell('a', 0x1E));                       // no outer frame
    // A cell's index is row * 80 + column, so 23 * 80 + 79 = 1919 is the last cell of a 24-row
    // picture; 1919 % 26 is 21, the letter v. Row 24 lies below the picture and keeps the status
    // line checked further down.
    EXPECT_EQ(custom.cells[1919], pc::make_cell('a' + 1919 % 26, 0x1E));        // row 23, column 79
    EXPECT_EQ(custom.cells[3 * 80 + 40], pc::make_cell('a' + 280 % 26, 0x1E));  // no title
    EXPECT_EQ(pc::text_at(custom.cells, 4, 17, 15), "View and Review");
    EXPECT_EQ(pc::attr_at(custom.cells, 28, 13), highlight);
    EXPECT_EQ(pc::text_at(custom.cells, 17, 24, 23), "PageUp/Down=Other Menu;");

    EXPECT_EQ(b.kit->doc.custom_background, 0);
    EXPECT_EQ(b.pc->character(0, 0), menucore::frame_styles[5][0]);
    EXPECT_EQ(b.pc->attr(28, 14), highlight);
}

// ---- A saved design as the reader's program reads it -----------------------------------------

TEST(SavedFile, LoadsInTheRuntimeWithEveryField) {
    Builder b;
    auto& d = b.kit->doc;
    // The six hues differ from one another, so two fields exchanged on the way through the file
    // would be noticed. The texts below are numbered for the same reason.
    d.hues = {0x1E, 0x0D, 0x1A, 0x0A, 0x4F, 0x3B};
    menucore::set_field(d.title, "Zine Of The Month");
    d.frame_style = 2;
    menucore::set_field(d.edition_line, "  Apr 1 1996  Edition");
    for (std::size_t i = 0; i < d.intro_text.size(); ++i)
        menucore::set_field(d.intro_text[i], "intro line " + std::to_string(i));
    for (std::size_t i = 0; i < d.lower_intro_text.size(); ++i)
        menucore::set_field(d.lower_intro_text[i], "lower line " + std::to_string(i));
    d.blink_area = {30, 35, 9, 11};
    for (std::size_t t = 0; t < d.topics.size(); ++t) {
        auto& topic = d.topics[t];
        menucore::set_field(topic.title, "Topic " + std::to_string(t));
        for (std::size_t i = 0; i < topic.selections.size(); ++i) {
            menucore::set_field(topic.selections[i], "sel " + std::to_string(t * 10 + i));
            menucore::set_field(topic.commands[i], "cmd " + std::to_string(t * 10 + i));
        }
        // The first topic gets 10 lines and the others t + 1, so topic 1 has 2 and topic 2 has 3.
        // No two neighbouring topics share a count.
        topic.line_count = static_cast<menucore::Word>(t == 0 ? 10 : t + 1);
    }
    // The loop above filled the whole topics array, and the comparison below covers it too: topics
    // beyond this count must also keep their contents in the file.
    d.topic_count = 3;
    menucore::set_field(d.popup_command, "popup.bat");
    d.popup_enabled = 1;
    menucore::set_field(d.screensaver_command, "saver.com");
    d.screensaver_enabled = 1;
    b.enter_entry(4, 0);
    ASSERT_EQ(b.run(), 0);

    const auto saved = b.dir.read("CFG.MNN");
    ASSERT_TRUE(saved);
    // The reader gets a directory of its own with the saved bytes as CFG.MEU, so nothing else
    // written by the builder can influence what it loads.
    pc::ScratchDirectory reader_dir;
    reader_dir.write("CFG.MEU", *saved);
    pc::ScriptedOptions options;
    options.directory = reader_dir.path();
    pc::ScriptedPC reader(options);
    // The target starts zeroed and not from the defaults, so a nonzero value found in it after
    // loading was put there by the loader.
    menucore::MenuDocument got{};
    menucore::ScreenImage image{};
    menucore::Word custom = 0;
    // A TextScreen needs a host that can paint pages. This test only loads a document, so the host
    // does nothing.
    struct NoPage : menucore::ScreenHost {
        void paint_page(int) override {}
    } host;
    menucore::TextScreen screen(reader, menucore::Flavor::runtime, got, image, custom, host);
    ASSERT_TRUE(menucore::load_runtime_document(screen, got));

    const auto& w = b.kit->doc;  // as saved: text fields blank-filled
    EXPECT_EQ(got.hues.outer_hue, w.hues.outer_hue);
    EXPECT_EQ(got.hues.frame_hue, w.hues.frame_hue);
    EXPECT_EQ(got.hues.text_hue, w.hues.text_hue);
    EXPECT_EQ(got.hues.instruct_hue, w.hues.instruct_hue);
    EXPECT_EQ(got.hues.highlight_hue, w.hues.highlight_hue);
    EXPECT_EQ(got.hues.highlight_frame_hue, w.hues.highlight_frame_hue);
    EXPECT_EQ(text_of(got.title), "Zine Of The Month");
    // The length was not set with the title above, yet it must match the new text of 17 characters
    // and not the default title's 18.
    EXPECT_EQ(got.title_length, 17);
    EXPECT_EQ(got.title_font, menucore::builtin_title_font(0));
    EXPECT_EQ(got.frame_style, 2);
    EXPECT_EQ(got.shading, 0);
    EXPECT_EQ(got.edition_line, w.edition_line);
    EXPECT_EQ(got.intro_text, w.intro_text);
    EXPECT_EQ(got.lower_intro_text, w.lower_intro_text);
    EXPECT_EQ(got.blink_area.blink_left, 30);
    EXPECT_EQ(got.blink_area.blink_right, 35);
    EXPECT_EQ(got.blink_area.blink_top, 9);
    EXPECT_EQ(got.blink_area.blink_bottom, 11);
    for (std::size_t t = 0; t < got.topics.size(); ++t) {
        EXPECT_EQ(got.topics[t].title, w.topics[t].title) << t;
        EXPECT_EQ(got.topics[t].selections, w.topics[t].selections) << t;
        EXPECT_EQ(got.topics[t].commands, w.topics[t].commands) << t;
        EXPECT_EQ(got.topics[t].line_count, w.topics[t].line_count) << t;
    }
    EXPECT_EQ(got.topic_count, 3);
    EXPECT_EQ(text_of(got.popup_command), "popup.bat");
    EXPECT_EQ(got.popup_enabled, 1);
    EXPECT_EQ(text_of(got.screensaver_command), "saver.com");
    EXPECT_EQ(got.screensaver_enabled, 1);
}

}  // namespace
}  // namespace zinekit::test
