/*
 * Collects the problems met while reading or writing art and words them for the user. The parsers
 * add recoverable problems through warn and return fatal ones as a Diagnostic; describe turns
 * either into one line of text with its position and, when repeated, its count.
 */
#include "art/canvas.h"

namespace art {

std::string Diagnostic::describe() const {
    const char* what = "";
    switch (problem) {
        case Problem::cut_header:
            what = "the file ends inside its header";
            break;
        case Problem::bad_signature:
            what = "not a file of this format (wrong identifying bytes)";
            break;
        case Problem::bad_size:
            what = "width or height out of range";
            break;
        case Problem::cut_palette:
            what = "the file ends inside its palette";
            break;
        case Problem::cut_font:
            what = "the file ends inside its font";
            break;
        case Problem::cut_image:
            what = "the file ends before the picture's cells";
            break;
        case Problem::run_past_image:
            what = "a compressed run holds more cells than the picture has left";
            break;
        case Problem::no_cells:
            what = "the file holds no picture";
            break;
        case Problem::rows_cut:
            what = "the picture was cut at the row limit";
            break;
        case Problem::odd_byte:
            what = "the last cell lacks its attribute byte; left out";
            break;
        case Problem::comments_missing:
            what = "SAUCE counts comment lines the file does not hold; comments left out";
            break;
        case Problem::sequence_too_long:
            what = "an escape sequence too long to be real was dropped";
            break;
        case Problem::unwritable_character:
            what = "a control character was written as a lookalike glyph";
            break;
    }
    std::string text = what;
    // The offset counts cells for this one problem, because it arises from a canvas being written;
    // the others count bytes in the file read.
    const bool writer_problem = problem == Problem::unwritable_character;
    text += writer_problem ? " (cell " : " (byte ";
    text += std::to_string(offset);
    text += ")";
    if (count > 1) text += ", " + std::to_string(count) + " times";
    return text;
}

// Folds a repeat into the last entry only, keeping the first offset. Three unwritable characters
// at cells 5, 9 and 12 leave one entry that ends "(cell 5), 3 times"; a different problem in
// between starts a new entry.
void warn(std::vector<Diagnostic>& warnings, Problem problem, std::size_t offset) {
    if (!warnings.empty() && warnings.back().problem == problem) {
        ++warnings.back().count;
        return;
    }
    warnings.push_back(Diagnostic{problem, offset, 1});
}

}  // namespace art
