#pragma once
// The player's mailbox: "GetMailData". README.md in this folder describes it.
#include "backend/service/server_functions.h"

namespace backend {

// The read-only data key that holds the mailbox: a JSON object, mail id to mail record.
inline constexpr const char* kMailBoxKey = "MailBox";

void RegisterMailFunctions(ServerFunctionRegistry& registry);

}  // namespace backend
