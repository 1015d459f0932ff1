// The menu document: everything the editor designs and the reader sees, and the background image.
// Text fields are fixed-width byte arrays of code page 437 characters; a field reads as a string
// that ends at its first zero byte or at the end of the field.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "pc/pc.h"

namespace menucore {

using Byte = std::uint8_t;
using Word = std::uint16_t;
template <std::size_t N>
using Field = std::array<Byte, N>;

constexpr int topic_slots = 5;
constexpr int lines_per_topic = 10;
constexpr int line_width = 49;
constexpr int topic_title_width = 18;
constexpr int title_width = 20;
constexpr int max_title_length = 19;
constexpr int edition_width = 32;
constexpr int intro_lines = 7;
constexpr int lower_intro_lines = 4;
constexpr int popup_width = 49;
constexpr int screensaver_width = 32;

struct HueSet {
    Word outer_hue = 0;
    Word frame_hue = 0;
    Word text_hue = 0;
    Word instruct_hue = 0;
    Word highlight_hue = 0;
    Word highlight_frame_hue = 0;
};

struct Topic {
    Field<topic_title_width> title{};
    std::array<Field<line_width>, lines_per_topic> selections{};
    std::array<Field<line_width>, lines_per_topic> commands{};
    Word line_count = 0;
};

using TitleFont = std::array<Byte, 288>;  // 32 glyphs of 3x3 characters

struct BlinkArea {
    Word blink_left = 0, blink_right = 0, blink_top = 0, blink_bottom = 0;
};

struct MenuDocument {
    Field<32> reserved{};
    HueSet hues{};
    Field<title_width> title{};
    Word title_length = 0;
    TitleFont title_font{};
    Word frame_style = 0;
    Word shading = 0;
    Field<edition_width> edition_line{};
    std::array<Field<line_width>, intro_lines> intro_text{};
    std::array<Field<line_width>, lower_intro_lines> lower_intro_text{};
    BlinkArea blink_area{};
    std::array<Topic, topic_slots> topics{};
    Word topic_count = 0;
    Word box_column_count = 0;
    Field<popup_width> popup_command{};
    Word popup_enabled = 0;
    Field<screensaver_width> screensaver_command{};
    Word screensaver_enabled = 0;
    Word custom_background = 0;
};

// 80 columns x 24 rows laid over screen rows 0-23 as a custom background.
constexpr int image_cells = 1920;
using ScreenImage = std::array<pc::Cell, image_cells>;

// The six frame styles: top-left, top, top-right, left, right, bottom-left, bottom, bottom-right.
extern const std::array<std::array<Byte, 8>, 6> frame_styles;

// The builder's built-in default design, with built-in font 0 as its title font (the builder's
// start-up then terminates the title and edition line and loads font 0 once more).
MenuDocument default_document();
// The hues forced on a monochrome display; highlight_frame_hue is never forced.
void force_mono_hues(HueSet& hues);

// Field helpers: the string of a field (up to its first zero byte) and copying text into a field
// (zero-padded, cut at the field's width).
std::string_view field_text(std::span<const Byte> field);
void set_field(std::span<Byte> field, std::string_view text);

}  // namespace menucore
