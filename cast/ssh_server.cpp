/*
 * Serves readers over SSH on the server's one thread, with libssh doing the protocol without
 * blocking. The listener hands each admitted connection to a session, which runs the key exchange
 * and then lets libssh's callbacks take the login, the channel and the terminal, until a shell
 * request starts the reader's program. From then on socket wake-ups go through one pump, which
 * handles input, writes what the client's window allows and arms the next wait. Output moves one
 * piece at a time: the Reader is told to go on when libssh holds nothing back.
 */
#include "ssh_server.h"

#include <errno.h>
#include <fcntl.h>
#include <libssh/callbacks.h>
#include <libssh/libssh.h>
#include <libssh/server.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <filesystem>

#include "log.h"
#include "reader.h"

namespace zinecast {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

std::string default_host_key_path() {
    std::string state;
    // A relative XDG_STATE_HOME is ignored and HOME is tried next. With neither, the key goes
    // under the working directory, as ./zinecast/ssh_host_key.
    if (const char* x = getenv("XDG_STATE_HOME"); x && *x == '/') {
        state = x;
    } else if (const char* home = getenv("HOME"); home && *home) {
        state = std::string(home) + "/.local/state";
    } else {
        state = ".";
    }
    return state + "/zinecast/ssh_host_key";
}

// An existing file is left as it is and not read here; a key that cannot be used shows up in
// serve_ssh. A new key is written beside its final name and then renamed, so path never names a
// half-written key.
std::string prepare_host_key(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec)) return {};
    const fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::exists(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) return "make " + folder.string() + ": " + ec.message();
        // The folder that holds a private key is private too.
        chmod(folder.c_str(), 0700);
    }
    ssh_key key = nullptr;
    if (ssh_pki_generate(SSH_KEYTYPE_ED25519, 0, &key) != SSH_OK) return "make a host key";
    const std::string fresh = path + ".new";
    // A leftover from a run that stopped midway would keep its old mode when written again.
    // Removing it makes the export create a new file under the umask below.
    unlink(fresh.c_str());
    const mode_t old_mask = umask(077);  // the key file is made 0600
    const int rc = ssh_pki_export_privkey_file(key, nullptr, nullptr, nullptr, fresh.c_str());
    // The umask belongs to the whole process, so it is put back at once, before the result is even
    // looked at.
    umask(old_mask);
    ssh_key_free(key);
    if (rc != SSH_OK) return "write " + fresh;
    chmod(fresh.c_str(), 0600);
    if (rename(fresh.c_str(), path.c_str()) < 0) {
        return "rename " + fresh + ": " + strerror(errno);
    }
    log_line("made a new host key: " + path);
    return {};
}

