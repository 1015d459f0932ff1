// The document file and the background file, byte for byte, through the scripted PC's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace menucore::test {
namespace {

using Bytes = std::vector<Byte>;

// The field data of a file, read back independently of the library: 0x0D 0x0A is one 0x0A.
Bytes field_data(const Bytes& file) {
    // One pass drops each 0x0D that stands directly before a 0x0A and keeps every other byte, so
    // 41 0D 0A 0D gives 41 0A 0D. A pair formed by the dropping is not folded again: 0D 0D 0A
    // gives 0D 0A, which is how a word holding those two bytes survives.
    Bytes data;
    // The test of i + 1 against the size comes before the look ahead, so a 0x0D as the very last
    // byte is kept and nothing past the end is read.
    for (std::size_t i = 0; i < file.size(); ++i)
        if (!(file[i] == 0x0D && i + 1 < file.size() && file[i + 1] == 0x0A))
            data.push_back(file[i]);
    return data;
}

// Words lie low byte first: the bytes 0D 0A read as 0x0A0D. at() throws when the offset runs past
// the data, so a file that is too short fails the test instead of reading stray memory.
Word word_at(const Bytes& data, std::size_t offset) {
    return static_cast<Word>(data.at(offset) | (data.at(offset + 1) << 8));
}

// Unlike word_at this has no bounds check; the range from offset to offset + size must lie inside
// data, so callers check the total size first. Zero bytes are kept in the string, which lets it
// compare unfilled fields.
std::string text_at(const Bytes& data, std::size_t offset, std::size_t size) {
    return std::string(data.begin() + static_cast<long>(offset),
                       data.begin() + static_cast<long>(offset + size));
}

// The inverse of word_at, used to plant out-of-range values in field data. It overwrites two bytes
// in place, so the offsets of all later fields stay as they were.
void put_word(Bytes& data, std::size_t offset, Word w) {
    data.at(offset) = static_cast<Byte>(w & 0xFF);
    data.at(offset + 1) = static_cast<Byte>(w >> 8);
}

// Every field of two documents, one by one, so a field the writer or a reader forgets shows.
void expect_same_document(const MenuDocument& a, const MenuDocument& b) {
    // EXPECT rather than ASSERT, so one run lists every field that differs. A field added to
    // MenuDocument has to be added here too, or the round trip will not notice its loss.
    EXPECT_EQ(a.hues.outer_hue, b.hues.outer_hue);
    EXPECT_EQ(a.hues.frame_hue, b.hues.frame_hue);
    EXPECT_EQ(a.hues.text_hue, b.hues.text_hue);
    EXPECT_EQ(a.hues.instruct_hue, b.hues.instruct_hue);
    EXPECT_EQ(a.hues.highlight_hue, b.hues.highlight_hue);
    EXPECT_EQ(a.hues.highlight_frame_hue, b.hues.highlight_frame_hue);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.title_length, b.title_length);
    EXPECT_EQ(a.title_font, b.title_font);
    EXPECT_EQ(a.frame_style, b.frame_style);
    EXPECT_EQ(a.shading, b.shading);
    EXPECT_EQ(a.edition_line, b.edition_line);
    EXPECT_EQ(a.intro_text, b.intro_text);
    EXPECT_EQ(a.lower_intro_text, b.lower_intro_text);
    EXPECT_EQ(a.blink_area.blink_left, b.blink_area.blink_left);
    EXPECT_EQ(a.blink_area.blink_right, b.blink_area.blink_right);
    EXPECT_EQ(a.blink_area.blink_top, b.blink_area.blink_top);
    EXPECT_EQ(a.blink_area.blink_bottom, b.blink_area.blink_bottom);
    for (std::size_t k = 0; k < a.topics.size(); ++k) {
        SCOPED_TRACE("topic " + std::to_string(k));
        EXPECT_EQ(a.topics[k].title, b.topics[k].title);
        EXPECT_EQ(a.topics[k].selections, b.topics[k].selections);
        EXPECT_EQ(a.topics[k].commands, b.topics[k].commands);
        EXPECT_EQ(a.topics[k].line_count, b.topics[k].line_count);
    }
    EXPECT_EQ(a.topic_count, b.topic_count);
    EXPECT_EQ(a.box_column_count, b.box_column_count);
    EXPECT_EQ(a.popup_command, b.popup_command);
    EXPECT_EQ(a.popup_enabled, b.popup_enabled);
    EXPECT_EQ(a.screensaver_command, b.screensaver_command);
    EXPECT_EQ(a.screensaver_enabled, b.screensaver_enabled);
    EXPECT_EQ(a.custom_background, b.custom_background);
}

