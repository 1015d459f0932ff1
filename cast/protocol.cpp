/*
 * Sorts a page message by its first byte; InputMessage only views the caller's buffer, which must
 * outlive it.
 */
#include "protocol.h"

namespace zinecast {

DecodedMessage decode_client_message(std::string_view message) {
    if (message.empty()) return MalformedMessage{"empty message"};
    switch (static_cast<ClientMessage>(message.front())) {
        case ClientMessage::input:
            return InputMessage{message.substr(1)};
    }
    return MalformedMessage{"unknown message type"};
}

}  // namespace zinecast
