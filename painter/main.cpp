#include "pc/terminal_pc.h"
#include "tintpad.h"

int main(int argc, char** argv) {
    return pc::run_on_terminal([&](pc::PC& pc) {
        tintpad::Tintpad t(pc);
        return t.run(argc, argv);
    });
}
