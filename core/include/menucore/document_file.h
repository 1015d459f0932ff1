// The document file (CFG.MNN / CFG.MEU) and the background file (BACKG.MNN / BACKG.MEU).
//
// The document file is 6030 bytes of fields in a fixed order, each 0x0A stored as 0x0D 0x0A, the
// title font shifted by a constant, zero bytes of the text fields written as blanks. Every value
// the drawing relies on is brought inside its range when a file is read, so no file can make a
// program draw outside the screen.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "menucore/document.h"

namespace menucore {

class TextScreen;

constexpr std::size_t document_field_bytes = 6030;
constexpr std::size_t background_file_bytes = 3840;
// The most a document file can hold that its readers use: every data byte stored as 0x0D 0x0A.
// Readers read no further, whatever the size of the file.
constexpr std::size_t document_file_limit = 2 * document_field_bytes;
constexpr Byte glyph_shift = 0x35;  // K: title font bytes are stored as (byte - K) mod 256

// Pure encoding and decoding (no I/O). `encode_document` blank-fills the text fields of `doc` in
// memory, as a save does, and returns the file bytes with the line-end expansion applied.
std::vector<Byte> encode_document(MenuDocument& doc);

enum class Reader { builder, runtime };
// Reads the file bytes (line-end decoding included) into `doc`; fields past the end of the data
// keep their values. Brings every value inside its invariant afterwards. The builder's reader
// takes the word after screensaver_enabled as custom_background only from a file of at least
// 6029 bytes and only when it is 0 or 1 (otherwise 0; files the builder writes hold the end marker
// there); the runtime's stops after screensaver_enabled, never touches custom_background and cuts
// the pop-up command to 48 characters.
void decode_document(std::span<const Byte> file, MenuDocument& doc, Reader reader);

// Runs "DEL backup" when the backup exists, then "REN file backup" when the file exists, through
// the command interpreter. `file_name` may be empty. True when both did their work.
bool backup_file(pc::PC& pc, std::string_view backup_name, std::string_view file_name);

// Builder: writes CFG.MNN with its backup CFG.BAK, showing the progress lines. The new file is
// written completely before the backup is made, and moved into place only once the backup
// stands. Returns false (after showing a short message and waiting for a key) when the file could
// not be written or the backup not made; the previous CFG.MNN then stays as it was.
bool save_document(TextScreen& screen, MenuDocument& doc);
// Builder: replaces the document with CFG.MNN, or shows "Cannot find CFG.MNN" and waits for a key.
// True when the document was read.
bool load_document(TextScreen& screen, MenuDocument& doc);
// Runtime: reads CFG.MEU; false when the file is missing or unreadable.
bool load_runtime_document(TextScreen& screen, MenuDocument& doc);
// Reads a background file over `image` (a short file fills only the cells it holds).
bool load_screen_image(pc::PC& pc, std::string_view file_name, ScreenImage& image);
// Whether the background file carries a SAUCE record (after its cells) that asks for iCE
// colours: attribute bit 7 a bright background instead of blink.
bool screen_image_ice(pc::PC& pc, std::string_view file_name);

}  // namespace menucore
