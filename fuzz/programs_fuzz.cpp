// Any bytes as a magazine directory, a program and a script of keys, mouse and idle time (see the
// monkey header): the run must hold every rule the monkey watches, or the input is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "../tests/robustness/program_monkey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = monkey::run_monkey(std::span<const std::uint8_t>(data, size)).fault;
    if (!fault.empty()) {
        std::fprintf(stderr, "programs_fuzz: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
