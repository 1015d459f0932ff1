// Start-up, the first screen, the main screen and the navigator of the builder.
#include "zinekit.h"

#include <algorithm>

namespace zinekit {

namespace {

constexpr Byte esc = 27;

template <std::size_t N>
constexpr Field<N> padded(std::string_view text, std::size_t width) {
    Field<N> field{};
    for (std::size_t i = 0; i < width; ++i) field[i] = i < text.size() ? Byte(text[i]) : Byte(' ');
    return field;
}

constexpr BoxTitle box_title(std::string_view text) { return padded<18>(text, 16); }
constexpr PageLine page_line(std::string_view text) { return padded<40>(text, 39); }

constexpr std::array<BoxTitle, 5> box_titles = {
    box_title("How To (Help)"), box_title("Text Editing"), box_title("Hues,Frame,Font"),
    box_title("View and Review"), box_title("Save / Exit")};

constexpr std::array<std::array<PageLine, 8>, 5> pages = {{
    {page_line("Using Page Up and Page Down and Up/Dn"),
     page_line("arrow keys you can choose edit menus"),
     page_line("to edit titles, text, hues/borders,"),
     page_line("change the number of boxes (at left),"),
     page_line("add pop up files, test your menu, load"), page_line("and edit existing menus, etc."),
     page_line("NOTE - your work will not be saved"), page_line("unless you choose that option.")},
    {page_line("Edit The Introductory Screen"), page_line("Edit Magazine Title"),
     page_line("Edit Month and Year"), page_line("Edit Topic Titles"),
     page_line("Edit Subscreens & Command Line Calls"),
     page_line("Edit Lower Part of Intro Screen"), page_line("Specify Alternative Screensaver"),
     page_line("Edit Pop up Shell between Intro/Menu")},
    {page_line("Outer Frame & Background"), page_line("Text Frames"),
     page_line("Text Box, Title"), page_line("Instruct Line"), page_line("Highlight bar/text"),
     page_line("Highlight frame"), page_line("Frame Type"), page_line("Title Font")},
    {page_line("Reload original settings from old CFG"),
     page_line("Review Operation of your menus"), page_line("Perform a DOS command"),
     page_line("Test Screensaver"), page_line("Test popupfile"),
     page_line("Draw Custom Background(mouse required)"),
     page_line("Restore Non Custom Background"), page_line("")},
    {page_line("Save and Exit"), page_line("Save without Leaving"),
     page_line("Exit without Saving"), page_line(""), page_line(""), page_line(""), page_line(""),
     page_line("")},
}};

constexpr std::array<int, 5> page_lengths = {6, 8, 8, 7, 3};

}  // namespace

const std::array<BoxTitle, 5>& builder_box_titles() { return box_titles; }
const std::array<std::array<PageLine, 8>, 5>& builder_pages() { return pages; }
int builder_page_length(int box) { return page_lengths[static_cast<std::size_t>(std::clamp(box, 0, 4))]; }

Zinekit::Zinekit(pc::PC& machine)
    : pc(machine),
      doc(menucore::default_document()),
      screen(machine, menucore::Flavor::builder, doc, image, doc.custom_background, *this) {}

int Zinekit::run(int, char**) { return 0; }

void Zinekit::paint_page(int) {}

}  // namespace zinekit
