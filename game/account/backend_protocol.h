#pragma once
// What the account sends to and reads from the backend: the currency codes, the data keys, the item
// classes with their custom-data keys, and the argument record of every server function. The grant record
// and the granted item instance are the backend's own (backend::ItemGrant, backend::ItemInstance).
//
// An argument record's JSON keys are its field names, written in the order the record lists them
// (nlohmann::ordered_json; the plain nlohmann::json form sorts them and is for reading back).
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/protocol/records.h"

namespace Infos {

using ItemGrant = backend::ItemGrant;
using ItemInstance = backend::ItemInstance;

// The virtual currencies; a code's text is its enumerator's name.
enum class CurrencyCode : int {
    CO = 0,  // core
    GD = 1,  // gold
    BA = 2,  // battery (held at five times the backend amount)
    PC = 3,  // paper
    RN = 4,  // normal part key
    RR = 5,  // rare part key
    PN = 6,  // normal pilot key
    PR = 7,  // rare pilot key
    RC = 8,  // ranking coin
    RT = 9,  // ranking ticket
    End = 10,
};
std::span<const std::pair<const char*, CurrencyCode>> EnumEntries(CurrencyCode);
// None for a text that names no currency ("End" included).
std::optional<CurrencyCode> ParseCurrencyCode(std::string_view code);

// Per-player data the client writes; every value is text.
namespace PlayerDataKey {
inline constexpr std::string_view Nickname = "Nickname";
inline constexpr std::string_view UserLevel = "UserLevel";  // the TOTAL experience
inline constexpr std::string_view Language = "Language";
inline constexpr std::string_view ClearInfo = "ClearInfo";
inline constexpr std::string_view LastClickChapter = "LastClickChapter";
inline constexpr std::string_view LastClickChapterMode = "LastClickChapterMode";
inline constexpr std::string_view GlobalBattleScore = "GlobalBattleScore";
inline constexpr std::string_view GlobalBattleStage = "GlobalBattleStage";
inline constexpr std::string_view TimeRewardIDX = "TimeRewardIDX";
inline constexpr std::string_view DailyAdmobBattery = "DailyAdmobBattery";
inline constexpr std::string_view IsTutorial = "IsTutorial";
inline constexpr std::string_view IsShowPopup = "IsShowPopup";
inline constexpr std::string_view QuitGame = "QuitGame";
inline constexpr std::string_view PatchNoteIdx = "PatchNoteIdx";
inline constexpr std::string_view DailyShopInfo = "DailyShopInfo";
inline constexpr std::string_view PartSetList = "PartSetList";
inline constexpr std::string_view UserAchievements = "UserAchievements";
inline constexpr std::string_view TimeRewardInfos = "TimeRewardInfos";
}  // namespace PlayerDataKey

// Per-player data only server functions write.
namespace ReadOnlyDataKey {
inline constexpr std::string_view UserDaily = "UserDaily";
inline constexpr std::string_view IsReceive = "IsReceive";
inline constexpr std::string_view CurrentpartsetIDX = "CurrentpartsetIDX";
inline constexpr std::string_view RankingTicket_Cost = "RankingTicket_Cost";
inline constexpr std::string_view PartAdmob = "PartAdmob";
inline constexpr std::string_view PilotAdmob = "PilotAdmob";
inline constexpr std::string_view GlobalBattleData = "GlobalBattleData";
inline constexpr std::string_view GlobalBattlePosition = "GlobalBattlePosition";
inline constexpr std::string_view RankLocationPosition = "RankLocationPosition";
inline constexpr std::string_view GlobalBattleLocation = "GlobalBattleLocation";
inline constexpr std::string_view RankTier_Cur = "RankTier_Cur";
inline constexpr std::string_view RankTier_Pre = "RankTier_Pre";
inline constexpr std::string_view RankTier_Changed = "RankTier_Changed";
inline constexpr std::string_view HeroCoin_Gold = "HeroCoin_Gold";
inline constexpr std::string_view HeroCoin_Silver = "HeroCoin_Silver";
inline constexpr std::string_view HeroCoin_Bronze = "HeroCoin_Bronze";
inline constexpr std::string_view GlobalBattleRecord = "GlobalBattleRecord";
inline constexpr std::string_view DailyMissionInfos = "DailyMissionInfos";
inline constexpr std::string_view DailyMissionProgressInfos = "DailyMissionProgressInfos";
inline constexpr std::string_view DailyMissionReceiveRewards = "DailyMissionReceiveRewards";
inline constexpr std::string_view DailyMissionPoint = "DailyMissionPoint";
}  // namespace ReadOnlyDataKey

// Values common to every player.
namespace GameDataKey {
inline constexpr std::string_view ServerVersion = "ServerVersion";
inline constexpr std::string_view DailyReward = "DailyReward";
inline constexpr std::string_view PatchNoteIdx = "PatchNoteIdx";
inline constexpr std::string_view DailyMission_Reward = "DailyMission_Reward";
inline constexpr std::string_view Achievements = "Achievements_0.1";
inline constexpr std::string_view DailyMission = "DailyMission";
inline constexpr std::string_view DailyMission_Datas = "DailyMission_Datas";
inline constexpr std::string_view DailyMissionDayCount = "DailyMissionDayCount";
inline constexpr std::string_view GachaNormalPart = "GachaNormalPart_0.3";
inline constexpr std::string_view GachaRarePart = "GachaRarePart_0.3";
inline constexpr std::string_view GachaNormalPilot = "GachaNormalPilot_0.3";
inline constexpr std::string_view GachaRarePilot = "GachaRarePilot_0.3";
inline constexpr std::string_view GachaPartGuaranteed = "GachaPartGuaranteed_0.3";
inline constexpr std::string_view GachaPilotGuaranteed = "GachaPilotGuaranteed_0.3";
inline constexpr std::string_view UI_NoticeText = "UI_NoticeText";
inline constexpr std::string_view DailyShop_Core_Table = "DailyShop_Core_Table";
inline constexpr std::string_view DailyShop_Admob_Table = "DailyShop_Admob_Table";
inline constexpr std::string_view DailyShopProductIdx = "DailyShopProductIdx";
inline constexpr std::string_view DailyShopProduct = "DailyShopProduct";
inline constexpr std::string_view GlobalBattleMode = "GlobalBattleMode";
inline constexpr std::string_view GlobalBattleDate = "GlobalBattleDate";
inline constexpr std::string_view GlobalBattleRecord = "GlobalBattleRecord";
// "DropTable_" + chapter + "_0.4".
std::string DropTable(int chapter);
}  // namespace GameDataKey

// Inventory item classes. Any other class is a use item whose item id is its ItemID name.
namespace ItemClass {
inline constexpr std::string_view RoboPart = "RoboPart";
inline constexpr std::string_view Pilot = "Pilot";
inline constexpr std::string_view Package = "Package";
inline constexpr std::string_view Package_Part = "Package_Part";
inline constexpr std::string_view Package_Pilot = "Package_Pilot";
bool IsPackage(std::string_view itemClass);
}  // namespace ItemClass

// Custom-data keys of owned instances and grant records.
namespace ItemDataKey {
inline constexpr std::string_view ItemOptions = "ItemOptions";  // a part's options JSON, rank left out
inline constexpr std::string_view IsMark = "IsMark";            // "True" while new to the player
inline constexpr std::string_view ItemName = "ItemName";
inline constexpr std::string_view PartRank = "PartRank";
inline constexpr std::string_view ItemLevel = "ItemLevel";
inline constexpr std::string_view ItemValue = "ItemValue";  // a use item's count
inline constexpr std::string_view PilotName = "PilotName";
inline constexpr std::string_view AbilityLevel = "AbilityLevel";  // JSON list of the eight levels
inline constexpr std::string_view PilotLevel = "PilotLevel";
inline constexpr std::string_view AbilityPoint = "AbilityPoint";
inline constexpr std::string_view PilotRank = "PilotRank";
}  // namespace ItemDataKey

// ---- argument records -----------------------------------------------------------------------------------

using ItemCounts = std::map<std::string, int>;  // owned stack's instance id -> its new total (0 removes it)

struct InitNewUserArgs {
    std::string Nickname;
    uint8_t Language = 0;
    std::string PartSetList;  // JSON text of the part-set list
};

struct CurrencyArgs {
    std::string Key;  // currency code
    int Num = 0;      // amount to add ("GetCurrency") or take ("PayCurrency")
};

struct GlobalBattleCostArgs {
    std::string PayCode;
    int PayValue = 0;
};

struct PushPaperDataArgs {
    std::string CatalogVersion;
    int64_t UserLevel = 0;  // experience to add to the total
    int64_t GoldNum = 0;
    int64_t PaperNum = 0;
};

struct UpdateItemMarkArgs {
    std::string ItemInstanceId;
    std::map<std::string, std::string> Data;
};

struct ReceiveMailArgs {
    int MailIdx = 0;
};

struct DailyMissionCountArgs {
    std::string Datas;  // JSON text of {DailyMissionType name: count to add}
};

struct DailyMissionPointArgs {
    int MissionIdx = 0;
    int DayCount = 0;
};

struct DailyMissionRewardArgs {
    int MissionPoint = 0;
    int BattlePass = 0;
    int DayCount = 0;
    int ViewAdmob = 0;  // 1: the row's ad reward, after a rewarded ad
};

struct ChangePartSetArgs {
    std::string CurrentpartsetIDX;  // decimal
};

struct PushItemsArgs {
    std::string CatalogVersion;
    std::vector<ItemGrant> ItemGrants;
    ItemCounts ItemIDs;
    int64_t CoreNum = 0;
    int64_t GoldNum = 0;
    int64_t PaperNum = 0;
    int64_t Battery = 0;
    int64_t PartKey_N = 0;
    int64_t PartKey_R = 0;
    int64_t PilotKey_N = 0;
    int64_t PilotKey_R = 0;
    int64_t RankingTicket = 0;
    int64_t RankingCoin = 0;
    int64_t UserLevel = 0;
};

struct GrantBasicItemsArgs {
    std::string CatalogVersion;
    std::vector<ItemGrant> ItemGrants;
};

struct PurchaseGachaArgs {
    std::string StoreVersion;
    std::vector<ItemGrant> ItemGrants;
    ItemCounts ItemIDs;
    int64_t CoreNum = 0;
    int64_t GoldNum = 0;
    int64_t PaperNum = 0;
    int64_t Battery = 0;
    int64_t PartKey_N = 0;
    int64_t PartKey_R = 0;
    int64_t PilotKey_N = 0;
    int64_t PilotKey_R = 0;
    int64_t RankingTicket = 0;
    int64_t RankingCoin = 0;
    int64_t UserLevel = 0;
    std::string ProductId;
    std::string PayCode;
};

struct UpdateItemCustomDataArgs {
    std::string UpdateData;  // JSON text of {part instance id: options JSON text}
};

struct BuildUpPartsArgs {
    std::vector<std::string> RevokeList;
    std::string PartRank;  // decimal
    std::string newItemOption;
    std::string ItemInstanceId;
};

struct DecompositionArgs {
    std::vector<std::string> RevokeList;
};

struct DecompositionGrantArgs {
    std::vector<std::string> RevokeList;
    ItemCounts ItemIDs;
};

struct LevelUpPartsArgs {
    int64_t GoldNum = 0;
    std::string ConsumeItemId;
    int ConsumeCount = 0;  // the stack's count after the spend
    int ItemLevel = 0;
    std::string ItemInstanceId;
};

struct PilotItemArgs {
    std::string CatalogVersion;
    std::vector<ItemGrant> ItemGrants;
    ItemCounts ItemIDs;
};

struct UpgradePilotArgs {
    std::string CatalogVersion;
    std::string ItemInstanceId;
    int ItemRank = 0;
    ItemCounts ItemIDs;
};

struct LevelUpPilotArgs {
    int PilotLevel = 0;
    int AbilityPoint = 0;
    std::string ItemInstanceId;
    std::string ConsumeItemId;
    int64_t ConsumeCount = 0;
    int64_t GoldNum = 0;
};

struct AbilityPilotArgs {
    int AbilityPoint = 0;
    std::string AbilityLevel;  // JSON text of the eight levels
    std::string ItemInstanceId;
};

struct GlobalBattleScoreArgs {
    int Score = 0;
    std::string GlobalBattleData;  // JSON text of the robot's snapshot
    std::string Location;
};

struct GlobalBattleLeaderBoardArgs {
    bool isLocation = false;
    std::string Location;
};

struct GlobalBattlePlayerRankArgs {
    std::string Location;
};

struct LeaderBoardPlayerArgs {
    int StartIdx = 0;
    int EndIdx = 0;
    std::vector<std::string> PlayerIds;
};

// Both JSON forms of an argument record: the plain one (to read records back) and the one that goes out,
// its keys in field order.
#define KORVANE_ARGUMENT_FIELD(field) json[#field] = nlohmann::json(record.field);
#define KORVANE_ARGUMENT_RECORD(Type, ...)                                             \
    NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Type, __VA_ARGS__)                              \
    inline void to_json(nlohmann::ordered_json& json, const Type& record) {            \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KORVANE_ARGUMENT_FIELD, __VA_ARGS__)) \
    }

