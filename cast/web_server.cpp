/*
 * Serves web pages and readers' WebSockets from one port with Boost.Beast. The listener gives each
 * admitted connection to an HttpSession, which answers requests one after another until one asks
 * for a WebSocket on the session path; the stream then moves into a WebSession. That one takes a
 * reader slot, completes the handshake, starts the program, and carries keys to the Reader and
 * output back. The place among waiting connections passes along with the stream and is given back
 * when the handshake is done, or by a destructor if it never is.
 */
#include "web_server.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <optional>

#include "http_routes.h"
#include "log.h"
#include "protocol.h"
#include "reader.h"

namespace zinecast {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The ways a connection ends in ordinary use, such as a closed tab or a timeout. fail() keeps
// these out of the log.
bool expected_ending(beast::error_code ec) {
    return ec == asio::error::operation_aborted || ec == asio::error::eof ||
           ec == asio::error::connection_reset || ec == asio::error::broken_pipe ||
           ec == beast::error::timeout || ec == websocket::error::closed ||
           ec == http::error::end_of_stream;
}

void fail(beast::error_code ec, const char* step, const std::string& who) {
    if (expected_ending(ec)) return;
    log_line(who + ": " + step + ": " + ec.message());
}

std::string peer_of(const tcp::socket& socket) {
    // The client may be gone already, and then there is no address to ask for. Passing ec turns
    // that into a placeholder name instead of an exception.
    beast::error_code ec;
    const auto e = socket.remote_endpoint(ec);
    if (ec) return "web ?";
    return "web " + e.address().to_string() + ":" + std::to_string(e.port());
}

// One reader's WebSocket: owns the stream and the Reader.
class WebSession final : public std::enable_shared_from_this<WebSession>,
                         public Session,
                         public ReaderConnection {
public:
    WebSession(Server& server, beast::tcp_stream stream, std::string who)
        : server_(server), ws_(std::move(stream)), who_(std::move(who)) {
        server_.add(this);
    }
    // Every path to the end comes through here, so the slot and the waiting place are given back
    // here if still held.
    ~WebSession() {
        if (reader_) reader_->stop();
        if (slot_) server_.gate().release_reader(*slot_);
        if (counted_) server_.gate().release_connection();
        server_.remove(this);
    }

    void run(http::request<http::empty_body> request) {
        ws_.read_message_max(server_.limits().message_bytes);
        ws_.auto_fragment(false);  // each piece of output is one frame
        websocket::stream_base::timeout t{};
        t.handshake_timeout = server_.limits().handshake;
        t.idle_timeout = std::chrono::seconds(30);  // a peer that answers no ping is gone
        // Beast sends a ping after half the idle time, here 15 seconds, and fails the pending read
        // with a timeout if nothing has come by 30. A reader who presses no key but whose browser
        // answers the pings is not cut off by this.
        t.keep_alive_pings = true;
        ws_.set_option(t);
        ws_.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& r) { r.set(http::field::server, "zinecast"); }));
        // The slot is asked for now but looked at only in accepted(), because the close code and
        // text that turn a reader away can be sent only once the WebSocket is open.
        slot_ = server_.gate().admit_reader(who_);
        ws_.async_accept(request,
                         [self = shared_from_this()](beast::error_code ec) { self->accepted(ec); });
    }

    void shut_down() override {
        if (reader_) {
            reader_->finish(EndReason::server_closing);
        } else if (!closing_) {
            close(CloseCode::server_closing, "The magazine has closed.");
        } else {
            beast::get_lowest_layer(ws_).close();  // a close the peer does not answer
        }
    }
    void check_child() override {
        if (reader_) reader_->check_child();
    }

    void send_output(std::string bytes) override {
        // Beast reads from out_ until the write's handler runs and allows one write at a time. The
        // next piece may therefore come only after output_sent().
        out_ = std::move(bytes);
        ws_.binary(true);
        ws_.async_write(asio::buffer(out_),
                        [self = shared_from_this()](beast::error_code ec, std::size_t) {
                            if (ec) return fail(ec, "write", self->who_);
                            if (self->reader_) self->reader_->output_sent();
                        });
    }

    void session_ended(EndReason why) override {
        switch (why) {
            case EndReason::program_ended:
                return close(CloseCode::program_ended, "The session has ended.");
            case EndReason::idle:
                return close(CloseCode::idle, "No key was pressed for a long time.");
            case EndReason::server_closing:
                return close(CloseCode::server_closing, "The magazine has closed.");
            case EndReason::stalled:
                // A write is in flight and will never finish: drop the connection.
                closing_ = true;
                // Closing the socket makes the stuck write and the pending read end with an error,
                // and their handlers then let go of the session.
                beast::get_lowest_layer(ws_).close();
                return;
        }
    }

