// zinecast: serves a magazine to web browsers and SSH clients, a sandboxed zinevue per reader.
#include <string_view>
#include <vector>

#include "zinecast.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> arguments(argv + 1, argv + argc);
    return zinecast::run(arguments);
}
