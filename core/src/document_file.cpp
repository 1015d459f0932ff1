#include "menucore/document_file.h"

#include <algorithm>
#include <string>

#include "art/background.h"
#include "menucore/text_screen.h"

namespace menucore {

namespace {

constexpr std::size_t end_marker_offset = 6026;
constexpr std::size_t font_end_offset = 83 + 288;  // the title font ends here
constexpr Word end_marker = 0xFFFF;
constexpr std::size_t runtime_data_end = end_marker_offset;  // after screensaver_enabled
// The builder's reader takes the word after screensaver_enabled only from files this long.
constexpr std::size_t trailing_word_min_file_size = 6029;

void blank_fill(std::span<Byte> field) {
    std::replace(field.begin(), field.end(), Byte{0}, Byte{0x20});
}

void blank_fill_text_fields(MenuDocument& doc) {
    blank_fill(doc.title);
    blank_fill(doc.edition_line);
    for (auto& line : doc.intro_text) blank_fill(line);
    for (auto& line : doc.lower_intro_text) blank_fill(line);
    for (auto& topic : doc.topics) {
        blank_fill(topic.title);
        for (auto& line : topic.selections) blank_fill(line);
        for (auto& line : topic.commands) blank_fill(line);
    }
}

// Appends the fields in file order.
class FieldWriter {
public:
    void bytes(std::span<const Byte> field) {
        data_.insert(data_.end(), field.begin(), field.end());
    }
    void word(Word w) {
        data_.push_back(static_cast<Byte>(w & 0xFF));
        data_.push_back(static_cast<Byte>(w >> 8));
    }
    std::vector<Byte>& data() { return data_; }

private:
    std::vector<Byte> data_;
};

// Reads the fields in file order; a field that lies (even partly) past the end of the data is not
// read, so it keeps its previous value.
class FieldReader {
public:
    explicit FieldReader(std::span<const Byte> data, std::size_t limit)
        : data_(data.first(std::min(data.size(), limit))) {}
    bool bytes(std::span<Byte> field) {
        const bool complete = at_ + field.size() <= data_.size();
        if (complete) std::copy_n(data_.begin() + at_, field.size(), field.begin());
        at_ += field.size();
        return complete;
    }
    bool word(Word& w) {
        const bool complete = at_ + 2 <= data_.size();
        if (complete) w = static_cast<Word>(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return complete;
    }

    // Whether the data reached this offset, so every field before it was read.
    bool read_whole(std::size_t offset) const { return data_.size() >= offset; }

private:
    std::span<const Byte> data_;
    std::size_t at_ = 0;
};

std::vector<Byte> expand_line_ends(std::span<const Byte> data) {
    std::vector<Byte> file;
    file.reserve(data.size() + 64);
    for (Byte b : data) {
        if (b == 0x0A) file.push_back(0x0D);
        file.push_back(b);
    }
    return file;
}

std::vector<Byte> decode_line_ends(std::span<const Byte> file) {
    std::vector<Byte> data;
    data.reserve(file.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] == 0x0D && i + 1 < file.size() && file[i + 1] == 0x0A) continue;
        data.push_back(file[i]);
    }
    return data;
}

// The fields in file order, up to screensaver_enabled; the writer and both readers walk this one
// list, so they cannot disagree about the layout. `reserved` and `font` are what the caller stores
// or fills for those two fields (the readers discard reserved and shift the glyphs afterwards).
template <class Fields>
void walk_fields(MenuDocument& doc, Field<32>& reserved, TitleFont& font, Fields& f) {
    f.bytes(reserved);
    f.word(doc.hues.highlight_hue);
    f.bytes(doc.popup_command);
    f.bytes(font);
    f.word(doc.hues.outer_hue);
    f.word(doc.hues.text_hue);
    f.word(doc.hues.frame_hue);
    f.word(doc.hues.instruct_hue);
    f.word(doc.hues.highlight_frame_hue);
    f.word(doc.frame_style);
    f.bytes(doc.title);
    f.bytes(doc.edition_line);
    for (auto& line : doc.intro_text) f.bytes(line);
    for (auto& line : doc.lower_intro_text) f.bytes(line);
    for (auto& topic : doc.topics) f.bytes(topic.title);
    for (auto& topic : doc.topics)
        for (auto& line : topic.selections) f.bytes(line);
    for (auto& topic : doc.topics)
        for (auto& line : topic.commands) f.bytes(line);
    for (auto& topic : doc.topics) f.word(topic.line_count);
    f.word(doc.topic_count);
    f.word(doc.title_length);
    f.word(doc.box_column_count);
    f.word(doc.blink_area.blink_left);
    f.word(doc.blink_area.blink_right);
    f.word(doc.blink_area.blink_top);
    f.word(doc.blink_area.blink_bottom);
    f.word(doc.popup_enabled);
    f.word(doc.shading);
    f.bytes(doc.screensaver_command);
    f.word(doc.screensaver_enabled);
}

// Brings every value the drawing indexes with inside its range.
void keep_invariants(MenuDocument& doc) {
    doc.topic_count = std::min<Word>(doc.topic_count, topic_slots);
    for (auto& topic : doc.topics)
        topic.line_count = std::min<Word>(topic.line_count, lines_per_topic);
    doc.frame_style = std::min<Word>(doc.frame_style, frame_styles.size() - 1);
    doc.title_length = std::min<Word>(doc.title_length, max_title_length);
    doc.title[doc.title_length] = 0;
    // Only 1 turns shading on; any other value draws as 0 does.
    if (doc.shading != 1) doc.shading = 0;
}

void wait_for_one_key(pc::PC& pc) {
    // An extended key is two bytes; take both so no stray byte reaches the next reader.
    if (pc.read_key() == 0) pc.read_key();
}

}  // namespace

