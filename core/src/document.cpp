/*
 * Supplies the menu document's starting contents, its table of frame styles and the helpers for
 * its fixed-size text fields. Text lives in byte arrays filled out with zeros: set_field writes
 * them and field_text reads them back. The loaders apply force_mono_hues after decoding, so that
 * the hues from the file do not replace the mono ones.
 */
#include "menucore/document.h"

#include <algorithm>

#include "menucore/text_screen.h"

namespace menucore {

// The row is picked by frame_style, so rows can be added at the end, but reordering them changes
// how saved documents look.
const std::array<std::array<Byte, 8>, 6> frame_styles{{
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},
    {0xDB, 0xDF, 0xDB, 0xDD, 0xDE, 0xDB, 0xDC, 0xDB},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xB0},
    {0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB},
}};

// Returns a view into the field, valid only as long as the field is. Without a zero byte the whole
// field is the text.
std::string_view field_text(std::span<const Byte> field) {
    const auto end = std::find(field.begin(), field.end(), Byte{0});
    return {reinterpret_cast<const char*>(field.data()),
            static_cast<std::size_t>(end - field.begin())};
}

// Clearing first keeps the tail of a longer old text from showing. Text that fills or exceeds the
// field is stored without a closing zero, which field_text allows for.
void set_field(std::span<Byte> field, std::string_view text) {
    std::fill(field.begin(), field.end(), Byte{0});
    const std::size_t n = std::min(field.size(), text.size());
    for (std::size_t i = 0; i < n; ++i) field[i] = static_cast<Byte>(text[i]);
}

MenuDocument default_document() {
    MenuDocument doc{};
    doc.reserved.fill(0x20);
    doc.hues = HueSet{0x2F, 0x78, 0x70, 0x0A, 0x21, 0x2F};
    set_field(doc.title, "   Menu  Builder  ");
    // Measured from the stored field, so the length stays right if the title had to be cut.
    doc.title_length = static_cast<Word>(field_text(doc.title).size());
    doc.title_font = builtin_title_font(0);
    doc.frame_style = 5;
    doc.shading = 0;
    set_field(doc.edition_line, "  Feb 12 1995  Edition");

    constexpr std::array<std::string_view, intro_lines> intro{
        "This is the Introductory Screen. The reader sees",
        "this before entering the menus. It can serve as ",
        "a title page, giving introductory information.  ",
        "You may edit this text block and the one below, ",
        "to list Editors/Contributors or describe the pop",
        "up file you may put in between. Edit screens are",
        "available in the menu proper. Press any key...  ",
    };
    for (std::size_t i = 0; i < intro.size(); ++i) set_field(doc.intro_text[i], intro[i]);

    // Four full lines of 49 characters each: the lower part of the introductory screen.
    constexpr std::array<std::string_view, lower_intro_lines> notice{
        "  The works in this magazine are the property of ",
        "  their authors. They may be copied, reproduced  ",
        "  or distributed only as part of this magazine,  ",
        "  never separately or in any other publication.  ",
    };
    // Stops the build if an edited line has the wrong length, which set_field would quietly cut or
    // pad.
    static_assert(notice[0].size() == line_width && notice[1].size() == line_width &&
                  notice[2].size() == line_width && notice[3].size() == line_width);
    for (std::size_t i = 0; i < notice.size(); ++i) set_field(doc.lower_intro_text[i], notice[i]);

    doc.blink_area = BlinkArea{39, 44, 17, 18};

    constexpr std::array<std::string_view, topic_slots> topic_titles{
        "First Topic     ", "Second Topic    ", "Third Topic     ",
        "Fourth Topic    ", "Fifth Topic     ",
    };
    for (std::size_t i = 0; i < topic_titles.size(); ++i)
        set_field(doc.topics[i].title, topic_titles[i]);

    // The topic titles above are filled in ahead of use; none counts as a topic yet.
    doc.topic_count = 0;
    doc.box_column_count = 5;
    return doc;
}

// Leaves highlight_frame_hue as it was.
void force_mono_hues(HueSet& hues) {
    hues.outer_hue = 0x70;
    hues.frame_hue = 0x74;
    hues.text_hue = 0x40;
    hues.instruct_hue = 0x07;
    hues.highlight_hue = 0x70;
}

}  // namespace menucore
