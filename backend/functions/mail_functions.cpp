#include "backend/functions/mail_functions.h"

#include "backend/protocol/operations.h"
#include "backend/service/service_error.h"

namespace backend {
namespace {

using nlohmann::json;

json GetMailData(ServerFunctionContext& context) {
    if (context.HasArgument()) throw ServiceError(ErrorCode::InvalidRequest, "GetMailData takes no argument");
    const std::optional<std::string> stored = context.GetReadOnlyData(kMailBoxKey);
    if (!stored || stored->empty()) return json{{"result", json::object()}};
    json mailBox = json::parse(*stored, nullptr, false);
    if (!mailBox.is_object()) throw FunctionFailure("the stored \"MailBox\" is not a JSON object");
    return json{{"result", std::move(mailBox)}};
}

}  // namespace

void RegisterMailFunctions(ServerFunctionRegistry& registry) { registry.Register("GetMailData", GetMailData); }

}  // namespace backend
