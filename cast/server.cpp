/*
 * Keeps the set of live sessions and passes closing and the end of a child process on to each of
 * them, and builds the sandboxed program for a reader slot.
 */
#include "server.h"

#include <vector>

#include "log.h"

namespace zinecast {

// The gate reads its limits from the copy in options_, which is declared before gate_ and so is
// already built.
Server::Server(boost::asio::io_context& io, const Options& options, SandboxSetup sandbox)
    : io_(io), options_(options), sandbox_(std::move(sandbox)), gate_(options_.limits) {}

std::unique_ptr<Pty> Server::start_program(int slot, const ReaderTerminal& terminal,
                                           std::string& error) {
    return Pty::spawn(reader_plan(sandbox_, slot, terminal), error);
}

void Server::on_shut_down(std::function<void()> stop_listening) {
    stop_listening_.push_back(std::move(stop_listening));
}

void Server::shut_down() {
    if (closing_) return;
    closing_ = true;
    log_line("closing: ending " + std::to_string(sessions_.size()) + " sessions");
    for (auto& stop : stop_listening_) stop();
    // A session removes itself from the set as it ends, so walk a copy.
    const std::vector<Session*> live(sessions_.begin(), sessions_.end());
    for (Session* s : live) {
        // An earlier call in this walk may have destroyed this session, so the pointer is looked
        // up before it is used.
        if (sessions_.count(s)) s->shut_down();
    }
}

void Server::child_ended() {
    const std::vector<Session*> live(sessions_.begin(), sessions_.end());
    for (Session* s : live) {
        if (sessions_.count(s)) s->check_child();
    }
}

}  // namespace zinecast
