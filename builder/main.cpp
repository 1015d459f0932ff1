// zinekit: the menu builder on the terminal.
#include "pc/terminal_pc.h"
#include "zinekit.h"

int main(int argc, char** argv) {
    return pc::run_on_terminal([&](pc::PC& pc) { return zinekit::Zinekit(pc).run(argc, argv); });
}
