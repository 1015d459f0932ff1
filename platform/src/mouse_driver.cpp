/*
 * Keeps the state of a mouse whose position runs over 640 by 200 units, eight to a cell of the 80
 * by 25 text screen. The calls named hardware_ bring in movement, buttons and wheel steps and
 * raise changes_ when something is different, which lets a poller compare it with the count it saw
 * last. Calls that set the position, limits or masks leave that count alone.
 */
#include "pc/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace pc {

void MouseDriver::reset() {
    visibility_ = -1;
    min_x_ = 0;
    max_x_ = 639;
    min_y_ = 0;
    max_y_ = 199;
    x_ = 320;
    y_ = 100;
    wheel_ = 0;
    screen_mask_ = 0x77FF;
    pointer_mask_ = 0x7700;
}

void MouseDriver::show() {
    // Stops at 0, while hide() has no floor: two hides from 0 give -2, and two shows are needed to
    // return.
    if (visibility_ < 0) ++visibility_;
}

void MouseDriver::hide() { --visibility_; }

void MouseDriver::set_position(int x, int y) {
    x_ = std::clamp(x, min_x_, max_x_);
    y_ = std::clamp(y, min_y_, max_y_);
}

void MouseDriver::set_horizontal_limits(int min, int max) {
    if (min > max) std::swap(min, max);
    min_x_ = std::clamp(min, 0, 639);
    max_x_ = std::clamp(max, 0, 639);
    x_ = std::clamp(x_, min_x_, max_x_);
}

void MouseDriver::set_vertical_limits(int min, int max) {
    if (min > max) std::swap(min, max);
    min_y_ = std::clamp(min, 0, 199);
    max_y_ = std::clamp(max, 0, 199);
    y_ = std::clamp(y_, min_y_, max_y_);
}

void MouseDriver::set_text_pointer(std::uint16_t screen_mask, std::uint16_t pointer_mask) {
    screen_mask_ = screen_mask;
    pointer_mask_ = pointer_mask;
}

void MouseDriver::hardware_move_to_cell(int column, int row) {
    const int x = std::clamp(column * 8, min_x_, max_x_);
    const int y = std::clamp(row * 8, min_y_, max_y_);
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    ++changes_;
}

void MouseDriver::hardware_buttons(std::uint16_t buttons) {
    buttons &= 7;
    if (buttons == buttons_) return;
    buttons_ = buttons;
    ++changes_;
}

void MouseDriver::hardware_wheel(int notches) {
    if (notches == 0) return;
    // The counter is a signed byte in the driver.
    wheel_ = std::clamp(wheel_ + notches, -128, 127);
    ++changes_;
}

// A button pressed outside the screen is withheld until its release, even when dragged inside:
// pressed at column 85, button 1 gives 0, and still 0 at column 70. A press that began inside
// keeps counting outside.
std::uint16_t MouseDriver::buttons_on_screen(int column, int row, std::uint16_t buttons) {
    buttons &= 7;
    const bool off_screen = column < 0 || column >= 80 || row < 0 || row >= 25;
    const auto pressed = static_cast<std::uint16_t>(buttons & ~reported_buttons_);
    reported_buttons_ = buttons;
    if (off_screen) off_screen_buttons_ = static_cast<std::uint16_t>(off_screen_buttons_ | pressed);
    // Releasing a button drops its mark, so that its next press is judged afresh.
    off_screen_buttons_ &= buttons;
    return static_cast<std::uint16_t>(buttons & ~off_screen_buttons_);
}

void MouseDriver::hardware_report(int column, int row, std::uint16_t buttons) {
    const std::uint16_t counted = buttons_on_screen(column, row, buttons);
    hardware_move_to_cell(std::clamp(column, 0, 79), std::clamp(row, 0, 24));
    hardware_buttons(counted);
}

}  // namespace pc
