// Any bytes as a document file, read by both readers, then drawn as the builder and the runtime
// draw it: the outer frame, the title, the box column with each page, the introductory texts and
// the blink area. A read must leave every value inside the range the drawing indexes with, the
// drawing must stay inside the screen, and a save of the read document must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "menucore/document.h"
#include "menucore/document_file.h"
#include "menucore/text_screen.h"
#include "pc/scripted_pc.h"

namespace {

using namespace menucore;

void require(bool condition) {
    if (!condition) std::abort();
}

class PageHost : public ScreenHost {
public:
    explicit PageHost(MenuDocument& doc) : doc_(doc) {}
    TextScreen* screen = nullptr;
    int hidden = 0;
    void hide_pointer() override { ++hidden; }
    void show_pointer() override { --hidden; }
    // The page of a topic: its lines in use, as the runtime's bar moves over them.
    void paint_page(int box) override {
        require(box >= 0 && box < topic_slots);
        auto& topic = doc_.topics.at(static_cast<std::size_t>(box));
        for (int i = 0; i < topic.line_count; ++i)
            screen->put_text(28, 77, 8 + i, topic.selections.at(static_cast<std::size_t>(i)),
                             doc_.hues.text_hue, 0);
    }

private:
    MenuDocument& doc_;
};

void check_invariants(const MenuDocument& doc) {
    require(doc.topic_count <= topic_slots);
    for (const auto& topic : doc.topics) require(topic.line_count <= lines_per_topic);
    require(doc.frame_style < frame_styles.size());
    require(doc.title_length <= max_title_length);
    require(doc.title.at(doc.title_length) == 0);
    require(doc.shading <= 1);
}

void draw(MenuDocument& doc, Flavor flavor, bool monochrome, Word custom,
          std::span<const std::uint8_t> data) {
    pc::ScriptedPC machine(pc::ScriptedOptions{.directory = ".", .monochrome = monochrome});
    ScreenImage image{};
    for (std::size_t i = 0; i < image.size() && 2 * i + 1 < data.size(); ++i)
        image[i] = static_cast<pc::Cell>(data[2 * i] | (data[2 * i + 1] << 8));
    Word custom_background = custom;
    PageHost host(doc);
    TextScreen screen(machine, flavor, doc, image, custom_background, host);
    host.screen = &screen;
    const auto& hues = doc.hues;
    const auto& style = frame_styles.at(doc.frame_style);

    screen.detect_display();
    screen.clear_screen();
    screen.box_mode = 0;
    screen.draw_frame(0, 79, 0, 22, hues.outer_hue, style);
    screen.draw_title();
    screen.put_text(26, 52, 6, doc.edition_line, hues.highlight_hue, 0);
    screen.box_mode = 1;
    screen.draw_frame(26, 77, 7, 20, hues.frame_hue, style);
    screen.box_mode = 0;
    std::array<Field<topic_title_width>, 5> titles{};
    for (std::size_t k = 0; k < titles.size(); ++k) titles[k] = doc.topics[k].title;
    screen.draw_boxes(doc.topic_count, hues.text_hue, titles);
    for (int k = 0; k < doc.topic_count; ++k) {
        screen.draw_box(7 + 3 * k, doc.topics.at(static_cast<std::size_t>(k)).title,
                        hues.highlight_hue);
        screen.draw_box(7 + 3 * k, doc.topics.at(static_cast<std::size_t>(k)).title, hues.text_hue);
    }

    screen.clear_screen();
    for (int i = 0; i < intro_lines; ++i)
        screen.put_text(28, 77, 8 + i, doc.intro_text.at(static_cast<std::size_t>(i)),
                        hues.text_hue, 0);
    for (int i = 0; i < lower_intro_lines; ++i)
        screen.put_text(28, 77, 16 + i, doc.lower_intro_text.at(static_cast<std::size_t>(i)),
                        hues.text_hue, 0);
    const auto& blink = doc.blink_area;
    for (int row = blink.blink_top; row < blink.blink_bottom && row < pc::screen_rows; ++row)
        screen.recolour(blink.blink_left, blink.blink_right - blink.blink_left, row, 0xF0);
    screen.draw_clock(data.empty() ? 0 : data[0] % 24, data.size() < 2 ? 0 : data[1] % 60);
    require(screen.char_at(-1, 0) == 0 && screen.char_at(80, 24) == 0);
    // Every primitive shows the pointer again after hiding it; only the two clears leave it hidden.
    require(host.hidden == 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const bool monochrome = size > 0 && (data[size - 1] & 1) != 0;

    MenuDocument builder_doc = default_document();
    decode_document(file, builder_doc, Reader::builder);
    check_invariants(builder_doc);
    require(builder_doc.custom_background <= 1);
    draw(builder_doc, Flavor::builder, monochrome, builder_doc.custom_background, file);

    MenuDocument runtime_doc = default_document();
    runtime_doc.custom_background = 0x1234;
    decode_document(file, runtime_doc, Reader::runtime);
    check_invariants(runtime_doc);
    require(runtime_doc.popup_command.back() == 0);
    require(runtime_doc.custom_background == 0x1234);
    draw(runtime_doc, Flavor::runtime, monochrome, size > 2 ? data[2] & 1 : 0, file);

    // A save of what was read reads back the same document.
    MenuDocument saved = builder_doc;
    const auto bytes = encode_document(saved);
    MenuDocument reread = default_document();
    decode_document(bytes, reread, Reader::builder);
    saved.title.at(saved.title_length) = 0;
    saved.custom_background = 0;
    require(encode_document(reread) == encode_document(saved));
    return 0;
}
