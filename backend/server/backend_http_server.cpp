/*
 * Accepts TCP connections on a few I/O threads and runs each as a chain of asynchronous steps on
 * its own strand: read a request, answer it, read the next. API operations cross to the worker
 * pool, where RunOperation parses the body and calls the service, and the answer is posted back to
 * the strand to be written. Patch files and refusals are answered on the strand itself. A
 * connection lives as long as a pending handler holds it and keeps a plain reference to the shared
 * Impl, so Stop joins both sets of threads before the Impl is destroyed.
 */
#include "backend/server/backend_http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "backend/client/http_transport.h"
#include "backend/protocol/bounded_json.h"
#include "backend/protocol/operations.h"
#include "backend/protocol/time_text.h"
#include "engine/core/log.h"

namespace backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace fs = std::filesystem;
using tcp = asio::ip::tcp;
using nlohmann::json;

namespace {

constexpr size_t kMaxHeaderBytes = 16 * 1024;
constexpr std::string_view kApiPrefix = "/api/";
constexpr std::string_view kPatchPrefix = "/patch/";
// A longer name counts as no operation at all, so it is answered as an unknown address and never
// reaches the service.
constexpr size_t kMaxOperationLength = 64;
// A refused request's remainder is read and dropped for at most this long and this much before closing.
constexpr auto kLingerTime = std::chrono::seconds(1);
constexpr size_t kLingerBytes = 4 * 1024 * 1024;

using Request = http::request<http::string_body>;
using TextAnswer = http::response<http::string_body>;

TextAnswer JsonAnswer(const ServiceResponse& response, unsigned version, bool keepAlive) {
    TextAnswer answer{static_cast<http::status>(response.status), version};
    answer.set(http::field::content_type, "application/json");
    answer.keep_alive(keepAlive);
    // Stored text is checked as UTF-8 on the way in; replacing is only a guard so an answer is always sent.
    answer.body() = response.body.dump(-1, ' ', false, json::error_handler_t::replace);
    // Sets Content-Length from the body, so it has to come after the body is filled in.
    answer.prepare_payload();
    return answer;
}

// The operation of "/api/<letters>", or empty.
std::string_view OperationOf(std::string_view target) {
    // substr clamps to the text's length, so a target shorter than the prefix compares unequal
    // instead of throwing.
    if (target.substr(0, kApiPrefix.size()) != kApiPrefix) return {};
    const std::string_view name = target.substr(kApiPrefix.size());
    if (name.empty() || name.size() > kMaxOperationLength) return {};
    // A slash, a query string or a percent escape makes the whole target no operation:
    // "/api/GetTime?x=1" gives an empty result. LogRequest relies on this too, since the name goes
    // into its log line as it is.
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return {};
    }
    return name;
}

// Decodes in a single pass and does not look at its own output again, so "%2541" becomes "%41" and
// stays so. A plus sign is kept as a plus sign. None when an escape is cut short or is not
// hexadecimal.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // An escape needs two characters after the percent sign: "%4" has size 2, and 0 + 2 >= 2
        // refuses it, while "%41" has size 3 and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        const int high = hex(text[i + 1]);
        const int low = hex(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. Decoding can therefore create separators and NUL
        // bytes, which is why PatchFile makes its checks on the decoded text.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// A regular file under the patch folder's real path, symbolic links resolved first: nothing a link points
// to outside the folder, and no folder, device or pipe, is ever served.
std::optional<fs::path> PatchFile(const fs::path& root, std::string_view target) {
    // The caller must have matched the prefix already; substr throws when the target is shorter
    // than the prefix.
    target = target.substr(kPatchPrefix.size());
    target = target.substr(0, target.find('?'));
    const auto relative = PercentDecoded(target);
    // A NUL would end the name early in the system's file calls, so the path compared here and the
    // file opened would differ. An empty name would mean the patch folder itself.
    if (!relative || relative->empty() || relative->find('\0') != std::string::npos) return std::nullopt;
    std::error_code error;
    // relative_path drops leading slashes: joining root with an absolute path would discard root,
    // so "/patch//etc/x" is looked up as "etc/x" under it. canonical resolves ".." as well as
    // links, and fails when nothing exists at the path.
    const fs::path real = fs::canonical(root / fs::path(*relative).relative_path(), error);
    if (error) return std::nullopt;
    // Compares whole path components, not characters. With the root /srv/patch, /srv/patch/a.bin
    // runs through the entire root and passes, while /srv/patch-old/a.bin differs at the second
    // name and is refused. The second test below refuses the root itself.
    const auto [rootEnd, realAt] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (rootEnd != root.end() || realAt == real.end()) return std::nullopt;
    if (!fs::is_regular_file(real, error)) return std::nullopt;
    return real;
}

// Errors that mean the client has left, was silent too long or is being shut down. OnRead closes
// on these without an answer or a warning, as they are the ordinary end of a keep-alive
// connection.
bool IsQuietEnd(const beast::error_code& error) {
    return error == http::error::end_of_stream || error == beast::error::timeout ||
           error == asio::error::operation_aborted || error == asio::error::connection_reset ||
           error == asio::error::eof || error == asio::error::broken_pipe;
}

}  // namespace