namespace {

// One SSH connection from key exchange to close. Socket waits and posted handlers hold shared
// pointers to it, so it lives until the last of them has run; timer handlers hold weak ones and do
// not prolong it. The server holds a plain pointer, put in by the constructor and taken out by the
// destructor.
class SshSession final : public std::enable_shared_from_this<SshSession>,
                         public Session,
                         public ReaderConnection {
public:
    // asio waits on two duplicates of the descriptor, one for reading and one for writing, while
    // libssh works on fd itself. Closing the duplicates ends asio's waits without closing the
    // connection under libssh.
    SshSession(Server& server, ssh_bind bind, int fd, std::string who)
        : server_(server),
          bind_(bind),
          session_(ssh_new()),
          event_(ssh_event_new()),
          socket_(server.io(), dup(fd)),
          write_socket_(server.io(), dup(fd)),
          handshake_timer_(server.io()),
          fd_(fd),
          who_(std::move(who)) {
        server_.add(this);
    }

    // Gives back what is still held: the reader slot, or the waiting place if no shell was asked
    // for. The Reader was given a reference to this object, so it is stopped first, and the
    // session leaves the event before either of them is freed.
    ~SshSession() {
        if (reader_) reader_->stop();
        if (slot_) server_.gate().release_reader(*slot_);
        if (counted_) server_.gate().release_connection();
        if (in_event_) ssh_event_remove_session(event_, session_);
        ssh_event_free(event_);
        if (ssh_is_connected(session_)) ssh_disconnect(session_);
        ssh_free(session_);  // closes the connection and frees its channel
        if (!accepted_) close(fd_);
        server_.remove(this);
    }

    void start() {
        // One deadline covers the whole way to a running program, not each step. With the default
        // of 10 seconds, a client that stalls in the key exchange and one that logs in but never
        // asks for a shell are dropped alike.
        handshake_timer_.expires_after(server_.limits().handshake);
        handshake_timer_.async_wait([self = weak_from_this()](boost::system::error_code ec) {
            auto me = self.lock();
            if (!ec && me && !me->reader_ && !me->done_) {
                log_line(me->who_ + ": no session in time, closed");
                me->drop();
            }
        });
        if (ssh_bind_accept_fd(bind_, session_, fd_) != SSH_OK) {
            log_line(who_ + ": accept: " + ssh_get_error(bind_));
            return drop();
        }
        accepted_ = true;
        // A blocking libssh call would hold up every other reader, as they share this thread. From
        // here libssh answers SSH_AGAIN instead of waiting.
        ssh_set_blocking(session_, 0);
        ssh_callbacks_init(&server_callbacks_);
        server_callbacks_.userdata = this;
        server_callbacks_.auth_none_function = &SshSession::on_auth_none;
        server_callbacks_.channel_open_request_session_function = &SshSession::on_channel_open;
        // libssh keeps the pointer and not a copy, so the callback struct is a member that lives
        // as long as the session.
        ssh_set_server_callbacks(session_, &server_callbacks_);
        ssh_set_auth_methods(session_, SSH_AUTH_METHOD_NONE);
        key_exchange();
    }

    // Without a Reader the goodbye is written here, if there is a channel to carry it. Before a
    // channel is open there is nowhere to write a text, so the connection just ends.
    void shut_down() override {
        if (reader_) return reader_->finish(EndReason::server_closing);
        if (channel_ && !done_) {
            write_and_close("The magazine has closed.\r\n", 1);
        } else {
            drop();
        }
    }
    void check_child() override {
        if (reader_) reader_->check_child();
    }

    // Replaces the piece in out_ and starts its count at zero, so the caller must wait for
    // output_sent() before handing over the next one.
    void send_output(std::string bytes) override {
        out_ = std::move(bytes);
        out_done_ = 0;
        write_some();
    }

    void session_ended(EndReason why) override {
        // Set before the channel ends, so that piece_sent() asks for no more output from a Reader
        // that has finished.
        reader_done_ = true;
        // A stalled connection takes no data, so a goodbye would be stuck as well. Otherwise the
        // client gets exit status 0 when the program ended by itself and 1 for the other reasons.
        if (why == EndReason::stalled) return drop();
        end_channel(why == EndReason::program_ended ? 0 : 1);
    }

private:
    // libssh callbacks: userdata is the session.
    static int on_auth_none(ssh_session, const char*, void* self) {
        static_cast<SshSession*>(self)->authenticated_ = true;
        return SSH_AUTH_SUCCESS;
    }
    static ssh_channel on_channel_open(ssh_session, void* userdata) {
        auto* self = static_cast<SshSession*>(userdata);
        // One channel for the whole life of the connection: channel_ is never set back to null, so
        // a second is refused even after the first has closed. A channel asked for before the
        // login is refused too.
        if (self->channel_ || !self->authenticated_) {
            log_line(self->who_ + ": second channel refused");
            return nullptr;
        }
        self->channel_ = ssh_channel_new(self->session_);
        ssh_callbacks_init(&self->channel_callbacks_);
        auto& c = self->channel_callbacks_;
        c.userdata = self;
        c.channel_pty_request_function = &SshSession::on_pty;
        c.channel_pty_window_change_function = &SshSession::on_window_change;
        c.channel_shell_request_function = &SshSession::on_shell;
        c.channel_exec_request_function = &SshSession::on_exec;
        c.channel_subsystem_request_function = &SshSession::on_subsystem;
        c.channel_env_request_function = &SshSession::on_env;
        c.channel_data_function = &SshSession::on_data;
        c.channel_eof_function = &SshSession::on_eof;
        c.channel_close_function = &SshSession::on_close;
        c.channel_write_wontblock_function = &SshSession::on_wontblock;
        ssh_set_channel_callbacks(self->channel_, &c);
        return self->channel_;
    }
    // A size of zero or less means the client gave none. With a fallback of 80, a width of 0 gives
    // 80, 132 stays 132 and 5000 becomes 1000. The cap also keeps the cast from wrapping.
    static unsigned short clamp_size(int n, int fallback) {
        if (n <= 0) return static_cast<unsigned short>(fallback);
        return static_cast<unsigned short>(n > 1000 ? 1000 : n);
    }
    // The terminal is only recorded here; the program starts at the shell request with what
    // terminal_ then holds. A client that asks for no pty gets the member's defaults, xterm at 80
    // by 25.
    static int on_pty(ssh_session, ssh_channel, const char* term, int width, int height, int, int,
                      void* userdata) {
        auto* self = static_cast<SshSession*>(userdata);
        self->terminal_.term = safe_term(term ? term : "");
        // A pty request does not say whether the terminal has 24-bit colour, so none is assumed.
        self->terminal_.truecolor = false;
        self->terminal_.columns = clamp_size(width, 80);
        self->terminal_.rows = clamp_size(height, 25);
        return 0;
    }
    // The size is kept even when there is no Reader yet, so a program started later begins with
    // the latest one.
    static int on_window_change(ssh_session, ssh_channel, int width, int height, int, int,
                                void* userdata) {
        auto* self = static_cast<SshSession*>(userdata);
        self->terminal_.columns = clamp_size(width, 80);
        self->terminal_.rows = clamp_size(height, 25);
        if (self->reader_) self->reader_->resize(self->terminal_.columns, self->terminal_.rows);
        return 0;
    }
    static int on_shell(ssh_session, ssh_channel, void* userdata) {
        return static_cast<SshSession*>(userdata)->start_reader() ? 0 : 1;
    }
    static int on_exec(ssh_session, ssh_channel, const char*, void* userdata) {
        static_cast<SshSession*>(userdata)->refuse("command");
        return 1;
    }
    static int on_subsystem(ssh_session, ssh_channel, const char*, void* userdata) {
        static_cast<SshSession*>(userdata)->refuse("subsystem");
        return 1;
    }
    // Many clients send LANG and the like unasked, so this is refused without a log line; the
    // session goes on without the variable.
    static int on_env(ssh_session, ssh_channel, const char*, const char*, void*) { return 1; }
    // The return value tells libssh how many bytes were used up. It is the full length even when
    // there is no Reader, so keys typed before the program starts are dropped and do not pile up
    // in libssh.
    static int on_data(ssh_session, ssh_channel, void* data, uint32_t len, int, void* userdata) {
        auto* self = static_cast<SshSession*>(userdata);
        if (self->reader_) self->reader_->input({static_cast<const char*>(data), len});
        return static_cast<int>(len);
    }
    // Only a flag is set, because libssh is in the middle of handling this session when it calls
    // back, and dropping it here would take it out of the event being polled. pump() acts on the
    // flag after the poll.
    static void on_eof(ssh_session, ssh_channel, void* userdata) {
        auto* self = static_cast<SshSession*>(userdata);
        // The reader has gone: so does their program.
        self->peer_gone_ = true;
    }
    static void on_close(ssh_session, ssh_channel, void* userdata) {
        auto* self = static_cast<SshSession*>(userdata);
        self->peer_gone_ = true;
        // Once we have closed our side, pump() waits for this flag, and not for a mere eof, before
        // it drops the connection.
        self->remote_closed_ = true;
    }
    // The write itself is left to pump(), so that libssh is not entered again from its own
    // callback.
    static int on_wontblock(ssh_session, ssh_channel, uint32_t, void* userdata) {
        auto* self = static_cast<SshSession*>(userdata);
        if (!self->out_.empty()) self->wants_write_ = true;
        return 0;
    }

    void refuse(const char* what) { log_line(who_ + ": " + what + " request refused"); }

    // Returns false, which refuses the shell, when a Reader exists or the connection is done. A
    // full magazine or a program that does not start returns true: the request is accepted so that
    // the client shows the text and ends with status 1.
    bool start_reader() {
        if (reader_ || done_) return false;
        slot_ = server_.gate().admit_reader(who_);
        server_.gate().release_connection();
        // The place among waiting connections is given back whether or not a slot was free;
        // clearing the flag keeps the destructor from giving it back again.
        counted_ = false;
        if (!slot_) {
            write_and_close("The magazine is full, try later.\r\n", 1);
            return true;
        }
        std::string error;
        auto pty = server_.start_program(*slot_, terminal_, error);
        // The slot stays taken after a failed start and is given back by the destructor.
        if (!pty) {
            log_line(who_ + ": start the reader's program: " + error);
            write_and_close("The magazine could not be opened.\r\n", 1);
            return true;
        }
        log_line(who_ + ": reader " + std::to_string(pty->pid()) + " in slot " +
                 std::to_string(*slot_));
        // The deadline for becoming a reader is met. end_channel() uses the same timer again for
        // its grace period.
        handshake_timer_.cancel();
        reader_ = std::make_shared<Reader>(server_.io(), server_.limits(), *this, std::move(pty));
        // Started after this callback returns, so the shell request is answered first.
        asio::post(server_.io(), [self = shared_from_this()] {
            if (self->reader_ && !self->done_) self->reader_->start();
        });
        return true;
    }

    // Called again at each wake-up until libssh is done; SSH_AGAIN means it needs more from the
    // client or more room to send. Setting in_event_ makes step() go to pump() from then on.
    void key_exchange() {
        const int rc = ssh_handle_key_exchange(session_);
        if (rc == SSH_AGAIN) return arm_waits();
        if (rc != SSH_OK) {
            log_line(who_ + ": key exchange: " + ssh_get_error(session_));
            return drop();
        }
        ssh_event_add_session(event_, session_);
        in_event_ = true;
        // libssh may already have read bytes that came after the key exchange, and the socket
        // would not signal those again, so they are handled now.
        pump();
    }

    // Lets libssh handle what has arrived and send what it holds; then waits for more.
    void pump() {
        if (done_) return;
        // The timeout of 0 keeps the poll from blocking. The callbacks run inside this call and
        // may set closing_, peer_gone_ or wants_write_, so the tests of these flags must come
        // after it.
        if (ssh_event_dopoll(event_, 0) == SSH_ERROR || !ssh_is_connected(session_)) {
            return drop();
        }
        // Tested before peer_gone_, because an eof from the client must not cut off a goodbye that
        // is still on its way.
        if (closing_) {
            // Our end is said: the connection goes once the client has closed its side too, so
            // it sees the exit status, or after the grace period.
            if (channel_closed() && !write_pending()) return drop();
            return arm_waits();
        }
        if (peer_gone_) {
            if (reader_) reader_->stop();
            return drop();
        }
        // The second test finds a piece cut short by a full window. The flag also covers a piece
        // libssh has taken whole but not yet sent: write_some() then adds nothing, but notices
        // when it has left.
        if (wants_write_ || (!out_.empty() && out_done_ < out_.size())) {
            wants_write_ = false;
            write_some();
            if (done_) return;
        }
        arm_waits();
    }

    bool channel_closed() { return !channel_ || remote_closed_; }
    bool write_pending() { return (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) != 0; }

    // One wait for input is always armed; one for room to write while libssh holds output.
    void step() { in_event_ ? pump() : key_exchange(); }

    // The two flags keep at most one wait of each kind pending, and each handler clears its own
    // before step() so that the wait can be armed again. A socket is nearly always writable, so
    // waiting for room with nothing to send would wake the loop without end.
    void arm_waits() {
        using descriptor = asio::posix::stream_descriptor;
        if (!read_waiting_) {
            read_waiting_ = true;
            // The shared pointer in this handler keeps an idle session alive. drop() closes the
            // descriptor, the wait ends with an error, and the reference goes.
            socket_.async_wait(descriptor::wait_read,
                               [self = shared_from_this()](boost::system::error_code ec) {
                                   self->read_waiting_ = false;
                                   if (ec || self->done_) return;
                                   self->step();
                               });
        }
        if (!write_waiting_ && write_pending()) {
            write_waiting_ = true;
            write_socket_.async_wait(descriptor::wait_write,
                                     [self = shared_from_this()](boost::system::error_code ec) {
                                         self->write_waiting_ = false;
                                         if (ec || self->done_) return;
                                         self->step();
                                     });
        }
    }

    // Writes until the piece is finished or the client's window is used up, at most 32768 bytes a
    // call. With 60000 bytes to send and a window of 40000, libssh can take 32768 and then 7232;
    // 20000 wait for the window to open.
    void write_some() {
        while (channel_ && out_done_ < out_.size()) {
            const uint32_t window = ssh_channel_window_size(channel_);
            if (window == 0) break;
            const std::size_t n = std::min<std::size_t>({out_.size() - out_done_, window, 32768});
            const int rc =
                ssh_channel_write(channel_, out_.data() + out_done_, static_cast<uint32_t>(n));
            if (rc == SSH_ERROR) return drop();
            if (rc <= 0) break;
            out_done_ += static_cast<std::size_t>(rc);
        }
        // A piece counts as sent once libssh holds none of it back: that is the back-pressure.
        if (out_done_ >= out_.size() && !write_pending()) return piece_sent();
        // The rest goes when the window opens (a pump after input) or the socket drains.
        if (!in_event_) return;
        arm_waits();
    }

    // Emptying out_ first makes a second call for the same piece do nothing, so the Reader is told
    // once. The news is posted because this can run inside send_output(), and a direct call would
    // enter the Reader again.
    void piece_sent() {
        if (out_.empty()) return;
        out_.clear();
        out_done_ = 0;
        if (reader_ && !reader_done_) {
            asio::post(server_.io(), [self = shared_from_this()] {
                if (self->reader_ && !self->reader_done_) self->reader_->output_sent();
            });
        }
    }

    // The text must go first, as nothing can be written after the eof that end_channel() sends.
    void write_and_close(const std::string& text, int status) {
        if (channel_) ssh_channel_write(channel_, text.data(), static_cast<uint32_t>(text.size()));
        end_channel(status);
    }

    // Runs once, guarded by closing_. The order counts: the exit status has to go before the
    // close, or the client would never see it.
    void end_channel(int status) {
        if (closing_ || done_) return;
        closing_ = true;
        if (channel_) {
            ssh_channel_request_send_exit_status(channel_, status);
            ssh_channel_send_eof(channel_);
            ssh_channel_close(channel_);
        }
        // The connection goes once libssh has sent all of it, or after a grace period.
        handshake_timer_.expires_after(std::chrono::seconds(2));
        // Setting the new expiry cancelled any earlier wait on this timer; that handler gets an
        // error and does nothing.
        handshake_timer_.async_wait([self = weak_from_this()](boost::system::error_code ec) {
            if (auto me = self.lock(); me && !ec) me->drop();
        });
        // Posted because this may run inside a libssh callback, such as a shell request with the
        // magazine full, where polling the same session would enter libssh again.
        asio::post(server_.io(), [self = shared_from_this()] { self->pump(); });
    }

    // Ends the connection now; the object goes with its last handler.
    void drop() {
        if (done_) return;
        // Set before anything else, so that whatever leads back here returns at once and pending
        // handlers stop.
        done_ = true;
        if (reader_) reader_->stop();
        handshake_timer_.cancel();
        boost::system::error_code ignored;
        socket_.close(ignored);
        write_socket_.close(ignored);
        if (in_event_) {
            ssh_event_remove_session(event_, session_);
            in_event_ = false;
        }
        if (accepted_ && ssh_is_connected(session_)) ssh_disconnect(session_);
    }

    Server& server_;
    ssh_bind bind_;
    ssh_session session_;
    ssh_event event_;
    ssh_channel channel_ = nullptr;
    // Used for waiting only; the bytes themselves go through libssh on fd_.
    asio::posix::stream_descriptor socket_, write_socket_;
    asio::steady_timer handshake_timer_;
    int fd_;
    std::string who_;
    ssh_server_callbacks_struct server_callbacks_{};
    ssh_channel_callbacks_struct channel_callbacks_{};
    ReaderTerminal terminal_{"xterm", false, 80, 25};
    std::optional<int> slot_;
    std::shared_ptr<Reader> reader_;
    // The piece being sent, with out_done_ counting the bytes libssh has taken. Empty means no
    // piece is under way.
    std::string out_;
    std::size_t out_done_ = 0;
    bool accepted_ = false, authenticated_ = false, in_event_ = false;
    bool read_waiting_ = false, write_waiting_ = false;
    // counted_ means the gate still counts this as a waiting connection, closing_ that the goodbye
    // has been given to libssh, done_ that the connection was dropped. Each changes once and never
    // back.
    bool counted_ = true, closing_ = false, done_ = false, peer_gone_ = false;
    bool wants_write_ = false, reader_done_ = false, remote_closed_ = false;
};

// Kept alive by its pending accept and by the closure the server stores. Sessions use bind_ only
// in start(), which runs inside accepted(), so the listener can free it when it goes.
class SshListener final : public std::enable_shared_from_this<SshListener> {
public:
    SshListener(Server& server, tcp::acceptor acceptor, ssh_bind bind)
        : server_(server), acceptor_(std::move(acceptor)), bind_(bind) {}
    ~SshListener() { ssh_bind_free(bind_); }

