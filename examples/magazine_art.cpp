/*
 * Paints two night scenes cell by cell, a cover and a menu background, from shared parts such as
 * moon, lantern, lighthouse, hills and sea. Each part writes through a ScenePainter onto a canvas,
 * and whatever is painted later covers what was there. The order of calls is therefore the depth
 * of the picture: stars first, since they write every cell of their area, then the things in front
 * of them. Star and wave patterns are picked by the painter's next.
 */
#include "magazine_art.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "menucore/text_screen.h"
#include "scene_painter.h"

namespace sample {
namespace {

// Attributes: background colour in the high nibble, foreground in the low one.
constexpr art::Byte sky = 0x11;
constexpr art::Byte star_bright = 0x1F, star_faint = 0x17, star_blue = 0x19;
constexpr art::Byte moon = 0x1F, moon_shadow = 0x17;
constexpr art::Byte title_ink = 0x1E, edition_ink = 0x1B;
// The sea's foreground equals its background, blue on blue, so its cells show as plain water
// between the waves.
constexpr art::Byte sea = 0x11, wave = 0x19, wave_light = 0x13, reflection = 0x1E;
constexpr art::Byte land = 0x10;  // black on blue: hills against the sky
constexpr art::Byte lantern_cap = 0x16, lantern_paper = 0x4E, lantern_glow = 0x1E;
constexpr art::Byte tower_red = 0x14, tower_white = 0x1F, lamp = 0x1E, beam = 0x1E;

// "THE PAPER LANTERN" in the magazine's 3x3 block letters.
void block_title(ScenePainter& p, int row, std::string_view title, art::Byte attr) {
    const menucore::TitleFont& font = menucore::builtin_title_font(1);
    // Each letter takes three cells: 17 letters need 51 of 80 columns, so the title starts at
    // column (80 - 51) / 2 = 14.
    const int left = (p.width() - 3 * static_cast<int>(title.size())) / 2;
    for (std::size_t i = 0; i < title.size(); ++i) {
        // A glyph is nine bytes, three rows of three, so the glyph's index times nine is where it
        // begins.
        const auto base = static_cast<std::size_t>(
            9 * menucore::title_glyph_index(static_cast<art::Byte>(title[i])));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const art::Byte ch = font[base + static_cast<std::size_t>(3 * r + c)];
                // Blank cells are skipped, so the stars behind the letters stay visible.
                if (ch != ' ') p.put(left + 3 * static_cast<int>(i) + c, row + r, ch, attr);
            }
    }
}

void full_moon(ScenePainter& p, int column, int row) {
    p.text(column + 1, row, "\xDC\xDB\xDB\xDB\xDC", moon);
    p.text(column, row + 1, "\xDB\xDB\xDB\xDB\xDB\xB2\xB1", moon);
    p.text(column, row + 2, "\xDB\xDB\xDB\xDB\xB2\xB1\xB0", moon);
    p.text(column + 1, row + 3, "\xDF\xDB\xDB\xB2\xDF", moon);
    // Repeats the right-hand ends of the two middle rows in grey. It must follow the white rows,
    // which would otherwise cover the shadow.
    p.text(column + 5, row + 1, "\xB2\xB1", moon_shadow);
    p.text(column + 4, row + 2, "\xB2\xB1\xB0", moon_shadow);
}

// A paper lantern on its string from the top of the picture down to `row`.
void paper_lantern(ScenePainter& p, int column, int row) {
    // The string hangs from row 0 and meets the middle of the lantern, which is seven cells wide.
    for (int r = 0; r < row; ++r) p.put(column + 3, r, 0xB3, 0x18);
    p.text(column + 1, row, "\xDC\xDC\xDC\xDC\xDC", lantern_cap);
    p.text(column, row + 1, "\xDE\xB2\xB1\xB0\xB1\xB2\xDD", lantern_paper);
    p.text(column, row + 2, "\xDE\xB1\xB0 \xB0\xB1\xDD", lantern_paper);
    p.text(column, row + 3, "\xDE\xB2\xB1\xB0\xB1\xB2\xDD", lantern_paper);
    p.text(column + 1, row + 4, "\xDF\xDF\xDF\xDF\xDF", lantern_cap);
    p.put(column + 3, row + 5, 0xB3, 0x1C);
    p.put(column + 3, row + 6, 0x0F, 0x1C);  // the tassel
    // Its glow on the sky around it.
    for (int r = row; r <= row + 4; ++r) {
        // The glow lies two cells left of the lantern, so a lantern at column 2 puts it in column
        // 0.
        p.put(column - 2, r, 0xFA, lantern_glow);
        p.put(column + 8, r, 0xFA, lantern_glow);
    }
}

// A striped tower two cells wide from `top` down to `bottom` (exclusive), its lamp above it.
void lighthouse(ScenePainter& p, int column, int top, int bottom) {
    p.text(column - 1, top - 2, "\xDC\xDB\xDB\xDC", 0x18);
    p.text(column - 1, top - 1, "\xDE\xFE\xFE\xDD", lamp);
    // Dividing by two makes bands two rows high: with top 11 and bottom 17, rows 11 and 12 are
    // white, 13 and 14 red, 15 and 16 white.
    for (int r = top; r < bottom; ++r)
        p.text(column, r, "\xDB\xDB", ((r - top) / 2) % 2 == 0 ? tower_white : tower_red);
    // The foot stands on the bottom row itself, just below the last band.
    p.text(column - 2, bottom, "\xDC\xDB\xDB\xDB\xDB\xDC", land);
}

void sea_with_moonlight(ScenePainter& p, int top, int bottom, int moon_column) {
    for (int r = top; r < bottom; ++r)
        for (int c = 0; c < p.width(); ++c) {
            // Of twelve values one gives a light wave, three a plain wave and eight empty water.
            const unsigned n = p.next(12);
            if (n == 0)
                p.put(c, r, 0xF7, wave_light);
            else if (n < 4)
                p.put(c, r, '~', wave);
            else
                p.put(c, r, ' ', sea);
        }
    // The moon's path on the water, widening towards the shore.
    for (int r = top; r < bottom; ++r) {
        // The half width grows by one every two rows. On the cover, rows 18 to 24 go from 1 to 4,
        // so the path ends nine cells wide. It is painted after the water, which writes every
        // cell.
        const int half = 1 + (r - top) / 2;
        for (int c = moon_column - half; c <= moon_column + half; ++c)
            if (p.next(3) == 0) p.put(c, r, p.next(2) ? 0xB1 : 0xB0, reflection);
    }
}

void hills(ScenePainter& p, int horizon, int left, int right) {
    for (int c = left; c < right; ++c) {
        // A soft line of hills, in half rows: two slow waves added up.
        const double height = 1.4 + 0.8 * std::sin(c * 0.21) + 0.4 * std::sin(c * 0.57 + 1.0);
        // The two waves keep the height between 0.2 and 2.6 rows, which makes 1 to 5 half rows;
        // the minimum of 1 leaves no gap in the hills.
        const int halves = std::max(1, static_cast<int>(std::lround(2 * height)));
        // Five halves give two full blocks, at the horizon and one row above, with a lower half
        // block on top.
        for (int h = 0; h < halves / 2; ++h) p.put(c, horizon - h, 0xDB, land);
        if (halves % 2) p.put(c, horizon - halves / 2, 0xDC, land);
    }
}

}  // namespace

