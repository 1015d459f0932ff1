// Runs the painter on a scripted PC and offers the gestures a user makes with it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "pc/scripted_pc.h"
#include "tintpad.h"

namespace painter_test {

constexpr pc::Cell background = 0x7000;
constexpr pc::Cell immovable = 0x78FE;
constexpr pc::Cell optional_mark = 0x78B0;
constexpr pc::Cell arrow_cell = 0x0718;  // the character and hue the painter starts with

inline std::size_t at(int column, int row) {
    return static_cast<std::size_t>(row * pc::screen_columns + column);
}

struct Painter {
    explicit Painter(bool mouse = true, bool monochrome = false)
        : pc({.directory = dir.path(), .mouse = mouse, .monochrome = monochrome}) {}

    std::optional<int> run(std::initializer_list<const char*> args = {}) {
        std::vector<const char*> argv{"TINTPAD"};
        argv.insert(argv.end(), args.begin(), args.end());
        return pc::run_scripted(
            [&] { return program.run(static_cast<int>(argv.size()), argv.data()); });
    }

    // A click a moment after the previous gesture, as a hand makes it.
    Painter& tap(int column, int row, std::uint16_t button = 1) {
        pc.idle(0.1).click(column, row, button);
        return *this;
    }
    // Leaves the introduction with a click; the drawing screen opens with the selection menu.
    Painter& start_drawing() { return tap(40, 12); }
    // Closes the selection menu with the right button; the press also marks that cell.
    Painter& close_menu(int column = 70, int row = 22) { return tap(column, row, 2); }
    // In the open selection menu: the grid cell of a character.
    Painter& pick(std::uint8_t ch) { return tap(1 + ch % 16, 1 + ch / 16); }
    // Both buttons at once: the fill menu.
    Painter& both_buttons(int column = 60, int row = 22) {
        pc.idle(0.1).mouse_down(column, row, 3).mouse_up(column, row, 3);
        return *this;
    }
    Painter& fill_entry(int row) { return both_buttons().tap(30, row); }
    // Fill menu "Mark Block" with the two corners given as cells.
    Painter& mark_block(int left, int top, int right, int bottom) {
        return fill_entry(11).tap(left, top).tap(right, bottom);
    }
    Painter& block_entry(int left, int top, int right, int bottom, int entry) {
        return mark_block(left, top, right, bottom).tap(30, entry);
    }
    Painter& open_menu() { return tap(70, 22, 2); }
    // With the selection menu open: close it on a cell (which marks the cell and places
    // nothing), type there and leave typing mode with Esc.
    Painter& type_at(int column, int row, std::string_view text) {
        close_menu(column, row);
        pc.press(pc::key::ins).type(text).type("\x1b");
        return *this;
    }

    pc::Cell cell(int column, int row) const { return pc.screen()[at(column, row)]; }

    pc::ScratchDirectory dir;
    pc::ScriptedPC pc;
    tintpad::Tintpad program{pc};
};

}  // namespace painter_test
