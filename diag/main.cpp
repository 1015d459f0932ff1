#include "diag.h"
#include "pc/terminal_pc.h"

int main(int argc, char** argv) {
    return pc::run_on_terminal([&](pc::PC& pc) { return diag::Diag(pc).run(argc, argv); });
}