void ScenePainter::stars(int left, int top, int right, int bottom, art::Byte background) {
    for (int r = top; r < bottom; ++r)
        for (int c = left; c < right; ++c) {
            // Of 48 values one gives a bright star, one a blue one and two a faint dot; the rest
            // write a space, so earlier content is erased.
            const unsigned n = next(48);
            if (n == 0)
                put(c, r, '*', star_bright);
            else if (n == 1)
                put(c, r, '+', star_blue);
            else if (n < 4)
                put(c, r, 0xFA, star_faint);
            else
                put(c, r, ' ', background);
        }
}

art::Canvas draw_cover() {
    art::Canvas canvas(80, 25);
    ScenePainter p(canvas);
    p.stars(0, 0, 80, 18, sky);
    full_moon(p, 69, 1);
    block_title(p, 2, "THE PAPER LANTERN", title_ink);
    p.centred(6, "W i n t e r   I s s u e   \xFA   N o .  1", edition_ink);
    paper_lantern(p, 4, 7);

    // Clears the stars behind the contents list before its lines are written.
    p.fill(22, 9, 58, 15, ' ', sky);
    p.centred(9, "\xC4\xC4\xC4\xC4  IN THIS ISSUE  \xC4\xC4\xC4\xC4", title_ink);
    const std::string_view contents[] = {
        "The Lighthouse Keeper ....... a story",
        "Winter Gardens ........ the frost maps",
        "A Short History of Tea ... warm the pot",
        "Puzzles, letters and last month's grid",
    };
    for (int i = 0; i < 4; ++i) p.centred(11 + i, contents[i], star_bright);

    hills(p, 17, 0, 44);
    lighthouse(p, 64, 11, 17);
    // Skipping every third column makes the beam a broken line, and it changes to dots farther
    // from the lamp.
    for (int c = 40; c < 61; ++c)  // the lamp's beam over the bay
        if (c % 3 != 0) p.put(c, 10, c < 50 ? 0xFA : 0xC4, beam);
    sea_with_moonlight(p, 18, 25, 72);
    p.text(50, 24, " drawn by the lantern keeper ", 0x13);
    return canvas;
}

art::Canvas paint_night_scene() {
    art::Canvas canvas(80, 24);
    ScenePainter p(canvas);
    p.stars(0, 0, 80, 21, sky);
    full_moon(p, 71, 0);
    block_title(p, 1, "THE PAPER LANTERN", title_ink);
    p.centred(5, "Winter Issue  \xFA  No. 1", edition_ink);
    paper_lantern(p, 2, 1);
    // The lighthouse stands between the topic boxes and the page; its beam runs along row 7,
    // just above the page.
    lighthouse(p, 24, 10, 21);
    for (int c = 28; c < 78; ++c)
        if (c % 4 != 1) p.put(c, 7, c < 52 ? 0xC4 : 0xFA, beam);
    hills(p, 20, 0, 30);
    sea_with_moonlight(p, 21, 24, 74);
    // Painted after the sea, so this nearer line of hills stands in front of the water at the
    // left.
    hills(p, 21, 0, 22);
    return canvas;
}

}  // namespace sample
