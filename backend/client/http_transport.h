#pragma once
// HTTP+JSON to korvane-server: POST <base>/api/<operation> with the request as the body and the session
// ticket in the header "X-Session-Ticket". Uses libcurl; connections stay open between requests and close
// with the transport.
#include <mutex>
#include <string>
#include <vector>

#include "backend/client/backend_transport.h"

typedef void CURL;

namespace backend {

inline constexpr const char* kSessionHeader = "X-Session-Ticket";

struct HttpTransportOptions {
    long connectTimeoutMs = 5000;
    long requestTimeoutMs = 30000;
};

class HttpTransport : public BackendTransport {
public:
    // `baseUrl` as given to the game's --backend option, e.g. "http://127.0.0.1:8090".
    explicit HttpTransport(std::string baseUrl, HttpTransportOptions options = {});
    ~HttpTransport() override;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;
    TransportResponse Send(std::string_view operation, const std::string& sessionTicket,
                           const nlohmann::ordered_json& request) override;

private:
    CURL* TakeHandle();
    void ReturnHandle(CURL* handle);

    std::string baseUrl_;
    HttpTransportOptions options_;
    std::mutex handlesMutex_;
    std::vector<CURL*> idleHandles_;  // each holds its open connection
};

}  // namespace backend
