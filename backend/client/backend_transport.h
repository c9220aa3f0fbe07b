#pragma once
// How the client's requests reach the service. Send() blocks; the client calls it from its worker threads,
// several at once.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace backend {

struct TransportResponse {
    bool delivered =
        false;  // false: the request produced no answer (no connection, time-out, garbled answer)
    int status = 0;
    nlohmann::json body;  // {"data": ...} or {"error": code, "errorMessage": text}
    std::string failure;  // why nothing was delivered
};

class BackendTransport {
public:
    virtual ~BackendTransport() = default;
    // The request as the client wrote it (key order kept where it matters: server-function arguments).
    virtual TransportResponse Send(std::string_view operation, const std::string& sessionTicket,
                                   const nlohmann::ordered_json& request) = 0;
};

}  // namespace backend