// A document with a distinct value in every field.
MenuDocument busy_document() {
    // Starting from the default keeps any field not set below at its default value. The values
    // differ from the defaults where possible, so that a test can tell a field read from a file
    // from one left alone.
    MenuDocument doc = default_document();
    // None of these hues is 0x0A, unlike the default instruct hue. The "every field" round trip
    // counts on that when it expects no byte added by the line-end expansion.
    doc.hues = HueSet{0x1F, 0x3B, 0x4E, 0x5D, 0x6C, 0x7A};
    set_field(doc.title, "Disk Digest Weekly");
    // Must match the text above: "Disk Digest Weekly" has 18 characters, and a load cuts the title
    // at this length.
    doc.title_length = 18;
    load_builtin_title_font(doc, 1);
    doc.frame_style = 2;
    doc.shading = 1;
    set_field(doc.edition_line, "March 1996 Edition");
    for (int i = 0; i < intro_lines; ++i)
        set_field(doc.intro_text[static_cast<std::size_t>(i)], "intro line " + std::to_string(i));
    for (int i = 0; i < lower_intro_lines; ++i)
        set_field(doc.lower_intro_text[static_cast<std::size_t>(i)], "lower " + std::to_string(i));
    doc.blink_area = BlinkArea{30, 40, 16, 19};
    for (int k = 0; k < topic_slots; ++k) {
        auto& topic = doc.topics[static_cast<std::size_t>(k)];
        set_field(topic.title, "Topic number " + std::to_string(k));
        for (int i = 0; i < lines_per_topic; ++i) {
            set_field(topic.selections[static_cast<std::size_t>(i)],
                      "Article " + std::to_string(k) + "." + std::to_string(i));
            set_field(topic.commands[static_cast<std::size_t>(i)],
                      "VIEW ART" + std::to_string(k) + std::to_string(i) + ".TXT");
        }
        // Gives 3 to 7 for the five topics, each different and all within the ten lines a topic
        // holds, so a reader has no cause to bring them into range.
        topic.line_count = static_cast<Word>(k + 3);
    }
    // One less than the five topic slots, so it can be told apart both from the default of 0 and
    // from the upper limit of 5.
    doc.topic_count = 4;
    doc.box_column_count = 5;
    set_field(doc.popup_command, "POPUP.EXE");
    doc.popup_enabled = 1;
    set_field(doc.screensaver_command, "STARS.COM");
    doc.screensaver_enabled = 1;
    return doc;
}

// ---- The layout ---------------------------------------------------------------------------------

