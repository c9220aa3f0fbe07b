#pragma once
// The game-wide data the account keeps for the run (the daily-reward calendar read at start-up) and the
// game-wide values the battle reads from the backend.
#include <functional>
#include <vector>

#include "game/data/content_records.h"
#include "game/data/drop_tables.h"

namespace Infos {

struct CloudDataInfo {
    std::vector<DailyReward> DailyRewards;

    // Reads the chapter's drop table ("DropTable_<chapter>_0.4") and hands a fresh DropChapterDB to action,
    // on the main thread. A backend error or an unreadable value logs "DropChapterInfo Load Feild" and runs
    // onFailure instead (when given), so the caller can ask again or go on without drops.
    static void GetDropData(int chapter, std::function<void(DropChapterDB)> action,
                            std::function<void()> onFailure = {});
};

}  // namespace Infos
