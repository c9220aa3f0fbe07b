#pragma once
// Serves a BackendService over HTTP+JSON (POST /api/<operation>, session in "X-Session-Ticket"), and
// optionally a patch folder as static files under /patch/, so one program is the whole server side of the
// game.
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "backend/service/backend_service.h"

namespace httplib {
class Server;
}

namespace backend {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;             // 0: any free port (see Port())
    std::string patchFolder;  // served under /patch/ when set
    size_t maxRequestBytes = 1024 * 1024;
    int timeoutSeconds = 10;  // for reading a request and writing its answer
    size_t threadCount = 32;  // connections served at once
};

class BackendHttpServer {
public:
    BackendHttpServer(std::shared_ptr<BackendService> service, HttpServerOptions options);
    ~BackendHttpServer();
    BackendHttpServer(const BackendHttpServer&) = delete;
    BackendHttpServer& operator=(const BackendHttpServer&) = delete;

    // Binds and starts serving on a thread of its own. False (and `error` says why) when it cannot.
    bool Start(std::string& error);
    int Port() const { return port_; }
    std::string Url() const;
    // Stops accepting and waits for the requests under way.
    void Stop();

private:
    std::shared_ptr<BackendService> service_;
    HttpServerOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace backend