KORVANE_ARGUMENT_RECORD(InitNewUserArgs, Nickname, Language, PartSetList)
KORVANE_ARGUMENT_RECORD(CurrencyArgs, Key, Num)
KORVANE_ARGUMENT_RECORD(GlobalBattleCostArgs, PayCode, PayValue)
KORVANE_ARGUMENT_RECORD(PushPaperDataArgs, CatalogVersion, UserLevel, GoldNum, PaperNum)
KORVANE_ARGUMENT_RECORD(UpdateItemMarkArgs, ItemInstanceId, Data)
KORVANE_ARGUMENT_RECORD(ReceiveMailArgs, MailIdx)
KORVANE_ARGUMENT_RECORD(DailyMissionCountArgs, Datas)
KORVANE_ARGUMENT_RECORD(DailyMissionPointArgs, MissionIdx, DayCount)
KORVANE_ARGUMENT_RECORD(DailyMissionRewardArgs, MissionPoint, BattlePass, DayCount, ViewAdmob)
KORVANE_ARGUMENT_RECORD(ChangePartSetArgs, CurrentpartsetIDX)
KORVANE_ARGUMENT_RECORD(PushItemsArgs, CatalogVersion, ItemGrants, ItemIDs, CoreNum, GoldNum, PaperNum,
                        Battery, PartKey_N, PartKey_R, PilotKey_N, PilotKey_R, RankingTicket, RankingCoin,
                        UserLevel)
