#pragma once
// The player's account record as the client holds it, and the small records stored with it on the
// backend as JSON text (progress, daily-shop counters, part sets).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/time_span.h"
#include "game/account/backend_protocol.h"
#include "game/battle/quit_game_info.h"
#include "game/data/account_tables.h"
#include "game/data/data_enums.h"

namespace Infos {

// Highest chapter cleared and, within the next chapter, highest stage cleared, per mode.
struct ClearInfo {
    int ClearNormalChapter = 0;
    int ClearNormalStage = 0;
    int ClearHardChapter = 0;
    int ClearHardStage = 0;

    bool operator==(const ClearInfo&) const = default;
};

// Purchases of each of the six daily-shop slots today: the core-priced row and the ad row.
struct DailyShopInfo {
    std::array<int, 6> count_cores{};
    std::array<int, 6> count_admobs{};

    bool operator==(const DailyShopInfo&) const = default;
};

// A pilot and the instance ids of its parts by slot; an empty slot is none (JSON null).
struct PartSet {
    std::string pilotName;
    std::array<std::optional<std::string>, 6> PartSetArr{};

    bool operator==(const PartSet&) const = default;
};

// The JSON forms, keys in field order. Reading keeps the default of a missing key and of array slots
// past the end, ignores slots beyond six, and throws nlohmann::json::exception on a value of the wrong
// type.
void to_json(nlohmann::ordered_json& j, const ClearInfo& info);
void from_json(const nlohmann::json& j, ClearInfo& info);
void to_json(nlohmann::ordered_json& j, const DailyShopInfo& info);
void from_json(const nlohmann::json& j, DailyShopInfo& info);
void to_json(nlohmann::ordered_json& j, const PartSet& set);
void from_json(const nlohmann::json& j, PartSet& set);
// The text stored in player data.
template <class T>
std::string ToJsonText(const T& record) {
    return nlohmann::ordered_json(record).dump();
}

// Whether the player holds the battle pass, once the store has answered.
enum class UserResult : int { NotUpdate = 0, True = 1, False = 2 };

// The ranked mode's leaderboard regions; the name is the text the backend stores.
enum class LeaderBoardCountry : int { Europe = 0, EastAsia = 1, SoutheastAsia = 2, America = 3 };
std::span<const std::pair<const char*, LeaderBoardCountry>> EnumEntries(LeaderBoardCountry);

// One finished ranked season of the player.
struct SeasonRecordData {
    std::string Nickname;
    int Season = 0;  // 0-based
    int Score = 0;
    int Stage = 0;
    int Tier = 0;
    std::string Location;  // two-letter country code
};

// The snapshot of the robot of the best ranked run; the ranked mode defines it.
struct GlobalBattleData;

class User {
public:
    std::string Nickname;
    int UserLevel = 0;  // the TOTAL experience; the level follows from it
    uint8_t Language = 0;
    Infos::ClearInfo ClearInfo;
    Infos::DailyShopInfo DailyShopInfo;
    int LastClickChapter = 0;
    int LastClickChapterMode = 0;
    int GlobalBattleScore = 0;
    int GlobalBattleStage = 0;
    int CurrentpartsetIDX = 0;
    int RankingCoin = 0;
    int RankingTicket = 0;
    int RankingTicket_Cost = 0;
    int RankTier_Pre = 0;
    int RankTier_Cur = 0;
    bool RankTier_Changed = false;
    int HeroCoin_Gold = 0;
    int HeroCoin_Silver = 0;
    int HeroCoin_Bronze = 0;
    std::optional<std::vector<SeasonRecordData>> GlobalRecordDatas;
    int DailyToday = 0;
    bool IsTodayReceive = false;
    bool IsTutorial = true;
    bool IsShowPopup = true;
    int DailyAdmobBattery = 0;
    std::vector<PartSet> PartSetList;
    std::vector<TimeRewardInfo> TimeRewardInfos;
    int TimeRewardIDX = 0;
    std::optional<::QuitGameInfo> QuitGame;
    std::map<AchievementsType, int> AchievementsInfos;
    std::map<DailyMissionType, int> DailyMissionInfos;
    std::vector<int> DailyMissionProgressInfos;
    std::vector<std::string> DailyMissionReceiveRewards;
    int DailyMissionPoint = 0;
    int DailyMissionDayCount = 0;
    int64_t Core = 0;
    int64_t Gold = 0;
    int64_t Battery = 0;  // five times the backend amount: a full battery of 5 reads 25
    int PaperCount = 0;
    int RoboPartKey_Normal = 0;
    int RoboPartKey_Rare = 0;
    int PilotKey_Normal = 0;
    int PilotKey_Rare = 0;
    int RoboPart_Admob = 0;
    int Pilot_Admob = 0;
    std::shared_ptr<Infos::GlobalBattleData> GlobalBattleData;
    int GlobalBattlePosition = -1;  // -1: not on the board
    int RankLocationPosition = -1;
    std::optional<LeaderBoardCountry> GlobalBattleLocation;
    engine::TimeSpan BatteryTimer;  // to the next recharge
    engine::TimeSpan PaperTimer;
    engine::TimeSpan RankingTicketTimer;
    bool IsReName = false;
    int PatchNoteIdx = 0;
    UserResult HasBattlePass = UserResult::NotUpdate;

    // Change one balance here only; the account calls them once the backend has changed it. The battery
    // takes five times the amount. Nothing clamps at 0; the 32-bit balances keep the result in their own
    // width. "End" changes nothing; a text that is no code is logged and changes nothing.
    void AddCurrency(std::string_view currencyCode, int64_t amount);
    void SubtractCurrency(std::string_view currencyCode, int64_t amount);
    void SetCurrency(std::string_view currencyCode, int64_t amount);

private:
    enum class Change { Add, Subtract, Set };
    void ChangeCurrency(std::string_view currencyCode, int64_t amount, Change change);
};

}  // namespace Infos
