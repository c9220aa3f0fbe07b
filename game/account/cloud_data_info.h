#pragma once
// The game-wide data the account keeps for the run: the daily-reward calendar read at start-up.
#include <vector>

#include "game/data/content_records.h"

namespace Infos {

struct CloudDataInfo {
    std::vector<DailyReward> DailyRewards;
};

}  // namespace Infos
