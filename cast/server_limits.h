// The limits one zinecast server keeps. Every number that bounds what a reader or a stranger can
// make the server hold lives here, is set once from the command line, and is checked before use.
#pragma once

#include <chrono>
#include <cstddef>

namespace zinecast {

struct Limits {
    // Readers served at once; the next one is told the magazine is full.
    int readers = 64;
    // A session with no key from its reader for this long ends.
    std::chrono::milliseconds idle{std::chrono::minutes(30)};
    // Connections not yet a reader (HTTP requests, handshakes) beyond the readers themselves.
    int pending_connections = 64;
    // Time a connection may take to become a reader (request, WebSocket or SSH handshake).
    std::chrono::milliseconds handshake{std::chrono::seconds(10)};
    // A WebSocket message larger than this closes its session.
    std::size_t message_bytes = 4096;
    // An HTTP request (line and headers) larger than this is refused.
    std::size_t request_bytes = 8192;
    // Keys waiting for a reader's program; more are dropped until it reads them.
    std::size_t input_queue_bytes = 16 * 1024;
    // Output waiting for a reader's connection; beyond it the program's output is not read, so
    // only that program waits.
    std::size_t output_queue_bytes = 64 * 1024;
    // A reader whose connection takes no output for this long is gone.
    std::chrono::milliseconds write_stall{std::chrono::seconds(60)};
};

// What each reader's sandbox may use.
struct SandboxLimits {
    unsigned long processes = 32;
#ifdef ZINECAST_NO_MEMORY_LIMIT
    // Sanitizer builds: their programs reserve terabytes of address space for shadow memory.
    unsigned long memory_bytes = 0;
#else
    unsigned long memory_bytes = 512ul << 20;  // address space of each process; 0: no limit
#endif
    unsigned long cpu_seconds = 600;        // processor time of each process
    unsigned long tmp_bytes = 16ul << 20;   // the private /tmp
    unsigned long file_bytes = 16ul << 20;  // largest file a process may write
};

}  // namespace zinecast