    void run() {
        server_.on_shut_down([self = shared_from_this()] {
            boost::system::error_code ignored;
            self->acceptor_.close(ignored);
        });
        accept();
    }

private:
    void accept() {
        acceptor_.async_accept(
            [self = shared_from_this()](boost::system::error_code ec, tcp::socket s) {
                // Closing the acceptor ends the wait with this error, which stops the loop. Any
                // other error costs one connection, and accepting goes on.
                if (ec == asio::error::operation_aborted) return;
                if (!ec) self->accepted(std::move(s));
                if (!self->server_.closing()) self->accept();
            });
    }

    void accepted(tcp::socket socket) {
        if (server_.closing()) return;
        boost::system::error_code ec;
        const auto peer = socket.remote_endpoint(ec);
        const std::string who =
            ec ? "ssh ?" : "ssh " + peer.address().to_string() + ":" + std::to_string(peer.port());
        if (!server_.gate().admit_connection(who)) return;
        // libssh takes over the connection's descriptor.
        const int fd = dup(socket.native_handle());
        socket.close(ec);
        if (fd < 0) {
            // No session exists yet whose destructor would give the place back.
            server_.gate().release_connection();
            return;
        }
        // dup() does not carry over close-on-exec; without it a program started for another reader
        // could inherit this connection.
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        std::make_shared<SshSession>(server_, bind_, fd, who)->start();
    }

    Server& server_;
    tcp::acceptor acceptor_;
    ssh_bind bind_;
};

}  // namespace

bool serve_ssh(Server& server, tcp::acceptor acceptor, const std::string& host_key,
               std::string& error) {
    ssh_key key = nullptr;
    if (ssh_pki_import_privkey_file(host_key.c_str(), nullptr, nullptr, nullptr, &key) != SSH_OK) {
        error = "read the host key " + host_key;
        return false;
    }
    ssh_bind bind = ssh_bind_new();
    // When this succeeds the bind owns the key and ssh_bind_free() frees it, so the key is freed
    // by hand only on failure.
    if (ssh_bind_options_set(bind, SSH_BIND_OPTIONS_IMPORT_KEY, key) != SSH_OK) {
        error = "use the host key " + host_key;
        ssh_key_free(key);
        ssh_bind_free(bind);
        return false;
    }
    std::make_shared<SshListener>(server, std::move(acceptor), bind)->run();
    return true;
}

}  // namespace zinecast
