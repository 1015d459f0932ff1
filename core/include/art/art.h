// One entry to the art formats: the format a file name says, and reading and writing with the
// SAUCE record handled (see art/canvas.h for the model).
//
// read_art splits off the SAUCE record, takes the width from the options, else from the record,
// else 80 columns; takes iCE from the record (or the XBin header, or ESC[?33h); and pads an ANSI
// or text picture to the record's number of lines. write_art writes the picture and, when a
// record is given and the format keeps one, the record with its kind, size, width, lines and iCE
// flag filled in from the picture.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "art/ansi.h"
#include "art/bin.h"
#include "art/canvas.h"
#include "art/sauce.h"
#include "art/xbin.h"

namespace art {

enum class Format { ansi, text, bin, xbin };

// .ans, .txt (and .asc, .nfo, .diz), .bin, .xb, in any case; nothing for other names.
std::optional<Format> format_from_name(std::string_view file_name);
std::string_view format_name(Format format);

struct Artwork {
    Canvas canvas;
    std::optional<Sauce> sauce;
    std::vector<Diagnostic> warnings;
};

struct ReadOptions {
    int width = 0;  // columns; 0 takes the SAUCE record's width, or 80
};
Result<Artwork> read_art(Format format, std::span<const Byte> file, const ReadOptions& options);

struct WriteOptions {
    bool screen = false;   // ANSI and text: a screen shot (see AnsiWriteOptions)
    bool compress = true;  // XBin
};
Encoded write_art(Format format, const Canvas& canvas, const std::optional<Sauce>& sauce,
                  const WriteOptions& options);

// The record's fields that describe the picture, filled in from it for `format`.
Sauce describe_picture(Format format, const Canvas& canvas, Sauce sauce);

}  // namespace art
