// Saving CFG.MNN when the disk refuses part of the work: the new file is written first, the
// backup made only then, and the previous design is on disk whatever fails, also after two
// failed saves in a row. DEL and REN run in the real interpreter, with faults injected.
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "builder_fixture.h"
#include "menucore/document_file.h"

namespace zinekit::test {
namespace {

using pc::FileOperation;

std::vector<std::uint8_t> design_titled(std::string_view title) {
    auto doc = menucore::default_document();
    doc.title.fill(' ');
    std::copy(title.begin(), title.end(), doc.title.begin());
    doc.title_length = static_cast<Word>(title.size());
    return menucore::encode_document(doc);
}

// The title a design file holds, "" when there is no file, "?" when it is no design.
std::string title_in(const pc::ScratchDirectory& dir, std::string_view name) {
    const auto file = dir.read(name);
    if (!file) return "";
    if (file->size() < menucore::document_field_bytes) return "?";
    auto doc = menucore::default_document();
    menucore::decode_document(*file, doc, menucore::Reader::builder);
    std::string title(menucore::field_text(doc.title));
    return title.substr(0, title.find_last_not_of(' ') + 1);
}

std::vector<std::string> dot_files(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n.starts_with('.')) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Fault {
    FileOperation operation;
    int skip;  // operations of its kind in the run that succeed first
};

struct SaveCase {
    const char* name;
    std::vector<Fault> faults;
    std::vector<bool> saves;  // each save of the run: whether it succeeds
    const char* design;       // CFG.MNN afterwards
    const char* backup;       // CFG.BAK afterwards ("" none)
};

// Renames in a run: REN CFG.MNN CFG.BAK (0), the move into place (1); after a failed move, the
// REN that gives the previous file its name back (2).
const SaveCase save_cases[] = {
    {"success", {}, {true}, "NEW", "PREVIOUS"},
    {"write fails", {{FileOperation::write, 0}}, {false}, "PREVIOUS", "OLDER"},
    {"delete fails", {{FileOperation::remove, 0}}, {false}, "PREVIOUS", "OLDER"},
    {"rename fails", {{FileOperation::rename, 0}}, {false}, "PREVIOUS", ""},
    {"move into place fails", {{FileOperation::rename, 1}}, {false}, "PREVIOUS", ""},
    {"two failed moves in a row",
     {{FileOperation::rename, 1}, {FileOperation::rename, 4}},
     {false, false},
     "PREVIOUS",
     ""},
    {"rename then write fail",
     {{FileOperation::rename, 0}, {FileOperation::write, 1}},
     {false, false},
     "PREVIOUS",
     ""},
    // The retry after a failed rename makes the previous design the backup, as a save should.
    {"rename fails, the retry saves",
     {{FileOperation::rename, 0}},
     {false, true},
     "NEW",
     "PREVIOUS"},
    {"write fails, the retry saves", {{FileOperation::write, 0}}, {false, true}, "NEW", "PREVIOUS"},
};

TEST(SaveOrder, ThePreviousDesignIsOnDiskWhateverFails) {
    for (const SaveCase& c : save_cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        b.dir.write("CFG.MNN", design_titled("PREVIOUS"));
        b.dir.write("CFG.BAK", design_titled("OLDER"));
        // Leftovers of saves that died: removed by the next save, unless a live process owns one.
        b.dir.write(".CFG.MNN.tmp4194305.0badf00d", "dead process");
        b.dir.write(".CFG.MNN.tmp1a2b3c4d", "older naming");
        b.dir.write(".CFG.MNN.tmp1.0000beef", "live process");
        b.pc->on_command(
            [](pc::ScriptedPC& p, std::string_view line) { return p.run_real_interpreter(line); });
        for (const Fault& f : c.faults) b.pc->fail_file_operation(f.operation, f.skip);

        b.past_first_screen();
        b.go_to(1, 1).press(key::enter).press(key::ctrl('y')).type("NEW\r");
        b.pc->press(key::pgdn, 3).press(key::down).press(key::enter);  // Save without Leaving
        for (std::size_t i = 0; i < c.saves.size(); ++i) {
            if (i > 0) b.pc->press(key::down).press(key::enter);  // the bar is on Save and Exit
            b.pc->snapshot("save " + std::to_string(i));
            if (!c.saves[i]) b.pc->type(" ");  // the failure's key
        }
        b.pc->snapshot("after");
        EXPECT_EQ(b.run(), std::nullopt);

        for (std::size_t i = 0; i < c.saves.size(); ++i) {
            const auto& s = b.pc->snapshot_named("save " + std::to_string(i)).cells;
            EXPECT_EQ(pc::text_at(s, 28, 15, 20) == "Cannot write CFG.MNN", !c.saves[i])
                << "save " << i;
        }
        EXPECT_EQ(title_in(b.dir, "CFG.MNN"), c.design);
        EXPECT_EQ(title_in(b.dir, "CFG.BAK"), c.backup);
        EXPECT_EQ(dot_files(b.dir.path()), std::vector<std::string>{".CFG.MNN.tmp1.0000beef"});
        // The design stays in the builder, and the navigator with it.
        EXPECT_EQ(text_of(b.kit->doc.title).substr(0, 3), "NEW");
        EXPECT_EQ(pc::text_at(b.pc->snapshot_named("after").cells, 28, 8, 13), "Save and Exit");
    }
}

TEST(SaveOrder, ABackupThatCannotBeMadeKeepsThePreviousFile) {
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "CFG.BAK a directory" : "CFG.BAK read-only");
        Builder b;
        b.dir.write("CFG.MNN", design_titled("PREVIOUS"));
        if (directory) {
            std::filesystem::create_directory(b.dir.path() / "CFG.BAK");
        } else {
            b.dir.write("CFG.BAK", design_titled("OLDER"));
            ::chmod((b.dir.path() / "CFG.BAK").c_str(), 0444);
        }
        b.pc->on_command(
            [](pc::ScriptedPC& p, std::string_view line) { return p.run_real_interpreter(line); });
        b.enter_entry(4, 0).snapshot("failed").type(" ");  // Save and Exit
        EXPECT_EQ(b.run(), std::nullopt);                  // still in the navigator