struct BackendHttpServer::Impl {
    // The pool starts its threads here, before Start has checked anything. When Start fails and
    // drops the Impl, the pool's destructor stops and joins them.
    Impl(std::shared_ptr<BackendService> service, const HttpServerOptions& options)
        : service(std::move(service)), options(options), workers(options.threadCount) {}

    void Accept();
    ServiceResponse RunOperation(std::string_view operation, const Request& request,
                                 const std::string& clientAddress);
    void LogRequest(std::string_view operation, unsigned status, std::chrono::steady_clock::time_point start);

    std::shared_ptr<BackendService> service;
    HttpServerOptions options;
    fs::path patchRoot;  // real path; empty when no patch folder is served
    // Declared before the acceptor and the timer because both are built on it and must be
    // destroyed before it.
    asio::io_context io;
    asio::thread_pool workers;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptRetry{io};
    // Keeps io.run() from returning while no handler is pending; Stop releases it.
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    std::vector<std::thread> ioThreads;
};

namespace {

// One connection: reads a request, hands it to a worker (API) or answers at once (patch files, errors),
// writes the answer and reads the next while the client keeps the connection.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(tcp::socket socket, BackendHttpServer::Impl& server)
        : stream_(std::move(socket)), server_(server) {
        // The peer may be gone already, in which case the address stays empty and RunOperation
        // passes "unknown" in its place.
        beast::error_code error;
        const auto peer = stream_.socket().remote_endpoint(error);
        if (!error) address_ = peer.address().to_string();
    }

    // Separate from the constructor because shared_from_this needs a shared_ptr that already owns
    // the object. The accept handler does not run on this connection's strand, so dispatch moves
    // the first read onto it.
    void Start() {
        asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->Read(); });
    }