KORVANE_ARGUMENT_RECORD(GrantBasicItemsArgs, CatalogVersion, ItemGrants)
KORVANE_ARGUMENT_RECORD(PurchaseGachaArgs, StoreVersion, ItemGrants, ItemIDs, CoreNum, GoldNum, PaperNum,
                        Battery, PartKey_N, PartKey_R, PilotKey_N, PilotKey_R, RankingTicket, RankingCoin,
                        UserLevel, ProductId, PayCode)
KORVANE_ARGUMENT_RECORD(UpdateItemCustomDataArgs, UpdateData)
KORVANE_ARGUMENT_RECORD(BuildUpPartsArgs, RevokeList, PartRank, newItemOption, ItemInstanceId)
KORVANE_ARGUMENT_RECORD(DecompositionArgs, RevokeList)
KORVANE_ARGUMENT_RECORD(DecompositionGrantArgs, RevokeList, ItemIDs)
KORVANE_ARGUMENT_RECORD(LevelUpPartsArgs, GoldNum, ConsumeItemId, ConsumeCount, ItemLevel, ItemInstanceId)
KORVANE_ARGUMENT_RECORD(PilotItemArgs, CatalogVersion, ItemGrants, ItemIDs)
KORVANE_ARGUMENT_RECORD(UpgradePilotArgs, CatalogVersion, ItemInstanceId, ItemRank, ItemIDs)
KORVANE_ARGUMENT_RECORD(LevelUpPilotArgs, PilotLevel, AbilityPoint, ItemInstanceId, ConsumeItemId,
                        ConsumeCount, GoldNum)
KORVANE_ARGUMENT_RECORD(AbilityPilotArgs, AbilityPoint, AbilityLevel, ItemInstanceId)
KORVANE_ARGUMENT_RECORD(GlobalBattleScoreArgs, Score, GlobalBattleData, Location)
KORVANE_ARGUMENT_RECORD(GlobalBattleLeaderBoardArgs, isLocation, Location)
KORVANE_ARGUMENT_RECORD(GlobalBattlePlayerRankArgs, Location)
KORVANE_ARGUMENT_RECORD(LeaderBoardPlayerArgs, StartIdx, EndIdx, PlayerIds)

}  // namespace Infos
