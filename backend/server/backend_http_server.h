#pragma once
// Serves a BackendService over HTTP+JSON (POST /api/<operation>, session in "X-Session-Ticket"), and
// optionally a patch folder as static files under /patch/, so one program is the whole server side of the
// game.
//
// The sockets are event-driven (Boost.Beast over Asio): a connection that is idle, or sends its request
// slowly, costs a little memory and no thread, so every connected client is served. A request is read
// whole (its size bounded for every transfer encoding) before a worker runs it against the service; the
// workers are the only threads that wait on storage.
#include <cstddef>
#include <memory>
#include <string>

#include "backend/service/backend_service.h"

namespace backend {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;             // 0: any free port (see Port())
    std::string patchFolder;  // served under /patch/ when set
    size_t maxRequestBytes = 1024 * 1024;
    // A request (headers and body) must arrive within this time, and its answer be taken within it; an idle
    // keep-alive connection is closed after it.
    int timeoutSeconds = 10;
    size_t threadCount = 32;   // requests run against the service at once
    size_t ioThreadCount = 4;  // threads that move bytes for every connection
    bool logRequests = false;  // one line per request: time, operation, status, milliseconds
};

class BackendHttpServer {
public:
    BackendHttpServer(std::shared_ptr<BackendService> service, HttpServerOptions options);
    ~BackendHttpServer();
    BackendHttpServer(const BackendHttpServer&) = delete;
    BackendHttpServer& operator=(const BackendHttpServer&) = delete;

    // Binds and starts serving on threads of its own. False (and `error` says why) when it cannot.
    bool Start(std::string& error);
    int Port() const { return port_; }
    std::string Url() const;
    // Stops accepting and waits for the requests under way.
    void Stop();

    struct Impl;

private:
    std::shared_ptr<BackendService> service_;
    HttpServerOptions options_;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

}  // namespace backend
