// What the web page and the server say to each other over the WebSocket.
//
// Page to server: each message is one type byte and its data. Only keys (and the mouse reports the
// terminal makes of clicks) travel this way; anything else is a fault and ends the session.
// Server to page: binary messages of the program's terminal output, as it is. The session's end
// is the close frame: its code says why (the page explains it), its reason says so in words.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace zinecast {

enum class ClientMessage : char {
    input = '0',  // the rest is bytes for the reader's terminal
};

struct InputMessage {
    std::string_view bytes;
};
struct MalformedMessage {
    std::string_view why;
};
using DecodedMessage = std::variant<InputMessage, MalformedMessage>;

DecodedMessage decode_client_message(std::string_view message);

// Close codes the page knows. 1000-1011 are the WebSocket protocol's own; 4000 and above ours.
enum class CloseCode : std::uint16_t {
    program_ended = 1000,  // the reader left the magazine
    server_closing = 1001,
    protocol_error = 1002,
    malformed = 1007,
    too_big = 1009,
    idle = 4000,
    full = 4001,
    stalled = 4002,  // output was not taken for too long
    failed = 4003,   // the reader's program could not start
};

}  // namespace zinecast
