/*
 * Runs an httplib server on a thread of its own and answers from a table of replies by path. One
 * mutex guards the table, the log and the stop flag, because tests change and read them while
 * requests are handled on other threads. The constructor returns once the server is running, and
 * the destructor wakes delayed replies before it stops the server and joins the thread.
 */
#include "engine/net/loopback_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/core/engine.h"

namespace korvane_test {

LoopbackServer::LoopbackServer(bool keepConnections) : server_(std::make_unique<httplib::Server>()) {
    if (keepConnections)
        server_->set_keep_alive_timeout(1);
    else
        server_->set_keep_alive_max_count(1);
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        {
            std::lock_guard lock(mutex_);
            log_.push_back(req.method + " " + req.path);
        }
        ++requests_;
        // Unhandled lets routing go on, so this hook only records, including requests for unknown
        // paths.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        {
            std::unique_lock lock(mutex_);
            auto it = replies_.find(req.path);
            if (it == replies_.end()) {
                res.status = 404;
                res.set_content("not found", "text/plain");
                return;
            }
            // A copy, so the answer is sent without the lock and a later Set does not change it.
            reply = it->second;
            // Waiting releases the mutex, so other requests and the destructor can proceed; the
            // destructor ends the wait early.
            if (reply.delayMs > 0)
                stopping_.wait_for(lock, std::chrono::milliseconds(reply.delayMs), [this] { return stopped_; });
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        if (!reply.cutShort) {
            res.set_content(reply.body, "application/octet-stream");
            return;
        }
        // The provider is called after this handler has returned, so it must share ownership of
        // the body.
        auto body = std::make_shared<std::string>(reply.body);
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [body](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset == 0) sink.write(body->data(), body->size() / 2);
                                     return false;  // drops the connection
                                 });
    });
    // Binding first fixes the port before the thread starts.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    stopping_.notify_all();
    server_->stop();
    thread_.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::Set(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

void LoopbackServer::ServeFolder(const std::filesystem::path& folder, const std::string& prefix) {
    // Files are read now, so later changes on disk are not served. The prefix needs its own
    // closing slash: "/a/" and "ui" give "/a/ui".
    for (const std::string& file : FilesBelow(folder)) Set(prefix + file, ReadFile(folder / file));
}

std::vector<std::string> LoopbackServer::requestLog() const {
    std::lock_guard lock(mutex_);
    return log_;
}

int LoopbackServer::ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname then reads back.
    address.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);  // bound but never listening, then closed: connections are refused
    return ntohs(address.sin_port);
}

}  // namespace korvane_test
