// What every connection of one zinecast shares: the limits, the admission gate, the way readers'
// programs are started, and the list of live sessions the server ends when it is told to close.
// Everything runs on one io_context on one thread: no locks, no thread per reader.
#pragma once

#include <boost/asio/io_context.hpp>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "gate.h"
#include "options.h"
#include "pty_process.h"
#include "sandbox.h"
#include "server_limits.h"

namespace zinecast {

// A live connection, as the server sees it.
class Session {
public:
    // The server is closing: end the session, telling the reader.
    virtual void shut_down() = 0;
    // Some child ended: the session looks whether it was its program.
    virtual void check_child() = 0;

protected:
    ~Session() = default;
};

class Server {
public:
    Server(boost::asio::io_context& io, const Options& options, SandboxSetup sandbox);

    boost::asio::io_context& io() { return io_; }
    const Limits& limits() const { return options_.limits; }
    const Options& options() const { return options_; }
    Gate& gate() { return gate_; }
    bool closing() const { return closing_; }

    void add(Session* s) { sessions_.insert(s); }
    void remove(Session* s) { sessions_.erase(s); }
    std::size_t sessions() const { return sessions_.size(); }

    // A reader's program in its sandbox, on a terminal of the given kind.
    std::unique_ptr<Pty> start_program(int slot, const ReaderTerminal& terminal,
                                       std::string& error);

    // Ends every session (each reader told), stops accepting; the loop ends when all are gone.
    void shut_down();
    void child_ended();
    // Called by listeners so shut_down() can close them.
    void on_shut_down(std::function<void()> stop_listening);

private:
    boost::asio::io_context& io_;
    Options options_;
    SandboxSetup sandbox_;
    Gate gate_;
    std::set<Session*> sessions_;
    std::vector<std::function<void()>> stop_listening_;
    bool closing_ = false;
};

}  // namespace zinecast