        EXPECT_EQ(pc::text_at(b.pc->snapshot_named("failed").cells, 28, 15, 20),
                  "Cannot write CFG.MNN");
        EXPECT_EQ(b.pc->commands(), std::vector<std::string>{"DEL CFG.BAK"});
        EXPECT_EQ(title_in(b.dir, "CFG.MNN"), "PREVIOUS");
        if (!directory) {
            EXPECT_EQ(title_in(b.dir, "CFG.BAK"), "OLDER");
        }
        EXPECT_TRUE(dot_files(b.dir.path()).empty());
    }
}

}  // namespace
}  // namespace zinekit::test

namespace zinekit::test {
namespace {

// Ended from outside, the builder leaves changes not yet saved in CFG.SAV and nothing else.
TEST(UnsavedWork, AHangUpLeavesTheChangesNotSavedInCfgSav) {
    struct Case {
        const char* name;
        std::function<void(Builder&)> script;
        const char* kept;  // title in CFG.SAV; "" none
    };
    const auto retitle = [](Builder& b) {
        b.go_to(1, 1).press(key::enter).press(key::ctrl('y')).type("NEW\r");
    };
    const Case cases[] = {
        {"changed", retitle, "NEW"},
        {"unchanged", [](Builder&) {}, ""},
        {"changed and saved",
         [&](Builder& b) {
             retitle(b);
             b.pc->press(key::pgdn, 3).press(key::down).press(key::enter);
         },
         ""},
        {"reloaded", [](Builder& b) { b.go_to(3, 0).press(key::enter); }, ""},
        {"changed after a reload",
         [&](Builder& b) {
             b.go_to(3, 0).press(key::enter).press(key::pgup, 2);
             b.pc->press(key::down).press(key::enter).press(key::ctrl('y')).type("NEW\r");
         },
         "NEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b;
        b.dir.write("CFG.MNN", design_titled("PREVIOUS"));
        b.pc->on_command(
            [](pc::ScriptedPC& p, std::string_view line) { return p.run_real_interpreter(line); });
        b.past_first_screen();
        c.script(b);
        b.pc->hang_up();
        EXPECT_EQ(b.run(), 129);
        EXPECT_EQ(title_in(b.dir, "CFG.SAV"), c.kept);
        EXPECT_EQ(b.pc->last_words(),
                  *c.kept ? "The changes not saved were written to CFG.SAV." : "");
        EXPECT_NE(title_in(b.dir, "CFG.MNN"), "");
        EXPECT_TRUE(dot_files(b.dir.path()).empty());
    }
}

}  // namespace
}  // namespace zinekit::test