std::vector<Byte> encode_document(MenuDocument& doc) {
    blank_fill_text_fields(doc);
    TitleFont shifted = doc.title_font;
    for (Byte& b : shifted) b = static_cast<Byte>(b - glyph_shift);

    FieldWriter w;
    walk_fields(doc, doc.reserved, shifted, w);
    w.word(end_marker);
    w.word(doc.custom_background);
    return expand_line_ends(w.data());
}

void decode_document(std::span<const Byte> file, MenuDocument& doc, Reader reader) {
    const std::vector<Byte> data = decode_line_ends(file);
    FieldReader r(data, reader == Reader::runtime ? runtime_data_end : data.size());

    Field<32> reserved{};
    TitleFont glyphs{};
    walk_fields(doc, reserved, glyphs, r);
    const bool font_read = r.read_whole(font_end_offset);

    if (reader == Reader::builder) {
        // Files the builder writes hold the end marker here, so a reload of them always turns
        // the custom background off; only a 0 or 1 is taken.
        Word trailing = 0;
        const bool read = file.size() >= trailing_word_min_file_size && r.word(trailing);
        doc.custom_background = (read && trailing <= 1) ? trailing : 0;
    } else {
        // The pop-up command runs as a string of at most 48 characters.
        doc.popup_command[popup_width - 1] = 0;
    }

    keep_invariants(doc);
    if (font_read)
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            doc.title_font[i] = static_cast<Byte>(glyphs[i] + glyph_shift);
}

bool backup_file(pc::PC& pc, std::string_view backup_name, std::string_view file_name) {
    return pc.backup_file(backup_name, file_name);
}

bool save_document(TextScreen& screen, MenuDocument& doc) {
    pc::PC& pc = screen.pc();
    screen.clear_screen();
    screen.put_text(5, 45, 4, "Renaming Old Config File...", doc.hues.instruct_hue, 0);
    const std::vector<Byte> bytes = encode_document(doc);
    const auto result = pc.save_with_backup("CFG.MNN", "CFG.BAK", bytes, [&] {
        screen.put_text(5, 45, 5, "Saving New Configuration...", doc.hues.instruct_hue, 0);
    });
    if (result == pc::SaveResult::saved) return true;
    screen.put_text(28, 49, 15, "Cannot write CFG.MNN", doc.hues.highlight_hue, 0);
    wait_for_one_key(pc);
    return false;
}

bool load_document(TextScreen& screen, MenuDocument& doc) {
    pc::PC& pc = screen.pc();
    if (!pc.find_first("CFG.MNN", pc::dos_attr_directory)) {
        screen.put_text(28, 49, 15, "Cannot find CFG.MNN", doc.hues.highlight_hue, 0);
        wait_for_one_key(pc);
        return false;
    }
    const auto bytes = pc.read_file("CFG.MNN", document_file_limit);
    if (!bytes) return false;
    decode_document(*bytes, doc, Reader::builder);
    if (screen.mono_display != 0) force_mono_hues(doc.hues);
    return true;
}

bool load_runtime_document(TextScreen& screen, MenuDocument& doc) {
    const auto bytes = screen.pc().read_file("CFG.MEU", document_file_limit);
    if (!bytes) return false;
    decode_document(*bytes, doc, Reader::runtime);
    if (screen.mono_display != 0) force_mono_hues(doc.hues);
    return true;
}

bool load_screen_image(pc::PC& pc, std::string_view file_name, ScreenImage& image) {
    const auto bytes = pc.read_file(file_name, background_file_bytes);
    if (!bytes) return false;
    // Only whole cells: a short file fills the cells it holds and leaves the rest as they were.
    const std::size_t cells = std::min<std::size_t>(bytes->size() / 2, image.size());
    for (std::size_t i = 0; i < cells; ++i)
        image[i] = static_cast<pc::Cell>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
    return true;
}

bool screen_image_ice(pc::PC& pc, std::string_view file_name) {
    const auto bytes = pc.read_file(file_name, art::background_file_limit);
    return bytes && art::background_ice(*bytes);
}

}  // namespace menucore