private:
    void Read() {
        // A Beast parser handles one message, so each request gets a fresh one. buffer_ is kept
        // across requests because a read may already have taken in the start of the next one.
        parser_.emplace();
        parser_->header_limit(kMaxHeaderBytes);
        parser_->body_limit(server_.options.maxRequestBytes);
        // One deadline for the whole request, including the idle wait before its first byte. When
        // it passes, the read ends with a timeout error, which OnRead treats as a quiet end.
        stream_.expires_after(std::chrono::seconds(server_.options.timeoutSeconds));
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code error, size_t) { self->OnRead(error); });
    }

    void OnRead(beast::error_code error) {
        // Taken once the request has arrived, so the logged time leaves out how long the client
        // took to send it.
        start_ = std::chrono::steady_clock::now();
        if (error == http::error::body_limit) {
            // Refused as soon as the length (or the chunks read so far) passes the limit.
            Refuse(ErrorCode::RequestTooLarge, "the request body is larger than " +
                                                   std::to_string(server_.options.maxRequestBytes) +
                                                   " bytes");
            return;
        }
        if (error == http::error::header_limit) {
            Refuse(ErrorCode::RequestTooLarge, "the request headers are too large");
            return;
        }
        // The two limit errors are answered before this test. What reaches it is a departed
        // client, or an error before any byte came in, and then there is no request to answer.
        if (error && (IsQuietEnd(error) || !parser_->got_some())) {
            Close();
            return;
        }
        if (error) {
            Refuse(ErrorCode::InvalidRequest, "the request is not valid HTTP: " + error.message());
            return;
        }
        // The message moves out of the parser. target and operation are views into this request,
        // so they may be used only while it stays here.
        Request request = parser_->release();
        const std::string_view target(request.target().data(), request.target().size());
        const std::string_view operation = OperationOf(target);
        if (!operation.empty() && request.method() == http::verb::post) {
            // Copied before the request moves into the task below. The member also has to last
            // until Write logs it, after the worker is done.
            operation_ = std::string(operation);
            // No read or write is pending while the worker runs, so it can read operation_ and
            // address_ without a lock. The captured self keeps the connection alive until the
            // answer has been posted.
            asio::post(server_.workers, [self = shared_from_this(), request = std::move(request)] {
                const ServiceResponse response =
                    self->server_.RunOperation(self->operation_, request, self->address_);
                TextAnswer answer = JsonAnswer(response, request.version(), request.keep_alive());
                // The stream is not thread-safe, so the worker hands the answer back to the strand
                // instead of writing it.
                asio::post(self->stream_.get_executor(),
                           [self, answer = std::move(answer)]() mutable { self->Write(std::move(answer)); });
            });
            return;
        }
        const bool fetch = request.method() == http::verb::get || request.method() == http::verb::head;
        if (fetch && !server_.patchRoot.empty() && target.substr(0, kPatchPrefix.size()) == kPatchPrefix) {
            operation_ = "patch";
            // A missing file, a bad escape, a path outside the folder and a file that cannot be
            // opened all fall through to the same answer below, so the client cannot tell them
            // apart.
            if (ServeFile(request)) return;
        } else {
            operation_ = "-";
        }
        Write(JsonAnswer(
            BackendService::Refusal(ErrorCode::UnknownOperation, "nothing is served at this address"),
            request.version(), request.keep_alive()));
    }

    // True means that an answer has been handed to Write; false means nothing was written and the
    // caller must answer. Keeping to this prevents two writes on the stream at once.
    bool ServeFile(const Request& request) {
        const auto file = PatchFile(server_.patchRoot, {request.target().data(), request.target().size()});
        if (!file) return false;
        http::file_body::value_type body;
        beast::error_code error;
        body.open(file->c_str(), beast::file_mode::scan, error);
        if (error) return false;
        // Read before the body is moved into the answer below.
        const uint64_t size = body.size();
        if (request.method() == http::verb::head) {
            // HEAD gets the headers GET would send, with the file's real length, but an empty body
            // type so that no content follows.
            http::response<http::empty_body> answer{http::status::ok, request.version()};
            answer.set(http::field::content_type, "application/octet-stream");
            answer.content_length(size);
            answer.keep_alive(request.keep_alive());
            Write(std::move(answer));
            return true;
        }
        // An open file body can only be moved, so the answer is built in place: the first tuple
        // constructs the body, the second the status line.
        http::response<http::file_body> answer{std::piecewise_construct, std::make_tuple(std::move(body)),
                                               std::make_tuple(http::status::ok, request.version())};
        answer.set(http::field::content_type, "application/octet-stream");
        answer.content_length(size);
        answer.keep_alive(request.keep_alive());
        Write(std::move(answer));
        return true;
    }

    // Answers a request that could not be read whole, then closes: what is left of it is never parsed.
    void Refuse(std::string_view code, const std::string& message) {
        engine::Debug::LogWarning("Backend refused a request: " + message);
        operation_ = "-";
        // Write's completion looks at this before keep-alive, so a refused connection goes to
        // Linger. It is never cleared, as no further request is read on such a connection.
        lingerAfterWrite_ = true;
        // 11 is Beast's number for HTTP/1.1. It is fixed because the request may have failed
        // before its own version was parsed.
        Write(JsonAnswer(BackendService::Refusal(code, message), 11, false));
    }

    // Closing at once while the client is still sending would reset the connection, and a reset can throw
    // away the answer before the client reads it. So stop sending, then drop what still comes for a short,
    // bounded while before closing.
    void Linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Set once for the whole linger and not renewed in DiscardIncoming, so a client that
        // trickles bytes cannot stretch it.
        stream_.expires_after(kLingerTime);
        DiscardIncoming();
    }

    void DiscardIncoming() {
        // Each pass starts from the previous one's completion handler, so the stack does not grow.
        // The same array is overwritten every time, because the bytes are only counted.
        stream_.async_read_some(asio::buffer(discard_), [self = shared_from_this()](beast::error_code error,
                                                                                     size_t got) {
            self->discarded_ += got;
            // Ends when the client closes, the deadline passes or the cap is reached. With full
            // reads of 16 KiB, the 4 MiB cap is met after 256 passes.
            if (error || self->discarded_ >= kLingerBytes) {
                self->Close();
                return;
            }
            self->DiscardIncoming();
        });
    }

    // Sends an answer of any body type and then picks the next step: linger after a refusal, close
    // on an error or when the connection is not kept, otherwise read again. The next read waits
    // for this write to finish, so requests sent ahead are answered in order.
    template <typename Body>
    void Write(http::response<Body>&& answer) {
        // async_write refers to the message until it completes, so the handler shares ownership of
        // it.
        auto held = std::make_shared<http::response<Body>>(std::move(answer));
        const bool keepAlive = held->keep_alive();
        // Logged before sending, so the time covers the handling of the request and not the
        // client's download.
        server_.LogRequest(operation_, held->result_int(), start_);
        stream_.expires_after(std::chrono::seconds(server_.options.timeoutSeconds));
        http::async_write(stream_, *held,
                          [self = shared_from_this(), held, keepAlive](beast::error_code error, size_t) {
                              if (!error && self->lingerAfterWrite_) {
                                  self->Linger();
                                  return;
                              }
                              if (error || !keepAlive) {
                                  self->Close();
                                  return;
                              }
                              self->Read();
                          });
    }

    // Runs on the strand. Errors are ignored because the peer may have closed first. No new
    // operation is started afterwards, so the connection is destroyed once the last handler
    // holding it is gone.
    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
        stream_.socket().close(ignored);
    }

    beast::tcp_stream stream_;
    // Not owned; the Impl must outlive each connection and worker task.
    BackendHttpServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::string operation_;
    std::string address_;  // the peer's address, for the limits per client address
    bool lingerAfterWrite_ = false;
    size_t discarded_ = 0;
    std::array<char, 16 * 1024> discard_{};
    std::chrono::steady_clock::time_point start_;
};

}  // namespace