TEST(DocumentFile, SavedDefaultDocumentHasTheLayout) {
    ScreenRig rig;
    // The save goes through the screen and the scripted PC's directory, so this checks the bytes
    // that reach the file and not just what the encoder returns.
    ASSERT_TRUE(save_document(rig.screen, rig.doc));
    const Bytes file = *rig.dir.read("CFG.MNN");
    const Bytes data = field_data(file);
    // ASSERT, because the text_at calls below do not check their range and every offset assumes
    // the full length.
    ASSERT_EQ(data.size(), 6030u);
    // Each 0x0A in the field data costs one more byte in the file. The default document has one,
    // the low byte of the instruct hue, so its file is 6031 bytes long.
    EXPECT_EQ(file.size(),
              6030u + static_cast<std::size_t>(std::count(data.begin(), data.end(), 0x0A)));

    EXPECT_EQ(text_at(data, 0, 32), std::string(32, ' '));
    EXPECT_EQ(word_at(data, 32), 0x21);                       // highlight_hue
    EXPECT_EQ(text_at(data, 34, 49), std::string(49, '\0'));  // popup_command keeps its zeros
    // Title font, shifted: glyph 0 of the line font begins DA C1 BF.
    EXPECT_EQ(data[83], static_cast<Byte>(0xDA - glyph_shift));
    EXPECT_EQ(data[84], static_cast<Byte>(0xC1 - glyph_shift));
    // The font takes 288 bytes from offset 83, so 287 is its last byte and the hue words follow at
    // 371. Checking both ends catches a font written short or out of place.
    EXPECT_EQ(data[83 + 287], static_cast<Byte>(builtin_title_font(0)[287] - glyph_shift));
    EXPECT_EQ(word_at(data, 371), 0x2F);  // outer
    EXPECT_EQ(word_at(data, 373), 0x70);  // text
    EXPECT_EQ(word_at(data, 375), 0x78);  // frame
    EXPECT_EQ(word_at(data, 377), 0x0A);  // instruct
    EXPECT_EQ(word_at(data, 379), 0x2F);  // highlight frame
    EXPECT_EQ(word_at(data, 381), 5);     // frame_style
    EXPECT_EQ(text_at(data, 383, 20), "   Menu  Builder    ");
    EXPECT_EQ(text_at(data, 403, 22), "  Feb 12 1995  Edition");
    EXPECT_EQ(text_at(data, 435, 49), "This is the Introductory Screen. The reader sees ");
    EXPECT_EQ(text_at(data, 435 + 6 * 49, 49), "available in the menu proper. Press any key...   ");
    EXPECT_EQ(text_at(data, 974, 18), "First Topic       ");
    // Topic titles take 18 bytes each in the file: the fifth starts at 974 + 72 = 1046 and ends at
    // 1064, where the selection lines begin.
    EXPECT_EQ(text_at(data, 974 + 4 * 18, 18), "Fifth Topic       ");
    for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(word_at(data, 5964 + 2 * k), 0);
    EXPECT_EQ(word_at(data, 5974), 0);   // topic_count
    EXPECT_EQ(word_at(data, 5976), 18);  // title_length
    EXPECT_EQ(word_at(data, 5978), 5);   // box_column_count
    EXPECT_EQ(word_at(data, 5980), 39);
    EXPECT_EQ(word_at(data, 5982), 44);
    EXPECT_EQ(word_at(data, 5984), 17);
    EXPECT_EQ(word_at(data, 5986), 18);
    EXPECT_EQ(word_at(data, 5988), 0);  // popup_enabled
    EXPECT_EQ(word_at(data, 5990), 0);  // shading
    EXPECT_EQ(text_at(data, 5992, 32), std::string(32, '\0'));
    EXPECT_EQ(word_at(data, 6024), 0);
    EXPECT_EQ(word_at(data, 6026), 0xFFFF);  // end marker
    EXPECT_EQ(word_at(data, 6028), 0);       // custom_background

    // No zero byte in the text fields: title and edition line, both intro texts, topic titles,
    // selection and command lines.
    const auto zero_free = [&](std::size_t from, std::size_t to) {
        // The range is half open, so the calls below can share their borders: 435 ends the first
        // and starts the second without being checked twice.
        return std::none_of(data.begin() + static_cast<long>(from),
                            data.begin() + static_cast<long>(to), [](Byte b) { return b == 0; });
    };
    EXPECT_TRUE(zero_free(383, 435));
    EXPECT_TRUE(zero_free(435, 974));
    EXPECT_TRUE(zero_free(974, 5964));
    // The notice of the lower introductory text fills its four lines.
    for (const auto& line : default_document().lower_intro_text)
        EXPECT_EQ(std::count(line.begin(), line.end(), Byte{0}), 0);
}

// Saving changes the document it is given: the unused ends of text fields become blanks, while the
// popup command keeps its zeros. The font is shifted only in the file, so the copy taken before
// the save must still match afterwards.
TEST(DocumentFile, SaveBlankFillsTheDocumentInMemoryButNotItsFont) {
    ScreenRig rig;
    const TitleFont font = rig.doc.title_font;
    ASSERT_TRUE(save_document(rig.screen, rig.doc));
    EXPECT_EQ(field_text(rig.doc.title), "   Menu  Builder    ");
    EXPECT_EQ(rig.doc.intro_text[0][48], ' ');
    EXPECT_EQ(rig.doc.topics[4].commands[9][0], ' ');
    EXPECT_EQ(rig.doc.popup_command[0], 0);
    EXPECT_EQ(rig.doc.title_font, font);
}

// Both messages are 27 characters padded with blanks to 40, covering columns 5 to 44. Painting the
// screen first makes the clearing visible: a cell that was never cleared would still show the '#'.
TEST(DocumentFile, SaveShowsItsProgressLines) {
    ScreenRig rig;
    rig.paint_all();
    ASSERT_TRUE(save_document(rig.screen, rig.doc));
    EXPECT_EQ(rig.pc.text(5, 4, 40), "Renaming Old Config File..." + std::string(13, ' '));
    EXPECT_EQ(rig.pc.text(5, 5, 40), "Saving New Configuration..." + std::string(13, ' '));
    EXPECT_EQ(rig.pc.attr(5, 4), 0x0A);
    EXPECT_EQ(rig.pc.attr(44, 5), 0x0A);
    EXPECT_EQ(rig.cell(45, 4), pc::make_cell(0, 0x07));  // the rest of the screen was cleared
    EXPECT_EQ(rig.cell(0, 0), pc::make_cell(0, 0x07));
}