private:
    void accepted(beast::error_code ec) {
        // Nothing new is started after a failed handshake, so the object goes with this handler
        // and its destructor gives back the slot and the waiting place.
        if (ec) return fail(ec, "accept", who_);
        // From here the connection is a reader (or turned away), not a waiting stranger.
        server_.gate().release_connection();
        counted_ = false;
        // The server may have begun to close while the handshake was under way, so no program is
        // started then.
        if (server_.closing()) return close(CloseCode::server_closing, "The magazine has closed.");
        if (!slot_) return close(CloseCode::full, "The magazine is full, try later.");
        std::string error;
        auto pty = server_.start_program(*slot_, ReaderTerminal{}, error);
        if (!pty) {
            log_line(who_ + ": start the reader's program: " + error);
            return close(CloseCode::failed, "The magazine could not be opened.");
        }
        log_line(who_ + ": reader " + std::to_string(pty->pid()) + " in slot " +
                 std::to_string(*slot_));
        reader_ = std::make_shared<Reader>(server_.io(), server_.limits(), *this, std::move(pty));
        reader_->start();
        read();
    }

    // Beast answers pings and sees the peer's close only while a read is under way, so one is kept
    // pending until the session closes.
    void read() {
        ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            self->received(ec);
        });
    }

    void received(beast::error_code ec) {
        if (ec) {
            if (ec == beast::error::timeout) {
                log_line(who_ + ": no answer to pings, closed");
            } else if (ec == websocket::error::message_too_big) {
                log_line(who_ + ": message over " + std::to_string(server_.limits().message_bytes) +
                         " bytes, closed");
            } else {
                fail(ec, "read", who_);
            }
            if (reader_) reader_->stop();  // the reader has gone: so does their program
            return;
        }
        const auto data = in_.cdata();
        // A view into in_, not a copy, so in_ may be consumed only after the message has been
        // decoded and its bytes handed on. flat_buffer keeps the message in one run of memory, so
        // one view covers it.
        const std::string_view message(static_cast<const char*>(data.data()), data.size());
        const DecodedMessage decoded = decode_client_message(message);
        if (const auto* input = std::get_if<InputMessage>(&decoded)) {
            if (reader_) reader_->input(input->bytes);
        } else {
            log_line(who_ + ": " + std::string(std::get<MalformedMessage>(decoded).why) +
                     ", closed");
            in_.consume(in_.size());
            if (reader_) reader_->stop();
            return close(CloseCode::malformed, "Malformed message.");
        }
        in_.consume(in_.size());
        // Once a close has begun, async_close does its own reading up to the peer's close frame,
        // and further keys do not matter.
        if (!closing_) read();
    }

    // The first reason wins: later calls return at once, and only one close frame is sent.
    void close(CloseCode code, const char* reason) {
        if (closing_) return;
        closing_ = true;
        websocket::close_reason r(static_cast<websocket::close_code>(code), reason);
        ws_.async_close(r, [self = shared_from_this()](beast::error_code ec) {
            if (ec) fail(ec, "close", self->who_);
        });
    }

    Server& server_;
    websocket::stream<beast::tcp_stream> ws_;
    std::string who_;
    std::optional<int> slot_;
    // Starts true because the place was taken for the HttpSession, which hands it over with the
    // stream.
    bool counted_ = true;
    bool closing_ = false;
    std::shared_ptr<Reader> reader_;
    beast::flat_buffer in_;
    std::string out_;
};

// One HTTP connection before it becomes a WebSocket: requests answered from handle_request.
class HttpSession final : public std::enable_shared_from_this<HttpSession>, public Session {
public:
    // who_ is declared before stream_ and so is set first, while the socket still has its address
    // and has not been moved away.
    HttpSession(Server& server, tcp::socket socket)
        : server_(server), who_(peer_of(socket)), stream_(std::move(socket)) {
        server_.add(this);
    }
    ~HttpSession() {
        if (counted_) server_.gate().release_connection();
        server_.remove(this);
    }

