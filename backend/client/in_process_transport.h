#pragma once
// The default transport: the service runs inside the game, so nothing has to be started.
#include <memory>

#include "backend/client/backend_transport.h"
#include "backend/service/backend_service.h"

namespace backend {

class InProcessTransport : public BackendTransport {
public:
    explicit InProcessTransport(std::shared_ptr<BackendService> service) : service_(std::move(service)) {}
    TransportResponse Send(std::string_view operation, const std::string& sessionTicket,
                           const nlohmann::ordered_json& request) override;

private:
    std::shared_ptr<BackendService> service_;
};

}  // namespace backend
