/*
 * Passes each request to the service by direct call on the sending thread; whatever it returns,
 * refusals included, counts as delivered.
 */
#include "backend/client/in_process_transport.h"

namespace backend {

TransportResponse InProcessTransport::Send(std::string_view operation, const std::string& sessionTicket,
                                           const nlohmann::ordered_json& request) {
    ServiceResponse response = service_->Handle(operation, sessionTicket, nlohmann::json(request));
    return TransportResponse{true, response.status, std::move(response.body), {}};
}

}  // namespace backend
