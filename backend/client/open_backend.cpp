/*
 * Picks the transport for a new client: HTTP when an address is given, ignoring the database,
 * content folder and custom-id settings, or else a service built here, given its game functions
 * and wrapped in an in-process transport.
 */
#include "backend/client/open_backend.h"

#include <exception>

#include "backend/client/http_transport.h"
#include "backend/client/in_process_transport.h"
#include "backend/functions/game_functions.h"
#include "engine/core/log.h"

namespace backend {

std::unique_ptr<BackendClient> OpenBackend(const BackendOptions& options, engine::MainThreadQueue& queue) {
    if (!options.backendUrl.empty()) {
        return std::make_unique<BackendClient>(std::make_shared<HttpTransport>(options.backendUrl), queue);
    }
    try {
        ServiceOptions service;
        service.databasePath = options.databasePath;
        service.contentFolder = options.contentFolder;
        service.allowCustomIdSignIn = options.allowCustomIdSignIn;
        auto backendService = std::make_shared<BackendService>(std::move(service));
        // Registering comes before the client exists, so no request can arrive ahead of the
        // functions.
        RegisterGameFunctions(backendService->Functions(), options.contentFolder);
        auto transport = std::make_shared<InProcessTransport>(std::move(backendService));
        return std::make_unique<BackendClient>(std::move(transport), queue);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("The backend could not start: ") + e.what());
        return nullptr;
    }
}

}  // namespace backend
