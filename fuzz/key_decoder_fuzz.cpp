// The key decoder on any bytes, split into reads at any points and at any times: it must never
// crash, hold bytes forever, or give a key or mouse event outside what the PC can deliver; and
// plain bytes (no Esc, no UTF-8) must each give exactly one key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "pc/key_decoder.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the Esc delay and the character set; then each chunk is
    // <length byte><gap byte><bytes>.
    pc::vt::KeyDecoder decoder(1 + data[0] % 50,
                               data[0] & 0x80 ? pc::vt::Charset::cp437 : pc::vt::Charset::utf8);
    decoder.set_modifier_query([n = 0u]() mutable { return n++ % 8; });
    std::int64_t now = 0;
    std::size_t events = 0, fed = 0;
    bool plain = true;
    auto take = [&] {
        while (auto e = decoder.next()) {
            ++events;
            switch (e->kind) {
                case pc::vt::InputEvent::Kind::key:
                    check(e->key != 0 && e->key <= 0x1FF && (e->key < 0x100 || e->key > 0x100));
                    break;
                case pc::vt::InputEvent::Kind::interrupt:
                case pc::vt::InputEvent::Kind::suspend:
                    break;
                case pc::vt::InputEvent::Kind::mouse:
                    check(e->buttons <= 7 && e->column >= 0 && e->row >= 0);
                    break;
            }
        }
    };
    for (std::size_t i = 1; i < size;) {
        const std::size_t length = std::min<std::size_t>(data[i] % 32 + 1, size - i - 1);
        const int gap = i + 1 < size ? data[i + 1] % 64 : 0;
        i += 2;
        if (i > size) break;
        const std::size_t n = std::min(length, size - i);
        for (std::size_t k = 0; k < n; ++k)
            if (data[i + k] == 0x1B || data[i + k] >= 0x80) plain = false;
        decoder.feed(std::span(data + i, n), now);
        fed += n;
        i += n;
        now += gap;
        decoder.expire(now);
        take();
        if (auto d = decoder.deadline()) check(*d >= now - 64);
    }
    decoder.expire(now + 10'000);
    take();
    check(!decoder.deadline().has_value());
    check(events <= fed + 1);
    if (plain) check(events == fed);
    return 0;
}
