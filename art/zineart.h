// zineart: the art scene's files in and out of a magazine. Converts between ANSI art, BIN, XBin,
// code page 437 text and menu backgrounds, draws pictures, describes files, and takes screen
// shots of a magazine's menu as zinevue shows it.
#pragma once

namespace zineart {

// The whole program: 0 done, 1 failed ("zineart: message" on stderr, no output file replaced),
// 2 a command line it does not understand.
int run(int argc, const char* const* argv);

}  // namespace zineart
