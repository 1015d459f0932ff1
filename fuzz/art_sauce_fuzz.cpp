// The SAUCE reader on any file end: the content and comments lie inside the file, and a record
// that was read is written back to the same fields.
#include "art_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const art::SauceSplit split = art::split_sauce(file);
    art_fuzz::check(split.content.data() == data || split.content.empty());
    art_fuzz::check(split.content.size() <= size);
    if (!split.sauce) return 0;
    const art::Sauce& sauce = *split.sauce;
    art_fuzz::check(sauce.title.size() <= 35 && sauce.font_name.size() <= 22);
    art_fuzz::check(sauce.comments.size() <= art::sauce_max_comments);
    art::Bytes again(split.content.begin(), split.content.end());
    const art::Bytes tail = art::encode_sauce(sauce, again.size());
    again.insert(again.end(), tail.begin(), tail.end());
    const art::SauceSplit back = art::split_sauce(again);
    art_fuzz::check(back.sauce.has_value());
    art::Sauce expected = sauce;
    expected.file_size = static_cast<std::uint32_t>(split.content.size());
    art_fuzz::check(*back.sauce == expected);
    return 0;
}
