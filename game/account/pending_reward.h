#pragma once
// A finished run's results kept on the device until the backend has them: the items the result panel
// grants (item-model JSON with the grant's request id) and the chapter progress it records. One record
// per account in the data folder, written whole to a new file that then replaces the old one, so a
// kill mid-write leaves the old record or the new. Each part leaves the record once its call succeeds;
// what is left is sent again at the next start-up and lobby entry: the items rebuilt against the
// inventory of then under the same request id (the backend grants an id once), the progress only when
// it is still ahead of the account's. A refused grant is dropped, logged. Mission counts are not kept.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/item.h"

namespace Infos {

class PlayerInfo;

struct PendingReward {
    struct Grant {
        std::string RequestId;
        nlohmann::json Items = nlohmann::json::array();
    };
    // Progress per play type (0 normal, 1 hard) as (chapters fully cleared, stages finished in the next).
    using Progress = std::pair<int, int>;

    std::vector<Grant> Grants;
    std::map<int, Progress> Clears;

    bool Empty() const { return Grants.empty() && Clears.empty(); }

    // "<data folder>/PendingReward_<account>.json"; an account id with other characters than letters,
    // digits, '-' and '_' is written in hexadecimal.
    static std::filesystem::path PathOf(const std::string& accountId);
    // The account's record; none without one. A record that does not read is logged and set aside
    // (renamed ".broken"), so the next write does not lose it for good.
    static std::optional<PendingReward> Load(const std::string& accountId);
    // Writes the record (an empty one removes the file); false, logged, when it cannot be written.
    static bool Store(const std::string& accountId, const PendingReward& record);

    static nlohmann::json ItemsToJson(const std::vector<std::shared_ptr<Item>>& items);
    // The items again, made from the account's tables; an entry they do not know is logged and skipped.
    static std::vector<std::shared_ptr<Item>> ItemsFromJson(const nlohmann::json& items, PlayerInfo& account);

    // ---- the result panel's calls ----
    // Records the progress (a cleared chapter, or the stages finished in the next chapter), then writes it.
    static void SendClear(PlayerInfo& account, int playType, int chapter, int clearStage,
                          bool chapterCleared);
    // Grants the items under a new request id, recorded first. after runs once the grant is in; failed
    // runs when it is not (a refusal also leaves the record).
    static void SendGrant(PlayerInfo& account, std::vector<std::shared_ptr<Item>>& items,
                          std::function<void()> after, std::function<void()> failed);
    // Sends what an earlier run left (a grant still out is not sent twice).
    static void Retry(PlayerInfo& account);

private:
    static void Update(const std::string& accountId, const std::function<void(PendingReward&)>& change);
    static void SendProgress(PlayerInfo& account, int playType, Progress progress);
    static void SendItems(PlayerInfo& account, const Grant& grant, std::vector<std::shared_ptr<Item>>& items,
                          bool rebuilt, std::function<void()> after, std::function<void()> failed);
};

}  // namespace Infos
