// The ANSI art reader on any bytes (the first byte picks the width): it stays inside its limits,
// and what it reads comes back unchanged through the writer.
#include "art_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int width = data[0] < 128 ? 80 : 1 + data[0] % 160;
    art_fuzz::read_write_read(art::Format::ansi, {data + 1, size - 1}, width);
    return 0;
}
