#pragma once
#include <span>
#include <utility>

namespace Managers {

// The battle's modes; stored by number.
enum class PlayType : int { BasicNormalMode = 0, BasicHardMode = 1, GlobalBattle = 2 };

}  // namespace Managers
