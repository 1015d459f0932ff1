// The XBin reader on any bytes: header, palette, font, raw or compressed cells.
#include "art_fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    art_fuzz::read_write_read(art::Format::xbin, {data, size}, 0);
    return 0;
}
