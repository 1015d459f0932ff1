// The SSH side: readers connect with any user name and no password and get the magazine on their
// own terminal. A session channel with a shell is all there is: commands, subsystems, forwarding
// of ports, agents or X11 are refused.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <string>

#include "server.h"

namespace zinecast {

// The host key file: loaded, or made (private to its owner) when it does not exist yet.
// Returns an empty string on success, else what failed.
std::string prepare_host_key(const std::string& path);
// Where the host key lives by default: $XDG_STATE_HOME/zinecast/ssh_host_key.
std::string default_host_key_path();

// Starts accepting on an endpoint already bound and listening; false (and why) when the host
// key cannot be used.
bool serve_ssh(Server& server, boost::asio::ip::tcp::acceptor acceptor, const std::string& host_key,
               std::string& error);

}  // namespace zinecast
