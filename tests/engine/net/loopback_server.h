#pragma once
// A small HTTP server on 127.0.0.1 (a free port) for tests and benchmarks: serves the replies it is
// given by path (GET and HEAD) and counts every request it receives.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "support/test_files.h"

namespace httplib {
class Server;
}

namespace korvane_test {

class LoopbackServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        // Promises the whole body, sends half of it and drops the connection.
        bool cutShort = false;
        // Waits this long before answering (or until the server stops).
        int delayMs = 0;
        // Extra response headers ("Location" for redirects).
        std::vector<std::pair<std::string, std::string>> headers = {};
    };

    // Without keepConnections the server closes each connection after its answer, so it can stop at once;
    // with it, connections are reused and the server takes up to a second to stop.
    explicit LoopbackServer(bool keepConnections = false);
    ~LoopbackServer();

    std::string Url(const std::string& path) const;
    void Set(const std::string& path, Reply reply);
    void Set(const std::string& path, std::string body) { Set(path, Reply{200, std::move(body)}); }
    // Serves every file below folder under prefix + its relative path.
    void ServeFolder(const std::filesystem::path& folder, const std::string& prefix);

    int requestCount() const { return requests_.load(); }
    // "GET /a", "HEAD /b", ... in arrival order.
    std::vector<std::string> requestLog() const;

    // A port on 127.0.0.1 where nothing listens.
    static int ClosedPort();

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable stopping_;
    bool stopped_ = false;
    std::map<std::string, Reply> replies_;
    std::vector<std::string> log_;
    std::atomic<int> requests_{0};
};

}  // namespace korvane_test
