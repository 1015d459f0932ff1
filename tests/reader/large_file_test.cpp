// Large articles: a file far larger than memory opens at once and the reader stays responsive;
// a long one is counted to its end and every row of it is found again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "reader_fixture.h"

namespace {

using reader_test::Reader;

TEST(ReaderLargeFiles, A100GiBSparseFileOpensAtOnceAndEscStopsTheCount) {
    Reader r;
    const auto path = r.dir.path() / "HUGE.TXT";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string head = "first line\nsecond line\n";
        ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
        const off_t size = off_t{100} << 30;
        ASSERT_EQ(::pwrite(fd, "\nlast line\n", 11, size - 11), 11);
        ::close(fd);
    }
    r.pc.snapshot("first screen").press(pc::key::pgdn).snapshot("second page");
    r.pc.press(pc::key::end).idle(0.2).snapshot("counting").press(pc::key::esc).snapshot("stopped");
    r.pc.type("q");
    EXPECT_EQ(r.open_and_run("HUGE.TXT"), 0);

    EXPECT_EQ(r.row("first screen", 0), "first line");
    EXPECT_EQ(r.row("first screen", 1), "second line");
    EXPECT_EQ(r.row("first screen", 2), "");  // zero bytes show blank
    const std::string status = r.status("first screen");
    EXPECT_NE(status.find("line 1 of 3+  0%"), std::string::npos) << status;
    // The second page is in the long run of zero bytes, line 3.
    EXPECT_NE(r.status("second page").find("line 3 of 3+  0%"), std::string::npos);
    EXPECT_EQ(r.status("counting").substr(0, 27), " Counting lines (Esc stops)");
    EXPECT_NE(r.status("stopped").find("line 3 of 3+"), std::string::npos) << r.status("stopped");
    EXPECT_EQ(r.status("stopped").substr(0, 9), " HUGE.TXT");
}

TEST(ReaderLargeFiles, EveryRowOfALongArticleIsFoundAgain) {
    // More rows than the index keeps a start for at its first spacing, so it thins them out.
    constexpr int lines = 2'200'000;
    Reader r;
    r.dir.write("LONG.TXT", reader_test::numbered_lines(lines, ""));
    r.pc.press(pc::key::end).idle(2).snapshot("end");
    r.pc.press(pc::key::up).snapshot("up from the end");
    r.pc.type("/1234567\r").idle(2).snapshot("found");
    r.pc.press(pc::key::up).snapshot("up from the match");
    r.pc.press(pc::key::pgup).snapshot("a page up");
    r.pc.press(pc::key::home).snapshot("home").type("q");
    EXPECT_EQ(r.open_and_run("LONG.TXT"), 0);

    EXPECT_EQ(r.row("end", 23), "2200000");
    EXPECT_NE(r.status("end").find("line 2199977 of 2200000  100%"), std::string::npos)
        << r.status("end");
    EXPECT_EQ(r.row("up from the end", 0), "2199976");
    EXPECT_EQ(r.row("found", 0), "1234567");
    EXPECT_NE(r.status("found").find("Search wrapped"), std::string::npos) << r.status("found");
    EXPECT_EQ(r.row("up from the match", 0), "1234566");
    EXPECT_EQ(r.row("up from the match", 23), "1234589");
    EXPECT_EQ(r.row("a page up", 0), "1234542");
    EXPECT_EQ(r.row("home", 0), "1");
}

}  // namespace
