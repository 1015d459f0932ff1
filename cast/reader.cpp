/*
 * Moves bytes both ways between a program's terminal and a ReaderConnection, with flags that allow
 * one terminal read, one input write and one output piece at a time. Output passes from
 * read_output through pending_output_ to flush, and output_sent starts the next round. At the end
 * ending_ is set and flush reports the reason once pending output is gone; a stall reports at
 * once. A null connection_ marks a stopped Reader. Nothing is locked, so calls and handlers must
 * not overlap.
 */
#include "reader.h"

#include <unistd.h>

#include <boost/asio/write.hpp>

#include "log.h"

namespace zinecast {

namespace asio = boost::asio;

std::string farewell_text(EndReason why) {
    // Mouse reports off, cursor shown, colours reset, the normal screen back.
    std::string text =
        "\x1b[?1003l\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?25h\x1b[0m\x1b[?1049l\r\n";
    switch (why) {
        case EndReason::server_closing:
            return text + "The magazine has closed.\r\n";
        case EndReason::idle:
            return text + "The session has ended: no key was pressed for a long time.\r\n";
        case EndReason::program_ended:
        case EndReason::stalled:
            break;
    }
    return text;
}

// terminal_ gets a duplicate descriptor because it closes the one it holds, as the Pty does its
// own.
Reader::Reader(asio::io_context& io, const Limits& limits, ReaderConnection& connection,
               std::unique_ptr<Pty> pty)
    : limits_(limits),
      connection_(&connection),
      pty_(std::move(pty)),
      terminal_(io, dup(pty_->master())),
      idle_timer_(io),
      stall_timer_(io) {}

Reader::~Reader() { stop(); }

// A shared_ptr must own the Reader by now, or shared_from_this throws; the constructor could not
// do this work.
void Reader::start() {
    arm_idle();
    read_output();
}

// A waiting read holds a shared_ptr to the Reader, so its owner letting go does not destroy it;
// closing terminal_ aborts the read and releases that hold. connection_ is cleared first so that
// handlers run later find it null and do nothing.
void Reader::stop() {
    connection_ = nullptr;
    idle_timer_.cancel();
    stall_timer_.cancel();
    boost::system::error_code ignored;
    terminal_.close(ignored);
    pty_.reset();  // ends and reaps the program
}

// A new expiry cancels the earlier wait, whose handler then gets an error and does nothing. Output
// and resizing do not call this, so they keep no session alive.
void Reader::arm_idle() {
    idle_timer_.expires_after(limits_.idle);
    idle_timer_.async_wait([self = weak_from_this()](boost::system::error_code ec) {
        auto me = self.lock();
        if (!ec && me && me->connection_) me->end(EndReason::idle);
    });
}

void Reader::read_output() {
    if (reading_ || ending_ || !connection_) return;
    if (pending_output_.size() >= limits_.output_queue_bytes) return;  // resumes in output_sent
    reading_ = true;
    terminal_.async_read_some(
        asio::buffer(read_buffer_),
        [self = shared_from_this()](boost::system::error_code ec, std::size_t n) {
            self->reading_ = false;
            if (!self->connection_) return;
            if (ec) {
                // EIO: every process holding the terminal has gone, the program with them.
                if (ec != asio::error::operation_aborted) {
                    self->ending_ = true;
                    self->end_reason_ = EndReason::program_ended;
                    self->flush();
                }
                return;
            }
            self->pending_output_.append(self->read_buffer_, n);
            self->flush();
            self->read_output();
        });
}

// Sends all that is pending as one piece: three reads of 100 bytes during a send become one piece
// of 300. The end is reported only with nothing pending or in flight; until then output_sent calls
// back here.
void Reader::flush() {
    if (!connection_ || sending_) return;
    if (!pending_output_.empty()) {
        sending_ = true;
        stall_timer_.expires_after(limits_.write_stall);
        stall_timer_.async_wait([self = weak_from_this()](boost::system::error_code ec) {
            auto me = self.lock();
            if (!ec && me && me->connection_ && me->sending_) {
                log_line("reader " + std::to_string(me->pid()) + " ended: output not taken");
                auto* c = me->connection_;
                me->stop();
                c->session_ended(EndReason::stalled);
            }
        });
        std::string piece;
        piece.swap(pending_output_);
        connection_->send_output(std::move(piece));
        return;
    }
    if (ending_) {
        auto* c = connection_;
        const EndReason why = end_reason_;
        stop();
        c->session_ended(why);
    }
}

void Reader::output_sent() {
    sending_ = false;
    stall_timer_.cancel();
    flush();
    read_output();
}

void Reader::input(std::string_view bytes) {
    if (!connection_ || ending_) return;
    arm_idle();
    // With a cap of 10 and 7 bytes queued, 5 new bytes find room for 3 and 2 are dropped. Bytes
    // already in input_in_flight_ do not count.
    const std::size_t room = limits_.input_queue_bytes > input_queue_.size()
                                 ? limits_.input_queue_bytes - input_queue_.size()
                                 : 0;
    if (bytes.size() > room) {
        if (dropped_input_ == 0) {
            log_line("reader " + std::to_string(pid()) + ": input over the cap, dropped");
        }
        dropped_input_ += bytes.size() - room;
        bytes = bytes.substr(0, room);
    }
    input_queue_.append(bytes);
    write_input();
}

void Reader::write_input() {
    if (writing_input_ || input_queue_.empty() || !connection_) return;
    writing_input_ = true;
    // The buffer must stay unchanged until async_write completes, so new keys gather in
    // input_queue_ meanwhile.
    input_in_flight_.swap(input_queue_);
    input_queue_.clear();
    asio::async_write(terminal_, asio::buffer(input_in_flight_),
                      [self = shared_from_this()](boost::system::error_code ec, std::size_t) {
                          self->writing_input_ = false;
                          self->input_in_flight_.clear();
                          if (ec || !self->connection_) return;
                          self->write_input();
                      });
}

void Reader::resize(unsigned short columns, unsigned short rows) {
    if (pty_) pty_->resize(columns, rows);
}

void Reader::finish(EndReason why) { end(why); }

void Reader::end(EndReason why) {
    if (ending_) return;
    ending_ = true;
    end_reason_ = why;
    pending_output_.append(farewell_text(why));
    idle_timer_.cancel();
    // The program goes now; the output already read still reaches the reader.
    boost::system::error_code ignored;
    terminal_.cancel(ignored);
    pty_.reset();
    flush();
}

void Reader::check_child() {
    if (pty_ && connection_ && !ending_ && pty_->poll_exited()) {
        // Whatever the program wrote last is still in the terminal: take it before ending, since
        // a process it left behind may keep the terminal open and no end-of-file would come.
        for (;;) {
            // spawn made this descriptor non-blocking, so an emptied terminal returns -1 here
            // instead of holding up the server.
            const ssize_t n = ::read(pty_->master(), read_buffer_, sizeof read_buffer_);
            if (n <= 0) break;
            pending_output_.append(read_buffer_, static_cast<std::size_t>(n));
        }
        ending_ = true;
        end_reason_ = EndReason::program_ended;
        flush();
    }
}

}  // namespace zinecast