// Line ends, 0x0D and 0x1A bytes, title lengths: what a save writes, a reload gives back.
struct RoundTripCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one edits a fresh default document.
    void (*change)(MenuDocument&);
    // Equals the number of 0x0A bytes in the field data. Most cases have 1 from the default
    // instruct hue.
    std::size_t extra_bytes;  // 0x0D bytes the line-end expansion adds
};

const RoundTripCase round_trip_cases[] = {
    {"default", [](MenuDocument&) {}, 1},
    {"instruct 0x0A and ten lines",
     [](MenuDocument& d) {
         // A line count of 10 is stored as 0x0A, so together with the instruct hue two bytes are
         // expanded.
         d.topics[0].line_count = 10;
         d.topic_count = 1;
     },
     2},
    {"hue 0x0D", [](MenuDocument& d) { d.hues.outer_hue = 0x0D; }, 1},
    {"hue 0x1A", [](MenuDocument& d) { d.hues.text_hue = 0x1A; }, 1},
    {"0x0D 0x0A in a word", [](MenuDocument& d) { d.blink_area.blink_left = 0x0A0D; }, 2},
    {"0x0D ending a line", [](MenuDocument& d) { d.topics[2].commands[9][48] = 0x0D; }, 1},
    {"13-character title",
     [](MenuDocument& d) {
         // Thirteen is 0x0D, so the length word itself holds a carriage return byte. The byte
         // after it is 0, so it is no line end and must come back unchanged.
         set_field(d.title, "Thirteen Char");
         d.title_length = 13;
     },
     1},
    {"19-character title",
     [](MenuDocument& d) {
         // The longest title that fits: 19 characters leave one byte of the 20-byte field for the
         // closing zero.
         set_field(d.title, "Nineteen Characters");
         d.title_length = 19;
     },
     1},
    {"every field", [](MenuDocument& d) { d = busy_document(); }, 0},
};

TEST(DocumentFile, ReloadGivesBackWhatWasSaved) {
    for (const auto& c : round_trip_cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case gives it its own directory and document, so no backup command or
        // leftover file from the case before can play a part.
        ScreenRig rig;
        c.change(rig.doc);
        ASSERT_TRUE(save_document(rig.screen, rig.doc));
        const Bytes file = *rig.dir.read("CFG.MNN");
        EXPECT_EQ(file.size(), 6030u + c.extra_bytes);

        MenuDocument saved = rig.doc;  // blank-filled by the save
        // The save leaves blanks after the title, but a load puts a zero at title_length. The
        // expected copy needs the same cut or the titles would differ.
        saved.title[saved.title_length] = 0;
        // Emptying the document first means that a field the loader skips shows up as a difference
        // instead of passing with its old value.
        rig.doc = MenuDocument{};
        load_document(rig.screen, rig.doc);
        expect_same_document(rig.doc, saved);
    }
}

// At the greatest length the closing zero lands on the last byte of the title field. The first
// topic's title is checked as well, to show that the text after the title is still read from its
// proper place.
TEST(DocumentFile, NineteenCharacterTitleEndsAtItsLastCharacter) {
    ScreenRig rig;
    set_field(rig.doc.title, "Nineteen Characters");
    rig.doc.title_length = 19;
    ASSERT_TRUE(save_document(rig.screen, rig.doc));
    load_document(rig.screen, rig.doc);
    EXPECT_EQ(rig.doc.title_length, 19);
    EXPECT_EQ(field_text(rig.doc.title), "Nineteen Characters");
    EXPECT_EQ(field_text(rig.doc.topics[0].title), "First Topic       ");
}

// ---- Reading outside input ----------------------------------------------------------------------

Bytes default_field_data() {
    // The result has its line ends already folded. Tests pass it straight to decode_document,
    // which works because a 0x0A without a 0x0D before it is kept as it is.
    MenuDocument doc = default_document();
    return field_data(encode_document(doc));
}

