#pragma once
// Small helpers the account's shop, part and pilot operations share.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "game/data/item.h"

namespace Infos::operation {

inline UseItemType UseTypeOf(const Item& item) {
    const UseItem* use = item.Get<UseItem>();
    const UseItemInfo* info = use ? use->info() : nullptr;
    return info ? info->useItemType : UseItemType::None;
}

// Stack totals travel as 32-bit counts.
inline int StackCount(int64_t count) {
    return static_cast<int>(std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max()));
}

// Logs why an operation failed and runs its failure action.
inline void Fail(const std::string& line, const std::function<void()>& failed) {
    engine::Debug::LogError(line);
    if (failed) failed();
}

}  // namespace Infos::operation
