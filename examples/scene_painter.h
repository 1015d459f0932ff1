// A small brush over a Canvas for the magazine's pictures: cells, runs, rectangles and text, all
// clipped to the canvas, and a pseudo-random sequence that makes the same stars on every build.
#pragma once

#include <string_view>

#include "art/canvas.h"

namespace sample {

class ScenePainter {
public:
    explicit ScenePainter(art::Canvas& canvas) : canvas_(canvas) {}

    void put(int column, int row, art::Byte ch, art::Byte attr) {
        if (column < 0 || row < 0 || column >= canvas_.width || row >= canvas_.height) return;
        canvas_.at(column, row) = art::make_cell(ch, attr);
    }
    void fill(int left, int top, int right, int bottom, art::Byte ch, art::Byte attr) {
        for (int r = top; r < bottom; ++r)
            for (int c = left; c < right; ++c) put(c, r, ch, attr);
    }
    // Code page 437 text from `column`.
    void text(int column, int row, std::string_view text, art::Byte attr) {
        for (unsigned char ch : text) put(column++, row, ch, attr);
    }
    void centred(int row, std::string_view text, art::Byte attr) {
        this->text((canvas_.width - static_cast<int>(text.size())) / 2, row, text, attr);
    }
    art::Cell at(int column, int row) const { return canvas_.at(column, row); }
    int width() const { return canvas_.width; }
    int height() const { return canvas_.height; }

    // The next number of a fixed sequence, 0..range-1.
    unsigned next(unsigned range) {
        seed_ = seed_ * 1103515245u + 12345u;
        return (seed_ >> 16) % range;
    }
    // A sky of stars over the rectangle: most cells blank, some faint dots, a few bright stars.
    void stars(int left, int top, int right, int bottom, art::Byte background);

private:
    art::Canvas& canvas_;
    unsigned seed_ = 12345;
};

}  // namespace sample
