// The BIN reader on any bytes (the first byte picks the width, or 0 for the SAUCE record's).
#include "art_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    art_fuzz::read_write_read(art::Format::bin, {data + 1, size - 1}, data[0]);
    return 0;
}
