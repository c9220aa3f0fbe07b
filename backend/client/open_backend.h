#pragma once
// Builds the game's backend client from its settings: the in-process service by default, or HTTP to a
// korvane-server when a backend address is given (the game's --backend http://HOST:PORT).
#include <memory>
#include <string>

#include "backend/client/backend_client.h"

namespace backend {

struct BackendOptions {
    std::string backendUrl;  // empty: run the service inside the game
    // The game keeps it in its data folder, so the in-process service and the platform's sign-in stand-in
    // share the sign-in secret kept there ("platform_secret").
    std::string databasePath = "korvane-backend.db";
    std::string contentFolder = "content/backend";
    bool allowCustomIdSignIn = false;  // developer setting; only for the in-process service
};

// Null (with the reason logged) when the in-process service cannot start.
std::unique_ptr<BackendClient> OpenBackend(const BackendOptions& options,
                                           engine::MainThreadQueue& queue = engine::MainThreadQueue::Main());

}  // namespace backend