TEST(DocumentFile, ReadersBringEveryValueInsideItsRange) {
    Bytes data = default_field_data();
    // 25 exceeds the 20-byte title field. The reader must lower it to 19 before it uses the length
    // as an index to end the title.
    put_word(data, 5976, 25);      // title_length
    put_word(data, 5974, 0xFFFF);  // topic_count
    for (std::size_t k = 0; k < 5; ++k)
        put_word(data, 5964 + 2 * k, static_cast<Word>(11 + k * 9000));
    // Here and in 0xFFFF above the top bit is set, so a comparison on signed 16-bit values would
    // take them for negative and let them slip under an upper limit. The line counts reach that
    // range too, at 11 + 36000 for the last topic.
    put_word(data, 381, 0x8000);  // frame_style
    put_word(data, 5990, 7);      // shading
    for (Reader reader : {Reader::builder, Reader::runtime}) {
        SCOPED_TRACE(reader == Reader::builder ? "builder" : "runtime");
        MenuDocument doc = default_document();
        decode_document(data, doc, reader);
        EXPECT_EQ(doc.title_length, 19);
        EXPECT_EQ(doc.title[19], 0);
        EXPECT_EQ(doc.topic_count, 5);
        for (const auto& topic : doc.topics) EXPECT_EQ(topic.line_count, 10);
        EXPECT_EQ(doc.frame_style, 5);
        EXPECT_EQ(doc.shading, 0);
    }
}

TEST(DocumentFile, TitleIsCutAtItsLength) {
    Bytes data = default_field_data();
    // Fills all 20 title bytes, so only the length word can end the text. With a length of 7 the
    // other 13 characters must not show.
    std::fill(data.begin() + 383, data.begin() + 403, Byte{'X'});
    put_word(data, 5976, 7);
    MenuDocument doc = default_document();
    decode_document(data, doc, Reader::runtime);
    EXPECT_EQ(field_text(doc.title), "XXXXXXX");
}

TEST(DocumentFile, ShortFileKeepsTheFieldsPastItsEnd) {
    // Differs from default_document in the fields checked below, so each check can tell whether
    // the value came from the file or was left in place.
    MenuDocument written = busy_document();
    const Bytes data = field_data(encode_document(written));
    // 3000 bytes end inside topic 4's selection lines (1064 + 39 * 49 = 2975 is line 9 of topic
    // 4; the line from 2975 to 3024 lies partly past the end).
    const Bytes short_file(data.begin(), data.begin() + 3000);
    for (Reader reader : {Reader::builder, Reader::runtime}) {
        MenuDocument doc = default_document();
        decode_document(short_file, doc, reader);
        // This hue sits at offset 379, well inside the 3000 bytes, and so comes from the file.
        EXPECT_EQ(doc.hues.highlight_frame_hue, 0x7A);
        EXPECT_EQ(field_text(doc.topics[4].title), field_text(written.topics[4].title));
        EXPECT_EQ(doc.topics[3].selections[8], written.topics[3].selections[8]);
        // A field is taken whole or not at all: 25 of this line's 49 bytes are present, yet it
        // keeps its default text with no mix of the two.
        EXPECT_EQ(doc.topics[3].selections[9], default_document().topics[3].selections[9]);
        EXPECT_EQ(doc.topics[0].commands[0], default_document().topics[0].commands[0]);
        EXPECT_EQ(doc.topic_count, 0);
        EXPECT_EQ(doc.blink_area.blink_left, 39);
        EXPECT_EQ(doc.box_column_count, 5);
    }
    // A file that ends inside the font leaves the font as it was.
    MenuDocument doc = default_document();
    // 200 bytes hold 117 of the font's 288. The written document uses built-in font 1, so even a
    // partly copied font would differ from font 0. The highlight hue at offset 32 comes before the
    // cut and is still read.
    decode_document(std::span(data).first(200), doc, Reader::builder);
    EXPECT_EQ(doc.title_font, builtin_title_font(0));
    EXPECT_EQ(doc.hues.highlight_hue, 0x6C);
}

