// The web side: an HTTP listener serving the page and its assets, and the WebSocket that joins
// the page's terminal to a reader's program.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include "server.h"

namespace zinecast {

// Starts accepting on an endpoint already bound and listening.
void serve_web(Server& server, boost::asio::ip::tcp::acceptor acceptor);

}  // namespace zinecast