    void run() { read(); }
    // The pending read or write ends with an error, and its handler drops the last reference to
    // this object.
    void shut_down() override { stream_.close(); }
    void check_child() override {}

private:
    void read() {
        // A parser serves a single message, so each request on a kept connection gets a new one.
        // buffer_ stays, as it may already hold the start of the next request.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(server_.limits().request_bytes));
        parser_->body_limit(0);
        // The deadline starts afresh for each request and goes on running while the answer is
        // written. With the default of 10 seconds, a kept connection that asks for nothing is
        // closed after that time.
        stream_.expires_after(server_.limits().handshake);
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->received(ec); });
    }

    void received(beast::error_code ec) {
        if (ec) {
            if (ec == http::error::header_limit || ec == http::error::body_limit) {
                log_line(who_ + ": request too large, closed");
            } else {
                fail(ec, "read", who_);
            }
            return stream_.close();
        }
        auto request = parser_->release();
        if (websocket::is_upgrade(request) && request.target() == session_path) {
            // The connection stays counted as waiting until its handshake is done.
            counted_ = false;
            // The WebSocket stream keeps its own timeouts, set in WebSession::run(), and a
            // deadline left on the layer below would interfere with them.
            stream_.expires_never();
            std::make_shared<WebSession>(server_, std::move(stream_), who_)
                ->run(std::move(request));
            return;
        }
        // The views point into request, which stays in place until the answer has been built.
        const Response r = handle_request(Request{
            std::string_view(request.method_string().data(), request.method_string().size()),
            std::string_view(request.target().data(), request.target().size()),
            server_.gate().full()});
        // async_write keeps only a reference, so the write handler holds the response until it has
        // been sent.
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(request.version());
        response->result(r.status);
        response->set(http::field::server, "zinecast");
        response->set(http::field::content_type, r.content_type);
        response->set(http::field::cache_control, "no-cache");
        response->set("X-Content-Type-Options", "nosniff");
        response->set("Content-Security-Policy",
                      "default-src 'self'; style-src 'self' 'unsafe-inline'; "
                      "frame-ancestors 'none'");
        if (r.allow_header) response->set(http::field::allow, "GET, HEAD");
        // A HEAD request gets the length but not the body: for a page of 1200 bytes,
        // Content-Length says 1200 and nothing follows the headers.
        if (request.method() != http::verb::head) response->body() = std::string(r.body);
        response->content_length(r.body.size());
        response->keep_alive(request.keep_alive() && !server_.closing());
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code e, std::size_t) {
                              if (e) return self->fail_write(e);
                              // The next request is read only after this answer has gone, so the
                              // answers keep the order of the requests.
                              if (response->keep_alive()) return self->read();
                              beast::error_code ignored;
                              self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                          });
    }

    void fail_write(beast::error_code ec) { fail(ec, "write", who_); }

    Server& server_;
    std::string who_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_{8192};
    std::optional<http::request_parser<http::empty_body>> parser_;
    bool counted_ = true;
};

class WebListener final : public std::enable_shared_from_this<WebListener> {
public:
    WebListener(Server& server, tcp::acceptor acceptor)
        : server_(server), acceptor_(std::move(acceptor)) {}

    void run() {
        server_.on_shut_down([self = shared_from_this()] {
            beast::error_code ignored;
            self->acceptor_.close(ignored);
        });
        accept();
    }

private:
    void accept() {
        acceptor_.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket s) {
            // shut_down() closes the acceptor, which ends the wait with this error and so the
            // loop. After other errors accepting goes on.
            if (ec == asio::error::operation_aborted) return;
            if (!ec)
                self->accepted(std::move(s));
            else
                fail(ec, "accept", "web");
            if (!self->server_.closing()) self->accept();
        });
    }

    void accepted(tcp::socket socket) {
        // A connection accepted just before the acceptor was closed can still arrive here; it is
        // closed as the socket goes out of scope.
        if (server_.closing()) return;
        const std::string who = peer_of(socket);
        if (!server_.gate().admit_connection(who)) return;  // the socket closes here
        std::make_shared<HttpSession>(server_, std::move(socket))->run();
    }

    Server& server_;
    tcp::acceptor acceptor_;
};

}  // namespace

// The listener outlives this call through its pending accept and the closure the server stores.
void serve_web(Server& server, tcp::acceptor acceptor) {
    std::make_shared<WebListener>(server, std::move(acceptor))->run();
}

}  // namespace zinecast