TEST(DocumentFile, LineEndDecodingTakesOnlyCarriageReturnLineFeed) {
    Bytes data = default_field_data();
    data[383] = 0x0D;  // title: a lone 0x0D, then 0x1A, then 0x0D 0x0A read as one 0x0A
    data[384] = 0x1A;
    // From here on these are file bytes: the inserted pair makes the file one byte longer than the
    // fields it decodes to.
    Bytes file = data;
    // Positions 385 and 386 now hold the pair and the old third blank has moved to 387. Erasing
    // that blank leaves the 'M' right after the pair, so the title decodes to 0D 1A 0A 'M'.
    file.insert(file.begin() + 385, {0x0D, 0x0A});
    file.erase(file.begin() + 387);  // keep the layout: the pair stands for title byte 2
    file.push_back(0x0D);            // and a trailing 0x0D after the last word
    MenuDocument doc = default_document();
    decode_document(file, doc, Reader::builder);
    EXPECT_EQ(doc.title[0], 0x0D);
    EXPECT_EQ(doc.title[1], 0x1A);
    EXPECT_EQ(doc.title[2], 0x0A);
    EXPECT_EQ(doc.title[3], 'M');
    // The length word lies thousands of bytes behind the title, so reading 18 shows that nothing
    // after the pair has shifted and that 0x1A did not end the file.
    EXPECT_EQ(doc.title_length, 18);
}

