#pragma once
// The store purchases' server function: "RedeemPurchase" checks a purchase's signed receipt against the
// catalogue and grants what the product grants, once per store transaction. README.md in this folder
// describes it.
#include "backend/functions/item_functions.h"
#include "backend/service/server_functions.h"

namespace backend {

void RegisterPurchaseFunctions(ServerFunctionRegistry& registry, ItemTable table);

}  // namespace backend
