// zinecast: serves a magazine to web browsers and SSH clients, a sandboxed zinevue per reader.
#include "zinecast.h"

int main(int argc, char** argv) { return zinecast::run(argc, argv); }
