/*
 * Serves the call that erases a player's account; it takes no argument, so the account is the one
 * the context names.
 */
#include "backend/functions/deletion_functions.h"

#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"
#include "engine/core/log.h"

namespace backend {

void RegisterDeletionFunctions(ServerFunctionRegistry& registry) {
    registry.Register("DeleteAccount", [](ServerFunctionContext& context) -> nlohmann::json {
        if (context.HasArgument())
            throw ServiceError(ErrorCode::InvalidRequest, "DeleteAccount takes no argument");
        // Copied before the deletion, so the log line after it can still name the account.
        const std::string playerId = context.PlayerId();
        context.DeleteAccount();
        engine::Debug::Log("Backend: the account " + playerId + " was deleted");
        return nlohmann::json{{"result", true}};
    });
}

}  // namespace backend
