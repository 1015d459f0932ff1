// One reader's program and the traffic between it and the reader's connection, whatever carries
// it (WebSocket or SSH channel). The connection owns the Reader and the Reader owns the Pty.
//
// Output from the program is coalesced: while the connection sends one piece, everything the
// program writes meanwhile gathers into the next piece, and past a byte cap the program's output
// is no longer read, so a slow reader makes only their own program wait. Keys go to the program
// one write at a time behind a capped queue. The session ends when the program ends, when the
// reader stays idle too long, when the connection takes no output for too long, or when the
// server closes; the connection is told why once all output before the end has been sent.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "pty_process.h"
#include "server_limits.h"

namespace zinecast {

enum class EndReason { program_ended, idle, stalled, server_closing };

// What a reader's terminal is sent when the server ends the session: the modes the killed
// program had set are undone, then the reason in words.
std::string farewell_text(EndReason why);

class ReaderConnection {
public:
    // Send these bytes, then call Reader::output_sent(); never called again before that.
    virtual void send_output(std::string bytes) = 0;
    // The session is over: close the connection. No output is in flight when this is called,
    // except for `stalled`, where the piece in flight will never be taken.
    virtual void session_ended(EndReason why) = 0;

protected:
    ~ReaderConnection() = default;
};

class Reader : public std::enable_shared_from_this<Reader> {
public:
    Reader(boost::asio::io_context& io, const Limits& limits, ReaderConnection& connection,
           std::unique_ptr<Pty> pty);
    ~Reader();

    void start();
    void input(std::string_view bytes);
    void output_sent();
    void resize(unsigned short columns, unsigned short rows);
    // Ends the session: the program goes at once, the output read so far and a word on why
    // reach the reader, then the connection is told.
    void finish(EndReason why);
    // The child may have ended (a SIGCHLD arrived).
    void check_child();
    // Ends the program now; nothing more reaches the connection.
    void stop();

    pid_t pid() const { return pty_ ? pty_->pid() : -1; }
    std::size_t dropped_input() const { return dropped_input_; }

private:
    void read_output();
    void write_input();
    void flush();
    void end(EndReason why);
    void arm_idle();

    const Limits& limits_;
    ReaderConnection* connection_;
    std::unique_ptr<Pty> pty_;
    boost::asio::posix::stream_descriptor terminal_;
    boost::asio::steady_timer idle_timer_, stall_timer_;
    char read_buffer_[16 * 1024];
    std::string pending_output_;
    std::string input_queue_, input_in_flight_;
    bool reading_ = false, sending_ = false, writing_input_ = false;
    bool ending_ = false;  // no more output will come: end once what is pending is sent
    EndReason end_reason_ = EndReason::program_ended;
    std::size_t dropped_input_ = 0;
};

}  // namespace zinecast
