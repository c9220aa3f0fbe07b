/*
 * Fetches one chapter's drop table from the backend's game data, checks it and hands it to the
 * caller. A missing client, a backend error, an absent key and an unreadable value all end in the
 * same fail lambda, so each is logged and reported alike.
 */
#include "game/account/cloud_data_info.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "game/account/player_info.h"

namespace Infos {

void CloudDataInfo::GetDropData(int chapter, std::function<void(DropChapterDB)> action,
                                std::function<void()> onFailure) {
    const std::string key = "DropTable_" + std::to_string(chapter) + "_0.4";
    auto fail = [onFailure](const std::string& why) {
        engine::Debug::LogError("DropChapterInfo Load Feild: " + why);
        if (onFailure) onFailure();
    };
    auto& client = PlayerInfo::Get().backendClient;
    if (!client) {
        // Queued instead of called here, which keeps onFailure on the main thread.
        engine::MainThreadQueue::Main().Post([fail] { fail("no backend"); });
        return;
    }
    client->ReadGameData(
        {key},
        [key, action, fail](const backend::StringMap& values) {
            auto found = values.find(key);
            if (found == values.end()) return fail(key + " is not there");
            const engine::Json json = engine::Json::parse(found->second, nullptr, false);
            DropChapterInfo info;
            engine::LoadContext ctx(key);
            // With exceptions off, bad text parses to a discarded value, tested before LoadRecord
            // reads it. Errors counted in ctx reject the table even when LoadRecord returns true.
            if (json.is_discarded() || !engine::LoadRecord(info, json, ctx) || ctx.errorCount() > 0)
                return fail(key + " is not a drop table");
            DropChapterDB db;
            db.Chpater = info.chapter;
            db.DropStageDatas = std::move(info.dropStageInfos);
            if (action) action(std::move(db));
        },
        [fail](const backend::BackendError& error) { fail(error.ErrorReport()); });
}

}  // namespace Infos
