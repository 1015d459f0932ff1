// zinevue: the reader's menu, on the terminal.
#include "pc/terminal_pc.h"
#include "zinevue.h"

int main(int argc, char** argv) {
    return pc::run_on_terminal([&](pc::PC& pc) {
        zinevue::Zinevue program(pc);
        return program.run(argc, argv);
    });
}
