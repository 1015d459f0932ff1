// zineart: conversions, pictures and screen shots of text-mode art, on the command line.
#include "zineart.h"

int main(int argc, char** argv) { return zineart::run(argc, argv); }
