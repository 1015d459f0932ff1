// The mouse driver's own state, as interrupt 33h keeps it: a position in 640x200 virtual pixels
// (8 per text cell), the button bits, a show/hide counter, movement limits and the software text
// pointer masks. Backends feed it what the hardware did; programs call its services.
#pragma once

#include <cstdint>

namespace pc {

struct MouseReading {
    std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
    int x = 0, y = 0;           // virtual pixels
    // Wheel notches since the last reading (the wheel extension's counter in BH): negative
    // turned away from the user (up), positive towards (down).
    int wheel = 0;
    bool operator==(const MouseReading&) const = default;
};

class MouseDriver {
public:
    // Function 0: pointer hidden, centred, full-screen limits, the default inverting pointer.
    void reset();
    void show();  // function 1: the pointer appears when the counter reaches 0
    void hide();  // function 2
    MouseReading read() const { return {buttons_, x_, y_, wheel_}; }
    // Function 3 as the program calls it: the reading, after which the wheel counter is zero.
    MouseReading read_and_clear_wheel() {
        const MouseReading r = read();
        wheel_ = 0;
        return r;
    }
    void set_position(int x, int y);               // function 4, kept within the limits
    void set_horizontal_limits(int min, int max);  // function 7
    void set_vertical_limits(int min, int max);    // function 8
    void set_text_pointer(std::uint16_t screen_mask, std::uint16_t pointer_mask);  // function 10

    bool visible() const { return visibility_ >= 0; }
    int column() const { return x_ / 8; }
    int row() const { return y_ / 8; }
    std::uint16_t screen_mask() const { return screen_mask_; }
    std::uint16_t pointer_mask() const { return pointer_mask_; }
    // The cell shown under a visible pointer.
    std::uint16_t overlay(std::uint16_t cell) const {
        return static_cast<std::uint16_t>((cell & screen_mask_) ^ pointer_mask_);
    }

    // From the hardware: the pointer moved to a text cell, the buttons changed.
    void hardware_move_to_cell(int column, int row);
    void hardware_buttons(std::uint16_t buttons);
    void hardware_wheel(int notches);
    // A device whose reports may lie off the 80x25 screen (a larger terminal): the buttons that
    // count. A button pressed off the screen is no press; it counts for nothing until released,
    // instead of pressing on the nearest edge cell. Giving the same report twice is harmless.
    std::uint16_t buttons_on_screen(int column, int row, std::uint16_t buttons);
    // The same report carried out: the pointer to the nearest cell, the buttons that count.
    void hardware_report(int column, int row, std::uint16_t buttons);
    // Counts every hardware change, so a poll can tell whether anything happened.
    std::uint64_t changes() const { return changes_; }

private:
    int x_ = 320, y_ = 100;
    std::uint16_t buttons_ = 0;
    int wheel_ = 0;
    int visibility_ = -1;
    int min_x_ = 0, max_x_ = 639, min_y_ = 0, max_y_ = 199;
    std::uint16_t screen_mask_ = 0x77FF, pointer_mask_ = 0x7700;
    std::uint64_t changes_ = 0;
    std::uint16_t reported_buttons_ = 0;    // as the device last reported them
    std::uint16_t off_screen_buttons_ = 0;  // held since a press off the screen
};

}  // namespace pc
