// Files far larger than their layouts, as a damaged disk or a careless copy may leave them (here
// 100 GiB, sparse): the reader takes only what the layouts hold and starts as with small files.
#include <filesystem>

#include "zinevue_test_support.h"

namespace zinevue_test {
namespace {

constexpr std::uintmax_t hundred_gigabytes = std::uintmax_t{100} << 30;

TEST(HugeFiles, ADocumentAndABackgroundOfAHundredGigabytesOpenAsUsual) {
    Magazine m;
    m.dir.write("BACKG.MEU", std::string(menucore::background_file_bytes, 'B'));
    std::filesystem::resize_file(m.dir.path() / "CFG.MEU", hundred_gigabytes);
    std::filesystem::resize_file(m.dir.path() / "BACKG.MEU", hundred_gigabytes);
    m.pc().snapshot("intro");
    EXPECT_EQ(m.run(), std::nullopt);
    const auto& s = m.pc().snapshot_named("intro").cells;
    EXPECT_EQ(pc::text_at(s, 28, 8, 9), "This is t");  // the document's intro text
    EXPECT_EQ(s[0], pc::make_cell('B', 'B'));          // the background's first cell
    EXPECT_EQ(pc::text_at(s, 4, 8, 4), "News");        // the last fields were read too
}

// The bound is the most a document can take on disk: every data byte a stored CR LF pair.
TEST(HugeFiles, ADocumentOfManyLineEndsIsStillReadWhole) {
    MenuDocument doc = sample_document();
    for (auto& topic : doc.topics)
        for (auto& command : topic.commands) command.fill(0x0A);
    for (auto& line : doc.intro_text) line.fill(0x0A);
    Magazine m(doc);
    m.pc().snapshot("intro");
    EXPECT_EQ(m.run(), std::nullopt);
    ASSERT_GT(std::filesystem::file_size(m.dir.path() / "CFG.MEU"), 8800u);
    EXPECT_EQ(pc::text_at(m.pc().snapshot_named("intro").cells, 4, 8, 4), "News");
}

}  // namespace
}  // namespace zinevue_test