TEST(DocumentFile, BuilderTakesTheTrailingWordOnlyAsZeroOrOne) {
    // The word at offset 6026 becomes custom_background only if it is 1; the 0xFFFF that a save
    // puts there reads as 0. With 6029 bytes both of its bytes are still present, with 6028 it is
    // gone.
    struct Case {
        Word word;
        std::size_t size;
        Word expected;
    } cases[] = {
        {1, 6030, 1}, {0, 6030, 0}, {0xFFFF, 6030, 0}, {2, 6030, 0}, {1, 6029, 1}, {1, 6028, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("word " + std::to_string(c.word) + ", " + std::to_string(c.size) + " bytes");
        Bytes data = default_field_data();
        put_word(data, 6026, c.word);
        data.resize(c.size);
        MenuDocument doc = default_document();
        // Starts at 1 so that the cases expecting 0 prove the reader clears the value, even when
        // the file ends before the word.
        doc.custom_background = 1;
        decode_document(data, doc, Reader::builder);
        EXPECT_EQ(doc.custom_background, c.expected);
    }
}

TEST(DocumentFile, RuntimeReaderStopsBeforeTheTrailingWordsAndCutsThePopupCommand) {
    Bytes data = default_field_data();
    // Both trailing words are set to 1, so a runtime reader that took either of them would not
    // leave custom_background at 0.
    put_word(data, 6026, 1);
    put_word(data, 6028, 1);
    // All 49 bytes are filled with no zero among them. The reader has to give up the last one for
    // its closing zero, which leaves 48 characters.
    std::fill(data.begin() + 34, data.begin() + 83, Byte{'P'});
    std::fill(data.begin() + 974, data.begin() + 992, Byte{'T'});
    MenuDocument doc = default_document();
    decode_document(data, doc, Reader::runtime);
    EXPECT_EQ(doc.custom_background, 0);
    EXPECT_EQ(field_text(doc.popup_command), std::string(48, 'P'));
    EXPECT_EQ(field_text(doc.topics[0].title), std::string(18, 'T'));
    EXPECT_EQ(field_text(doc.topics[1].title), "Second Topic      ");
}

TEST(DocumentFile, MonochromeLoadForcesTheHues) {
    for (Flavor flavor : {Flavor::builder, Flavor::runtime}) {
        SCOPED_TRACE(flavor == Flavor::builder ? "builder reload" : "runtime load");
        ScreenRig rig(flavor, pc::ScriptedOptions{.monochrome = true});
        // Must come before the load: the screen has to know that the display is monochrome for the
        // loader to replace the hues.
        rig.screen.detect_display();
        MenuDocument written = busy_document();
        // The two flavors read different files, CFG.MNN for the builder and CFG.MEU for the
        // runtime, and through different functions. Only the runtime loader reports success, so
        // the builder's load is judged by the title at the end.
        if (flavor == Flavor::builder) {
            rig.dir.write("CFG.MNN", encode_document(written));
            load_document(rig.screen, rig.doc);
        } else {
            rig.dir.write("CFG.MEU", encode_document(written));
            ASSERT_TRUE(load_runtime_document(rig.screen, rig.doc));
        }
        EXPECT_EQ(rig.doc.hues.outer_hue, 0x70);
        EXPECT_EQ(rig.doc.hues.frame_hue, 0x74);
        EXPECT_EQ(rig.doc.hues.text_hue, 0x40);
        EXPECT_EQ(rig.doc.hues.instruct_hue, 0x07);
        EXPECT_EQ(rig.doc.hues.highlight_hue, 0x70);
        EXPECT_EQ(rig.doc.hues.highlight_frame_hue, 0x7A);  // never forced
        EXPECT_EQ(field_text(rig.doc.title), "Disk Digest Weekly");
    }
}

TEST(DocumentFile, RuntimeLoaderNeedsItsFile) {
    ScreenRig rig(Flavor::runtime);
    rig.dir.write("CFG.MNN", encode_document(rig.doc));
    // The builder's file alone does not count for the runtime loader, even though its content is
    // the same.
    EXPECT_FALSE(load_runtime_document(rig.screen, rig.doc));
    rig.dir.write("cfg.meu", encode_document(rig.doc));  // any case
    EXPECT_TRUE(load_runtime_document(rig.screen, rig.doc));
}

// ---- Reload and save through the screen ---------------------------------------------------------

TEST(DocumentFile, ReloadWithoutAFileSaysSoAndWaitsForOneKey) {
    ScreenRig rig;
    rig.doc.hues.highlight_hue = 0x4E;
    rig.doc.hues.frame_hue = 0x11;
    // An extended key followed by a plain one. If the wait took only the first half of F1, the
    // final read would return the other half instead of 'x'.
    rig.pc.press(pc::key::f1).type("x");
    load_document(rig.screen, rig.doc);
    EXPECT_EQ(rig.pc.text(28, 15, 21), "Cannot find CFG.MNN  ");
    // The message uses the highlight hue of the document in memory, since no file was there to
    // supply one. Columns 28 and 48 are the two ends of its 21 cells.
    EXPECT_EQ(rig.pc.attr(28, 15), 0x4E);
    EXPECT_EQ(rig.pc.attr(48, 15), 0x4E);
    EXPECT_EQ(rig.doc.hues.frame_hue, 0x11);
    // The whole extended key was taken, the next key is still waiting.
    EXPECT_EQ(rig.pc.read_key(), 'x');
}

TEST(DocumentFile, ReloadOfAnUnreadableFileLeavesTheDocumentAlone) {
    ScreenRig rig;
    std::filesystem::create_directory(rig.dir.path() / "CFG.MNN");  // found, but not a file
    rig.paint_all();
    // Taken after the painting, so that comparing whole screens catches any cell the load writes.
    const pc::Screen before = rig.pc.screen();
    const MenuDocument kept = rig.doc;
    rig.pc.type("x");
    load_document(rig.screen, rig.doc);
    expect_same_document(rig.doc, kept);
    EXPECT_EQ(rig.pc.screen(), before);  // no message
    EXPECT_EQ(rig.pc.read_key(), 'x');   // and no key taken
}

// Saves with the backup commands carried out by the real interpreter.
struct SavingRig : ScreenRig {
    SavingRig() {
        // Carries out the recorded commands for real, so the files in the scratch directory are
        // renamed and deleted as they would be in use. A plain ScreenRig leaves them untouched.
        pc.on_command(
            [](pc::ScriptedPC& p, std::string_view line) { return p.run_real_interpreter(line); });
    }
    Bytes save(Word outer_hue) {
        // A different hue for each save makes the files differ, so the backup can be matched to
        // the save it came from.
        doc.hues.outer_hue = outer_hue;
        EXPECT_TRUE(save_document(screen, doc));
        return *dir.read("CFG.MNN");
    }
};

TEST(DocumentFile, BackupsAfterOneAndTwoSaves) {
    SavingRig rig;
    const Bytes first = rig.save(0x11);
    // Neither file exists yet, so there is nothing to delete or rename.
    EXPECT_TRUE(rig.pc.commands().empty());
    EXPECT_FALSE(rig.dir.exists("CFG.BAK"));

    const Bytes second = rig.save(0x22);
    EXPECT_EQ(rig.pc.commands(), (std::vector<std::string>{"REN CFG.MNN CFG.BAK"}));
    EXPECT_EQ(*rig.dir.read("CFG.BAK"), first);

    const Bytes third = rig.save(0x33);
    // The old backup has to be deleted first, because REN does not replace an existing file. The
    // backup therefore always holds the save just before the latest one.
    EXPECT_EQ(rig.pc.commands(), (std::vector<std::string>{"REN CFG.MNN CFG.BAK", "DEL CFG.BAK",
                                                           "REN CFG.MNN CFG.BAK"}));
    EXPECT_EQ(*rig.dir.read("CFG.BAK"), second);
    EXPECT_EQ(*rig.dir.read("CFG.MNN"), third);
    // Only CFG.MNN and CFG.BAK remain, so the saves leave no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.dir.path()), {}), 2);
}

TEST(DocumentFile, SaveWithOnlyABackupDeletesIt) {
    SavingRig rig;
    rig.dir.write("CFG.BAK", "old");
    rig.save(0x11);
    // With no CFG.MNN to rename, the delete stands alone, and after this save there is no backup
    // until the next one.
    EXPECT_EQ(rig.pc.commands(), (std::vector<std::string>{"DEL CFG.BAK"}));
    EXPECT_FALSE(rig.dir.exists("CFG.BAK"));
    EXPECT_TRUE(rig.dir.exists("CFG.MNN"));
}

TEST(DocumentFile, BackupWithoutAFileNameOnlyDeletes) {
    ScreenRig rig;
    rig.dir.write("PIC.BAK", "old");
    rig.dir.write("PIC.MNN", "new");
    backup_file(rig.pc, "PIC.BAK", "");
    // Neither of these files exists, so the call adds no command and the list below holds only the
    // delete from the first call.
    backup_file(rig.pc, "NONE.BAK", "NONE.MNN");
    EXPECT_EQ(rig.pc.commands(), (std::vector<std::string>{"DEL PIC.BAK"}));
}

TEST(DocumentFile, FailedSaveSaysSoWaitsForAKeyAndReportsIt) {
    ScreenRig rig;
    // A folder where the file should go: the backup command is only recorded, so the file cannot
    // be put in place.
    std::filesystem::create_directory(rig.dir.path() / "CFG.MNN");
    // With a file inside, the folder cannot be removed as a single entry to make room for the new
    // one.
    rig.dir.write("CFG.MNN/keep", "x");
    rig.doc.hues.highlight_hue = 0x4E;
    rig.pc.type("k");
    EXPECT_FALSE(save_document(rig.screen, rig.doc));
    EXPECT_EQ(rig.pc.commands(), (std::vector<std::string>{"REN CFG.MNN CFG.BAK"}));
    EXPECT_EQ(rig.pc.text(28, 15, 20), "Cannot write CFG.MNN");
    EXPECT_EQ(rig.pc.attr(28, 15), 0x4E);
    // The one scripted key was used up by the wait after the message.
    EXPECT_EQ(rig.pc.steps_left(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(rig.dir.path() / "CFG.MNN"));
    // Nothing half-written is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.dir.path()), {}), 1);
}

// ---- The background file ------------------------------------------------------------------------

TEST(BackgroundFile, FullShortAndMissingFiles) {
    ScreenRig rig;
    Bytes full(background_file_bytes);
    // i * 7 alone would repeat every 256 bytes. Adding i / 256 shifts each block by one, so byte
    // 256 is 1 where byte 0 is 0, and a block loaded to the wrong place is noticed.
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<Byte>(i * 7 + i / 256);
    rig.dir.write("BACKG.MNN", full);
    ASSERT_TRUE(load_screen_image(rig.pc, "BACKG.MNN", rig.image));
    // Each cell comes from two bytes, character first and attribute second. ASSERT stops at the
    // first wrong cell instead of reporting every one after it.
    for (std::size_t i = 0; i < rig.image.size(); ++i)
        ASSERT_EQ(rig.image[i], pc::make_cell(full[2 * i], full[2 * i + 1])) << "cell " << i;

    // A short file fills the whole cells it holds; an odd last byte is no whole cell.
    ScreenImage image;
    // Both sizes give 50 whole cells, 0 to 49; byte 100 of the longer file is dropped. A short
    // file still counts as loaded.
    for (std::size_t size : {100, 101}) {
        // Refilled for each size, so cells left over from the first load cannot pass for cells of
        // the second.
        image.fill(pc::make_cell('.', 0x07));
        rig.dir.write("BACKG.MEU", Bytes(size, 0x41));
        ASSERT_TRUE(load_screen_image(rig.pc, "BACKG.MEU", image));
        EXPECT_EQ(image[49], pc::make_cell(0x41, 0x41)) << size;
        EXPECT_EQ(image[50], pc::make_cell('.', 0x07)) << size;
        EXPECT_EQ(image[1919], pc::make_cell('.', 0x07)) << size;
    }

    EXPECT_FALSE(load_screen_image(rig.pc, "NONE.MNN", image));
    // The failed load returns before touching the image, which still shows the cells of the last
    // short file.
    EXPECT_EQ(image[0], pc::make_cell(0x41, 0x41));
}

}  // namespace
}  // namespace menucore::test
