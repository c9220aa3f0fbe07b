#include "backend/server/backend_http_server.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>

#include "backend/client/http_transport.h"
#include "backend/protocol/operations.h"
#include "engine/core/log.h"

namespace backend {
namespace {

void Answer(httplib::Response& res, const ServiceResponse& response) {
    res.status = response.status;
    // Stored text is checked as UTF-8 on the way in; replacing is only a guard so an answer is always sent.
    res.set_content(response.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                    "application/json");
}

}  // namespace

BackendHttpServer::BackendHttpServer(std::shared_ptr<BackendService> service, HttpServerOptions options)
    : service_(std::move(service)),
      options_(std::move(options)),
      server_(std::make_unique<httplib::Server>()) {}

BackendHttpServer::~BackendHttpServer() {
    Stop();
}

std::string BackendHttpServer::Url() const {
    return "http://" + options_.host + ":" + std::to_string(port_);
}

bool BackendHttpServer::Start(std::string& error) {
    httplib::Server& server = *server_;
    const size_t threads = options_.threadCount;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server.set_payload_max_length(options_.maxRequestBytes);
    server.set_read_timeout(options_.timeoutSeconds, 0);
    server.set_write_timeout(options_.timeoutSeconds, 0);
    server.set_keep_alive_timeout(5);
    server.set_keep_alive_max_count(10000);
    // Headers and body go out as separate writes; without this, Nagle holds the body for the client's delayed
    // ACK.
    server.set_tcp_nodelay(true);

    server.Post(R"(/api/([A-Za-z]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const auto request = nlohmann::json::parse(req.body, nullptr, false);
        if (request.is_discarded()) {
            engine::Debug::LogWarning("Backend refused " + req.matches[1].str() +
                                      ": the body is not valid JSON");
            Answer(res,
                   BackendService::Refusal(ErrorCode::InvalidRequest, "the request body is not valid JSON"));
            return;
        }
        Answer(res, service_->Handle(req.matches[1].str(), req.get_header_value(kSessionHeader), request));
    });
    // Answers that the library makes itself (unknown path, body too large) get the same error form.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            const std::string_view code = res.status == 413   ? ErrorCode::RequestTooLarge
                                          : res.status == 404 ? ErrorCode::UnknownOperation
                                                              : ErrorCode::InvalidRequest;
            const int status = res.status;
            Answer(res, BackendService::Refusal(code, "HTTP " + std::to_string(status)));
            res.status = status;
            return httplib::Server::HandlerResponse::Handled;
        }));
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        Answer(res, BackendService::Refusal(ErrorCode::InternalError,
                                            "the backend could not complete the request"));
    });

    if (!options_.patchFolder.empty() && !server.set_mount_point("/patch", options_.patchFolder)) {
        error = "the patch folder \"" + options_.patchFolder + "\" does not exist";
        return false;
    }
    // The library listens with a backlog of 5, which drops connections when a crowd of clients connects at
    // once; the socket is remembered here and its backlog raised once bound.
    int listenSocket = -1;
    server.set_socket_options([&listenSocket](socket_t sock) {
        httplib::default_socket_options(sock);
        listenSocket = sock;
    });
    if (options_.port == 0) {
        port_ = server.bind_to_any_port(options_.host);
    } else {
        port_ = server.bind_to_port(options_.host, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        error = "cannot listen on " + options_.host + ":" + std::to_string(options_.port);
        port_ = 0;
        return false;
    }
    if (listenSocket >= 0) ::listen(listenSocket, SOMAXCONN);
    thread_ = std::thread([&server] { server.listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void BackendHttpServer::Stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

}  // namespace backend