void BackendHttpServer::Impl::Accept() {
    // One accept is pending at a time. Each socket gets a strand of its own, so one connection's
    // handlers never run at the same time while different connections use all the I/O threads.
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
        // A closed acceptor ends the chain of accepts; re-arming it would only fail again.
        if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
        if (error) {
            // Out of descriptors and the like: try again shortly rather than spinning.
            engine::Debug::LogWarning("Backend: accepting a connection failed: " + error.message());
            acceptRetry.expires_after(std::chrono::milliseconds(100));
            acceptRetry.async_wait([this](beast::error_code waited) {
                // A cancelled timer reports an error here, so a wait cut short by Stop does not
                // start another accept.
                if (!waited) Accept();
            });
            return;
        }
        beast::error_code ignored;
        // Headers and body go out in separate writes; without this, Nagle holds the body for a delayed ACK.
        socket.set_option(tcp::no_delay(true), ignored);
        // From here on the connection is owned by its own pending handlers; the server keeps no
        // list of connections.
        std::make_shared<HttpConnection>(std::move(socket), *this)->Start();
        Accept();
    });
}

// Runs on the worker threads, several calls at once, and touches only its arguments and the
// service. A std::exception is turned into an InternalError answer, with its text going to the log
// and not to the client, so that it cannot escape into the pool and end the process.
ServiceResponse BackendHttpServer::Impl::RunOperation(std::string_view operation, const Request& request,
                                                      const std::string& clientAddress) {
    try {
        // Depth is measured on the raw text, before a tree is built from it. A body of exactly
        // kMaxJsonDepth levels is accepted.
        if (JsonNestingDepth(request.body()) > kMaxJsonDepth) {
            engine::Debug::LogWarning("Backend refused " + std::string(operation) +
                                      ": the body nests deeper than " + std::to_string(kMaxJsonDepth) +
                                      " levels");
            return BackendService::Refusal(
                ErrorCode::InvalidRequest,
                "the request body nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
        // With exceptions turned off, a syntax error gives a discarded value instead of a throw.
        // An empty body is not valid JSON either and is refused the same way.
        const auto body = json::parse(request.body(), nullptr, false);
        if (body.is_discarded()) {
            engine::Debug::LogWarning("Backend refused " + std::string(operation) +
                                      ": the body is not valid JSON");
            return BackendService::Refusal(ErrorCode::InvalidRequest, "the request body is not valid JSON");
        }
        // A missing header becomes an empty session, and whether the operation accepts that is
        // left to the service. The view points into the request, which outlives the call.
        const auto ticket = request.find(kSessionHeader);
        const std::string_view session =
            ticket == request.end() ? std::string_view()
                                    : std::string_view(ticket->value().data(), ticket->value().size());
        return service->Handle(operation, session, body, clientAddress.empty() ? "unknown" : clientAddress);
    } catch (const std::exception& e) {
        engine::Debug::LogError("Backend failed " + std::string(operation) + ": " + e.what());
        return BackendService::Refusal(ErrorCode::InternalError,
                                       "the backend could not complete the request");
    }
}

void BackendHttpServer::Impl::LogRequest(std::string_view operation, unsigned status,
                                         std::chrono::steady_clock::time_point start) {
    if (!options.logRequests) return;
    // Uses the steady clock, so an adjustment of the system time cannot distort the duration; the
    // timestamp in the line comes from the system clock.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f", ms);
    // The operation name is letters only; tickets, codes and bodies never reach this line.
    engine::Debug::Log("request " + FormatUtcTime(std::chrono::system_clock::now()) + " " +
                       std::string(operation) + " " + std::to_string(status) + " " + elapsed + " ms");
}

// Only stores its arguments; no socket or thread exists until Start.
BackendHttpServer::BackendHttpServer(std::shared_ptr<BackendService> service, HttpServerOptions options)
    : service_(std::move(service)), options_(std::move(options)) {}

BackendHttpServer::~BackendHttpServer() {
    Stop();
}

// Shows the port really bound, which differs from the requested one when that was 0. Before Start
// and after Stop the port reads 0.
std::string BackendHttpServer::Url() const {
    return "http://" + options_.host + ":" + std::to_string(port_);
}

bool BackendHttpServer::Start(std::string& error) {
    if (impl_) {
        error = "the server is already serving";
        return false;
    }
    // Everything is set up on a local Impl that becomes impl_ only at the end. An early return
    // therefore leaves the server unstarted, and Start can be called again.
    auto impl = std::make_unique<Impl>(service_, options_);
    if (!options_.patchFolder.empty()) {
        std::error_code ignored;
        if (!fs::is_directory(options_.patchFolder, ignored)) {
            error = "the patch folder \"" + options_.patchFolder + "\" does not exist";
            return false;
        }
        // Resolved to its real path because PatchFile compares it component by component with the
        // real path of each file.
        impl->patchRoot = fs::canonical(options_.patchFolder, ignored);
    }
    const std::string where = options_.host + ":" + std::to_string(options_.port);
    beast::error_code failure;
    tcp::resolver resolver(impl->io);
    const auto endpoints = resolver.resolve(options_.host, std::to_string(options_.port), failure);
    if (failure || endpoints.empty()) {
        error = "cannot listen on " + where + ": " + (failure ? failure.message() : "no such address");
        return false;
    }
    // Listens only on the first address the name resolves to, even if there are more.
    const tcp::endpoint endpoint = endpoints.begin()->endpoint();
    tcp::acceptor& acceptor = impl->acceptor;
    acceptor.open(endpoint.protocol(), failure);
    // Lets a restarted server take its port while old connections linger; a second live server on the port
    // is still refused.
    if (!failure) acceptor.set_option(asio::socket_base::reuse_address(true), failure);
    // Each step runs only if the ones before it succeeded, so failure still holds the first error
    // when it is reported below.
    if (!failure) acceptor.bind(endpoint, failure);
    if (!failure) acceptor.listen(asio::socket_base::max_listen_connections, failure);
    if (failure) {
        error =
            failure == asio::error::address_in_use
                ? "cannot listen on " + where + ": the address is already in use (is another server running?)"
                : "cannot listen on " + where + ": " + failure.message();
        return false;
    }
    // Read from the socket, since with port 0 the system has chosen the number.
    port_ = acceptor.local_endpoint().port();
    // The guard and the first accept come before the threads, so run() finds work as soon as they
    // enter it.
    impl->keepRunning.emplace(impl->io.get_executor());
    impl->Accept();
    // At least one thread is started even when the option is 0; without one, no handler would ever
    // run.
    for (size_t i = 0; i < std::max<size_t>(1, options_.ioThreadCount); ++i) {
        impl->ioThreads.emplace_back([&io = impl->io] { io.run(); });
    }
    impl_ = std::move(impl);
    return true;
}

// Does nothing when the server is not running, so calling it twice, or again from the destructor,
// is harmless. It must not be called from an I/O or worker thread, which would then wait for
// itself.
void BackendHttpServer::Stop() {
    if (!impl_) return;
    // No new request reaches a worker once the sockets stop; the workers finish the requests they hold.
    asio::post(impl_->io, [impl = impl_.get()] {
        beast::error_code ignored;
        impl->acceptor.close(ignored);
        impl->acceptRetry.cancel();
    });
    impl_->keepRunning.reset();
    impl_->io.stop();
    // The I/O threads go first because their handlers are what give the workers new tasks. The
    // workers are joined before the Impl is released, since their tasks use the service and the
    // io_context inside it.
    for (auto& thread : impl_->ioThreads) thread.join();
    impl_->workers.join();
    impl_.reset();
    port_ = 0;
}

}  // namespace backend
