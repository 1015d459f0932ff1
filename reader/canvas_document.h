// An article that is a picture (ANSI art, BIN, XBin), read whole by the art library: each row of
// the picture is a line; a picture wider than the page wraps like a long line of text.
#pragma once

#include "art/canvas.h"
#include "document.h"

namespace zineread {

class CanvasDocument : public Document {
public:
    explicit CanvasDocument(art::Canvas canvas) : canvas_(std::move(canvas)) {}

    std::optional<Row> row_at(const RowStart& at, bool cells = true) override;
    std::uint64_t content_size() const override { return canvas_.cells.size(); }
    bool ice_colours() const override { return canvas_.ice; }

private:
    art::Canvas canvas_;
};

}  // namespace zineread
