#pragma once
// The account singleton: it loads and owns the static game tables and answers the table questions the
// rest of the game asks (levels, drop items, part option rolls), holds the account record and performs
// the account's backend operations: currencies and their recharge timers, the server clock, the account
// level and the chapter progress.
//
// It is the component of the scene object "PlayerInfo", kept across scene loads for the whole run; Get()
// finds that object or makes one. The account start-up after sign-in (UpdateUserData) fills the record,
// the owned items and pilots and the current part set.
//
// Every backend operation reports on the main thread. The account record changes only once the backend
// has answered with success, except where an operation says it writes first and undoes on failure.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/client/backend_client.h"
#include "engine/core/engine.h"
#include "engine/core/fields.h"
#include "engine/core/routine.h"
#include "game/account/backend_protocol.h"
#include "game/account/cloud_data_info.h"
#include "game/account/user.h"
#include "game/data/account_tables.h"
#include "game/data/content_records.h"
#include "game/data/drop_tables.h"
#include "game/data/item_manager.h"
#include "game/data/pilot_infos.h"
#include "game/data/reward_tables.h"
#include "game/data/robo_part_infos.h"
#include "game/data/skill_infos.h"
#include "game/data/stage_infos.h"
#include "game/data/use_item_infos.h"
#include "game/lobby/lobby_scene.h"
#include "game/robot/pilot.h"
#include "game/robot/robo_part.h"
#include "game/shop/ui_mail.h"

// The lobby's main screen; the lobby defines it.
class UILobby;
namespace engine {
class Text;
}
// The platform services on the account's object (game/services/).
class GoogleAdmob;
class FCM;
class IAPMgr;

namespace Infos {

// A routine that belongs to no scene object (the account outlives every scene). Starting another, moving
// a new one in or destroying the holder stops the one it held.
class RoutineSlot {
public:
    RoutineSlot() = default;
    RoutineSlot(RoutineSlot&& other) noexcept;
    RoutineSlot& operator=(RoutineSlot&& other) noexcept;
    RoutineSlot(const RoutineSlot&) = delete;
    RoutineSlot& operator=(const RoutineSlot&) = delete;
    ~RoutineSlot();

    void Start(engine::Routine routine, std::string name);
    void Stop();
    bool IsRunning() const { return handle_.IsRunning(); }
    engine::RoutineHandle handle() const { return handle_; }

private:
    engine::RoutineHandle handle_;
};

class PlayerInfo : public engine::Behaviour {
    KORVANE_COMPONENT(PlayerInfo, engine::Behaviour)

public:
    // The component of the active object "PlayerInfo" in the loaded scenes; when there is none, a new
    // object of that name with a new component. Never fails.
    static PlayerInfo& Get();
    // The one Get() returned last.
    inline static engine::Ref<PlayerInfo> instance;

    // Keeps its object across scene loads.
    void OnCreated() override;
    // Lowers the ranked leaderboards' refresh cool-downs by the frame's time while they are above 0.
    void OnUpdate() override;

    // The static tables, assets of the bundle "local" (which owns them); each stays none until
    // LoadLocalFile finds its asset.
    engine::Ref<Infos::C_BattleLevelExp> BattleLevelExp;
    engine::Ref<Infos::RoboPartInfos> RoboPartInfos;
    engine::Ref<Infos::UseItemInfos> UseitemInfos;
    engine::Ref<Infos::SkillInfos> SkillInfos;
    engine::Ref<Infos::PilotInfos> PilotInfos;
    engine::Ref<Infos::BattleRouletteInfos> battleRouletteInfos;
    engine::Ref<Infos::A_Parts_06_Option> OptionInfos;
    engine::Ref<Infos::Total_Reward> Total_Reward;
    engine::Ref<Infos::Total_Product> Total_Product;
    engine::Ref<Infos::C_User_01_UpgradeCost> UpgradeCostInfos;
    engine::Ref<Infos::C_User_00_UserLevel> UserLevelInfos;
    engine::Ref<Infos::Time_Reward> Time_Reward;
    engine::Ref<Infos::C_Decomposition> DecompositionInfos;
    engine::Ref<Infos::D_DropItemInfo> DropItemInfo;
    engine::Ref<Infos::D_DropStageTable> DropStageTable;
    engine::Ref<Infos::HardModeStageInfo> HardModeStageInfo;
    engine::Ref<Infos::ChapterInfo> ChapterInfo;
    engine::Ref<Infos::AchievementsInfos> AchievementsInfos;
    engine::Ref<Infos::GlobalBattleShop_Product> GlobalBattleShop_Product;

    using Action = std::function<void()>;

    // Calls from the account operations into screens, the scene changer and account operations built in
    // their own areas. Those areas set them; tests put doubles here. An unset hook is skipped.
    struct Hooks {
        // GameManager::LoadLevel(sceneName, unLoadBundle); the game manager unless replaced.
        std::function<void(const std::string& sceneName, const std::string& unLoadBundle)> LoadLevel;
        // UIPopUp::CreateError(): the error popup whose buttons quit the game.
        std::function<void()> CreateError;
        // UILobby::RefreshResourcesTab and UILobby::RefreshGlobalBattleIcon of that lobby.
        std::function<void(UILobby* uiLobby)> RefreshResourcesTab;
        std::function<void(UILobby* uiLobby)> RefreshGlobalBattleIcon;
        // UIUserLevelPopUp::Create(ruby, uiLobby).
        std::function<void(int ruby, UILobby* uiLobby)> CreateUserLevelPopUp;
        // PlayerInfo::UpdateDailyMissionCount(dailyMissions, after).
        std::function<void(const std::map<DailyMissionType, int>& dailyMissions, Action after)>
            UpdateDailyMissionCount;
        // PlayerInfo::CheckAchievements_Chapter and CheckAchievements_HardChapter(chapter, stage,
        // isClearChapter).
        std::function<void(int chapter, int stage, bool isClearChapter)> CheckAchievements_Chapter;
        std::function<void(int chapter, int stage, bool isClearChapter)> CheckAchievements_HardChapter;
        // ---- the account start-up ----
        // FCM::RegisterForPush(): the push registration.
        std::function<void()> RegisterForPush;
        // UISelectNickName::Create(user, after): the nickname screen, then the starting pilot, then after.
        std::function<void(User* user, Action after)> SelectNickName;
        // PlayerInfo::GetTitleContentData(after): the game-wide achievements and daily missions.
        std::function<void(Action after)> GetTitleContentData;
        // PlayerInfo::RerollPart(parts): new options for the listed parts, stored on the backend.
        std::function<void(const std::vector<std::shared_ptr<RoboPart>>& parts)> RerollPart;
        // PlayerInfo::UpdateAchievements(type, after): the achievement reached, stored.
        std::function<void(AchievementsType type, Action after)> UpdateAchievements;
        // UIChapter::CheckNoticeMail(): the chapter screen's mail notice.
        std::function<void()> CheckNoticeMail;
        // PlayerInfo::CalculrationTimeReward(slot, timeText): the dispatch slot is finished (writes the
        // time left into timeText when given).
        std::function<bool(TimeRewardInfo& slot, engine::Text* timeText)> CalculrationTimeReward;
        // UIRewardSimplePanel::Create(items, false, revealTime): the items a claim paid.
        std::function<void(const std::vector<std::shared_ptr<Item>>& items, float revealTime)> ShowRewards;
    };
    Hooks hooks = DefaultHooks();
    static Hooks DefaultHooks();

    // The platform services, components of this object made with it: rewarded ads, push registration and
    // the product catalogue.
    engine::Ref<GoogleAdmob> googleAdmob;
    engine::Ref<FCM> fcm;
    engine::Ref<IAPMgr> iapManager;

    // The backend, set by the boot once it has signed in. Without one every backend operation fails as a
    // call that got no answer would.
    std::shared_ptr<backend::BackendClient> backendClient;

    // The account record; none until the start-up makes one.
    std::unique_ptr<User> user;
    // The record, or none after opening the error popup (its buttons quit the game).
    User* GetUser();

    // The backend id of the signed-in player; empty until the start-up.
    std::string accountID;
    const std::string& GetAccountID() const { return accountID; }

    // The lobby scene's script, looked up by its object "LobbyScene" and kept; none outside the lobby.
    LobbyScene* GetLobbyScene();

    // ---- what the player owns (filled by the start-up) ----
    std::vector<backend::ItemInstance> hasPackageList;  // bought packages, matched later by their item id
    std::vector<std::shared_ptr<Item>> hasItemList;     // parts and use items
    std::vector<std::shared_ptr<Pilot>> hasPilotList;
    // The current part set by RoboPartType slot (empty slots none) and its pilot; none before the start-up.
    std::array<std::shared_ptr<RoboPart>, 6> currentPartSets{};
    std::shared_ptr<Pilot> currentPilot;

    // The current pilot's passive for its level: the second from the tables' passiveSkill2 on, the first
    // from passiveSkill1 on, otherwise none; none also without a current pilot or pilot tables.
    const PiliotPassiveData* GetPilotPassiveData() const;

    UILobby* LobbyUI = nullptr;           // the lobby's main screen while the lobby is open
    bool IsShowUIUserLevelPopUp = false;  // a level-up reward and popup are due
    int levelUpCount = 0;                 // levels gained by the level-ups still due

    // The backend's clock (an instant; screens show it in local time), advanced once a real second.
    std::chrono::system_clock::time_point ServerDateTime{};
    // The next daily reset: the first midnight UTC after the server time.
    std::chrono::system_clock::time_point DailyRefreshTime{};
    RoutineSlot serverDateTimeRoutine;

    // ---- the account start-up ----
    // A start-up step failed (logged); retry runs that step again.
    using StartUpFailure = std::function<void(Action retry)>;
    // The account start-up after sign-in: remembers the player id, registers for push, makes a fresh
    // record, then reads the whole account (profile, player data, inventory, balances). An existing
    // account (any player data) is read into the record, the owned items and the current part set, and
    // `after` runs, then the game-wide achievement and mission read. A new account gets the nickname screen;
    // after it, "InitNewUser" creates every key, and only then do `after` and the content read run.
    // A failed combined read, read-only read or "InitNewUser" reports to onFailure with a retry of that
    // step; `after` does not run.
    void UpdateUserData(const std::string& accountId, Action after, StartUpFailure onFailure = {});

    // The game-wide rows read at start-up ("DailyReward", "DailyMission_Reward").
    Infos::CloudDataInfo CloudData;
    std::vector<DailyMission_Reward> DailyMission_Rewards;
    // The player's country for the new-account event: the device's region, else "KR".
    std::optional<std::string> countryCode = std::string("KR");

    // ---- the generic player data writer ----
    // Writes the keys as player data; on success runs resultCallBack and logs "Success
    // UpdateUserTitleData", on failure runs errorCallBack and logs "Error UpdateUserTitleData".
    void UpdateUserTitleData(const std::map<std::string, std::string>& data, Action resultCallBack = {},
                             Action errorCallBack = {});

    // ---- currencies ----
    // Server function "GetCurrency" {Key, Num}; on success the record gains num and resultCall runs. A
    // function error changes nothing and runs nothing; a failed call logs the backend's report. errorCall
    // is never run: a caller showing a busy state clears it itself.
    void AddCurrency(const std::string& key, int num, Action resultCall = {}, Action errorCall = {});
    // "PayCurrency" {Key, Num}, the same way; the backend refuses a payment above the balance. Unlike
    // the others a refused or unanswered payment runs errorCall, so a screen waiting on it can give up.
    void SubtractCurrency(const std::string& key, int num, Action resultCall = {}, Action errorCall = {});
    // "SubtractGlobalBattleCost" {PayCode, PayValue}: the core-priced ranked entry. On success the next
    // price step becomes RankingTicket_Cost and the price leaves the record.
    void SubtractGlobalBattleCost(const std::string& key, int num, Action resultCall = {},
                                  Action errorCall = {});
    // "SubtractJoinedBattery" (no argument): a chapter battle's entry. On success the new battery balance
    // is applied, refreshAction runs and one SpendBattery is counted for the daily missions. A refused or
    // failed call changes nothing and runs failure.
    void SubtractBattery(Action refreshAction = {}, Action failure = {});
    // Applies the answer's "result" {"VirtualCurrency", "Balance"} to the record. Without a readable
    // "result" it opens the error popup and returns false.
    bool OnAccepctCurrency(const nlohmann::json& result);
    // Re-reads every balance and the three recharge times, then runs refresh and redraws the lobby's
    // resource bar. A failed read logs "Error", changes nothing and runs failed.
    void UpdateUserCurrency(Action refresh = {}, Action failed = {});

    // One-second ticks of the lobby's and ranked screen's count-downs. Each lowers its timer by a second,
    // or, once it is at zero, re-reads the balances (UpdateUserCurrency(after)).
    // Writes mm:ss (or "00:00" with a full battery) into timeText; true when the battery was full.
    bool CalculrationBatteryTimeCharge(std::string& timeText, Action after = {});
    // True when the papers were full.
    bool CalculrationPaperTimeCharge(Action after = {});
    // Writes hh:mm:ss into timeText.
    void CalculrationRakingTicket_TimeCharge(std::string& timeText, Action after = {});

    // ---- server time ----
    // Reads the backend's time into ServerDateTime and DailyRefreshTime and restarts the clock routine.
    void GetServerTime();
    // Adds a second to ServerDateTime at once and then after every real second.
    engine::Routine ServerTimeRoutine();

    // Loads the nineteen tables from the bundle "local" ("Datas/Local/<asset>") through RoboResources.
    // A missing or broken asset (its bad cells logged with file, row and field) leaves its table none.
    void LoadLocalFile();

    // ---- account level ----
    // The level of the record's total experience.
    int CalculationUserLevel();
    // The highest level whose required experience the total reaches; 1 when it reaches none.
    int CalculationUserLevel(int levelExp) const;
    // The record's total has reached the last level's required experience.
    bool IsMaxLevel();
    // Lowers afterLevel (a total) to the last level's required experience.
    void MaxLevelCheck(int& afterLevel) const;
    // The total at which that level starts; 0 when the table has no such level.
    int GetUserLevelExp(int level) const;
    // The ID cards that raise a pilot from that rank (idcard_upgrade_cost of the rank's row); 0, logged,
    // without a row.
    int GetIDCardCost(PilotRank rank) const;
    // The experience for clearing that stage (row by position) of chapter 1 to 8; 0 otherwise.
    int GetClearUserLevelExp(int chapter, int stage) const;
    // Adds a cleared stage's experience (none at the maximum level) and saves the total ("UserLevel");
    // the record takes it, and the level-up check runs, once the backend has it.
    void UpdateUserLevelExp(int chapter, int stage);
    // Notes the levels gained from beforeExp to afterExp; in the lobby the reward follows at once,
    // elsewhere it waits for the lobby (AfterLevelUp).
    void LevelUpCheck(int beforeExp, int afterExp);
    // The due level-up reward: core for each level gained, the popup and the ranked button. A negative
    // afterExp stands for the record's total.
    void AfterLevelUp(UILobby* uiLobby, int afterExp);
    // Spends paperCount papers for exp experience (less when it would pass the maximum) and gold
    // (server function "PushPaperData"); nothing happens without papers.
    void UpdateUserInfo(int exp, int gold, int paperCount, UILobby* uiLobby, Action after = {});

    // ---- chapter progress ----
    // Saves the chapter the player starts and its play type.
    void UpdateLastClickChapter(int lastClickChapter, int playType);
    // Records a cleared chapter of play type 0 (normal) or 1 (hard): set at once, put back when the
    // write fails. saved or failed runs after the write's answer.
    void UpdateClearChapter(int clearChapter, int playType, Action saved = {}, Action failed = {});
    // Records a cleared stage the same way.
    void UpdateClearStage(int chapter, int clearStage, int playType, Action saved = {}, Action failed = {});

    // ---- daily missions ----
    // Server function "UpdateDailyMissionCount" {Datas: {mission name: count}}; once the backend has the
    // counts, today's counts grow by them, "UpdateDailyMissionCount" is logged and after runs. A refused
    // or unanswered call logs "UpdateDailyMissionCount Error" and runs failed.
    void UpdateDailyMissionCount(const std::map<DailyMissionType, int>& dailyMissions, Action after = {},
                                 Action failed = {});
    // Saves the interface language (0 to 18) and reloads the lobby so every text is rebuilt.
    void SetUpLanguage(uint8_t idx);

    // ---- new-marks ----
    // Clears the item's new-mark here at once and on the backend ("UpdateItemMark"); the mark comes back
    // when the backend does not take it. Always true.
    bool CheckMarkItem(const std::shared_ptr<Item>& item);
    // Server function "UpdateItemMark" {ItemInstanceId, Data}; a failure logs "UpdateItemCustomError".
    void UpdateUserInventoryItemCustomData(const std::string& itemInstanceId,
                                           const std::map<std::string, std::string>& data);

    // ---- items ----
    // A new marked part or usable item of that identifier (the count is ignored for parts), or nullptr.
    std::shared_ptr<Item> CreateDropItem(ItemID dropItemID, int count);

    // ---- part options ----
    // The rolled options of a new part of that kind and rarity (the caller adds the Rank option).
    // None for a kind without a basic option list, and when a value cell fails to read.
    std::optional<std::vector<ItemOption>> GetItemOptions(RoboPartType roboPartType,
                                                          RoboPartRarity partRarity);
    // Reads the entry's value for the rarity into value (left as it is for Normal or an empty cell).
    // False, with the cell logged, when the cell is malformed.
    bool ParseValue(RoboPartRarity rarity, const PartOption_Stat& stat, int64_t& value);
    bool ParseValue(const std::string& text, int64_t& value);
    // Appends the entries that can still be rolled: a kind not yet held whose cell for the rarity
    // (Rare, Epic or Legend) is not empty.
    void CheckOptionToAddList(const std::vector<PartOption_Stat>& statList,
                              const std::vector<ItemOption>& hasOptions, RoboPartRarity rarity,
                              std::vector<const PartOption_Stat*>& result) const;
    // The kind's basic entries followed by the common ones; none, with "옵션 데이터 없음" logged, for a
    // kind without a basic list.
    std::optional<std::vector<PartOption_Stat>> GetPartTypeOptions(RoboPartType roboPartType) const;

private:
    engine::Ref<LobbyScene> lobbyScene_;

    // The start-up's steps (player_info_startup.cpp).
    void ReadAccount(Action after, StartUpFailure onFailure);
    void ReadStartUpGameData();
    void LoadExistingAccount(const backend::CombinedInfo& info, Action after, StartUpFailure onFailure);
    void LoadInventory(const std::vector<backend::ItemInstance>& inventory);
    void ReadStartUpReadOnlyData(Action after, StartUpFailure onFailure);
    void BuildCurrentPartSet();
    void InitNewUser(Action after, StartUpFailure onFailure);
    void AfterNewAccount();
    // Sets the ten balances and the three recharge times from a backend read.
    void ApplyBalances(User& record, const std::map<std::string, int64_t>& currencies,
                       const std::map<std::string, backend::RechargeTime>& rechargeTimes, const char* where);

    using AnswerHandler = std::function<void(const backend::FunctionResult&)>;
    using FailureHandler = std::function<void(const backend::BackendError&)>;
    // Calls a server function; without a backend client the failure handler runs on the main thread.
    // The argument goes out with its keys in the record's field order.
    void CallFunction(const std::string& name, const std::optional<nlohmann::ordered_json>& argument,
                      bool recordEvent, AnswerHandler onAnswer, FailureHandler onFailure,
                      const std::string& requestId = {});
    // The three payments share one shape: apply runs on a successful answer and may refuse it.
    void CallPayment(const std::string& functionName, nlohmann::ordered_json argument,
                     std::function<bool(const backend::FunctionResult&)> apply, Action resultCall,
                     Action errorCall = {});
    void SendItemCustomData(const std::string& itemInstanceId, const std::map<std::string, std::string>& data,
                            Action onFailure);
    // Lowers a count-down by a second, or re-reads the balances when it is at zero.
    void TickTimer(engine::TimeSpan& timer, Action after);
    // The last level's required experience; none without the table.
    std::optional<int> MaxLevelExp() const;

    const std::vector<PartOption_Stat>* BasicOptions(RoboPartType type) const;
    std::string DescribeOptionRow(const PartOption_Stat& stat) const;

    // ---- inventory, part sets and item grants (player_info_items.cpp) ----
public:
    // Lookups over the owned lists; none changes anything.
    // The first owned item with that instance id; none for "" (an item not yet stored has no id).
    std::shared_ptr<Item> FindItemFromID(const std::string& instanceId) const;
    std::shared_ptr<Item> FindItemFromName(const std::string& itemName) const;
    // The owned items of that type by name; parts of one name by part type, then rarity from high to
    // low; equal ones in list order.
    std::vector<std::shared_ptr<Item>> GetHasItems(ItemType itemType) const;
    // The player's stack of that use item.
    std::shared_ptr<Item> FindContainUseItem(ItemID itemID) const;
    // The stamps held; 0 without a stack.
    int64_t GetHasStamp() const;
    bool HasPackageCheck(const std::string& productId) const;
    std::vector<std::shared_ptr<Pilot>>& GetHasPilots();
    bool IsHasPilots(const std::string& pilotName) const;
    std::shared_ptr<Pilot> FindPilotFromName(const std::string& pilotName) const;
    bool IsDispatchingPilot(const std::string& pilotName) const;
    // The id stands in a slot of some part set ("" never does).
    bool IsHasPartSet(const std::string& instanceId) const;
    std::array<std::shared_ptr<RoboPart>, 6>& GetCurrentPartSet();
    int32_t GetPartSetCount() const;

    // Part sets. Each change is saved as the player data "PartSetList" (unless init); a failed save is
    // sent once more with the list as it is by then, and after a second failure the player is told.
    // Puts the owned part into the slot of the set (and of currentPartSets when the set is current); an
    // id no item has empties the slot and is stored as given. False for a use item (nothing changes), for
    // an emptied slot, and for a set or slot that does not exist (logged, nothing changes).
    bool SetPartSet(int partSetIdx, const std::string& partID, int partTypeIdx, bool init);
    // Makes the owned pilot of that name current and, unless init, the current set's pilot (after runs
    // once that is saved). A pilot the player does not own is logged and changes nothing.
    void SetUpPilot(const std::string& pilotName, Action after, bool init);
    // Appends a copy of the last set; the current set stays.
    void AddPartSet();
    // Server function "ChangePartSet": once the backend has it the set becomes current and refresh runs;
    // a function error or a failed call runs errorAction and changes nothing. An index past the sets does
    // nothing.
    void ChangePartSet(int idx, Action refresh, Action errorAction);
    // Shows the player a short message; unset, a toast message.
    std::function<void(const std::string& text)> ShowItemMessage;

    // Item grants.
    // The "PushItems" counter a use item of that kind adds to ("CoreNum", ...); none for a stackable kind.
    static const char* GrantCounterOf(UseItemType type);
    // Appends the five memory chips of every memory pack in the list, each with the pack's count; the
    // packs stay.
    static void AddMemoryPackChips(std::vector<std::shared_ptr<Item>>& items, UseItemInfos* useItemInfos);
    // The grant payload of the list: packs opened into the list, a grant per part and per use-item kind
    // not owned yet, owned stacks' new totals, and the counters (PaperNum is always 0).
    void SerializeItems(std::vector<std::shared_ptr<Item>>& items, std::vector<backend::ItemGrant>& itemGrants,
                        std::map<std::string, int>& itemIDs, int64_t& CoreNum, int64_t& GoldNum, int64_t& PaperNum,
                        int64_t& UserLevel, int64_t& Battery, int64_t& PartKey_N, int64_t& PartKey_R,
                        int64_t& PilotKey_N, int64_t& PilotKey_R, int64_t& RankingTicket, int64_t& RankingCoin);
    // Grants the items (server function "PushItems"). Packs are opened in the caller's list at once; the
    // grants go one at a time in call order, each built when its turn comes, so two grants on one stack
    // both count. A call that gets no answer is sent again under the same request id after 1, 2 and 4 s of
    // real time. after runs once the items are in and the balances were read again (also when that read
    // fails); failure runs when the grant was refused or never answered.
    void UpdateItems(std::vector<std::shared_ptr<Item>>& items, Action after, Action failure = {});
    // The same for a grant whose caller keeps a record of it: it goes under the caller's request id (a
    // grant rebuilt after a restart carries the first one's, so the backend grants it once), and
    // failure tells a refusal (true) from a grant never answered (false). When a rebuilt grant had
    // been granted before, its answer changes nothing here: the account read since holds it.
    struct KeptGrant {
        std::string requestId;
        bool rebuilt = false;
    };
    void UpdateItems(std::vector<std::shared_ptr<Item>>& items, const KeptGrant& kept, Action after,
                     std::function<void(bool refused)> failure);
    // A fresh request id for a grant.
    static std::string NewGrantRequestId();
    // Applies a granting function's answer as "PushItems" does: the granted instances become owned items,
    // the listed stacks take their new totals, the experience is added.
    void ApplyGrant(const backend::FunctionResult& result, const PushItemsArgs& argument);
    void AddPackage(const backend::ItemInstance& instance);
    // The new account's starter kit (server function "GrantBasicItems"): once the backend has it, the four
    // parts (rank 0) and the pilot (level 1, rank C) are owned and current, and the first two part sets
    // hold them; a kit granted before in this run is replaced, as the backend replaces it. Nothing changes
    // before; a failure runs failure.
    void SetBasicItems(const std::vector<ItemID>& partIDs, const std::string& pilotName, Action after,
                       Action failure = {});
    // Appends the drop identifier of every part definition of that type at that rarity.
    void PushRoboPart(RoboPartType roboPartType, RoboPartRarity roboPartRarity, std::vector<ItemID>& parts);

    // A reward the backend pays from its own rows (a calendar day, a mail, a mission row, an achievement, a
    // dispatch): the claim goes through the grant queue under one request id, is sent again like a grant
    // when it gets no answer, and its answer's grant ("ItemGrantResults", "ItemIDs", "UserLevel") is
    // applied as a grant's before onPaid runs and the balances are read again; after runs once they
    // are. failure tells a refusal (true) from a claim never answered (false).
    void ClaimReward(const std::string& functionName, std::optional<nlohmann::ordered_json> argument,
                     std::function<void(const nlohmann::json& result)> onPaid, Action after,
                     std::function<void(bool refused)> failure);
    // Applies the grant a claim's answer carries (none for an answer without "ItemGrantResults").
    void ApplyClaimAnswer(const backend::FunctionResult& result);

    // ---- daily content, mail and account deletion (player_info_daily.cpp) ----
    // Every operation takes an optional failed action, run when the backend refuses or never answers.
    // The game-wide achievement rewards and today's missions, read at start-up.
    std::map<AchievementsType, AchievementsData> AchievementsDatas;
    std::map<int, DailyMission> DailyMissionInfos;
    std::vector<int> DailyMissionDatas;
    // Reads "Achievements_0.1", "DailyMission", "DailyMission_Datas" and "DailyMissionDayCount" (a failed
    // read is sent again up to three times, then "Achievements Error" is logged and failed runs). A key
    // that is missing or does not read is logged and leaves its table empty; after runs all the same.
    void GetTitleContentData(Action after = {}, Action failed = {});
    // Server function "ReceiveDailyReward": the backend pays today's calendar day; then the day counts as
    // taken and after runs.
    void UpdateDailyReward(Action after = {}, Action failed = {});
    // Server function "ReceiveMailReward" {MailIdx}: the backend pays the mail's rewards. A mail received
    // before answers "result" false and runs nothing. after runs, then the reward panel shows rewardItems
    // (what the mail holds) once the grant is in.
    void ReceiveMail(const UIMail::MailData& mailData,
                     std::optional<std::vector<std::shared_ptr<Item>>> rewardItems, Action after = {},
                     Action failed = {});
    // One daily-shop purchase in slot idx (0-5) of the ad row or the core row, saved as "DailyShopInfo";
    // the record counts it once the backend has it.
    void UpdateDailyShopCount(bool isAdmob, int idx, Action after = {}, Action failed = {});
    // Server function "UpdateDailyMissionPoint" {MissionIdx, DayCount}. A changed period ("resultDay")
    // runs notDay only; otherwise the points and the taken mission are recorded and after runs.
    void UpdateDailyMissionPoint(int missionIdx, Action after = {}, Action notDay = {}, Action failed = {});
    // Server function "DailyMissionReward" {MissionPoint, BattlePass, DayCount, ViewAdmob}: the backend
    // pays the row (the ad's row when viewAdmob). "result" true records the taken rows and runs after; a
    // changed period runs notDay.
    void DailyMissionReward(int endPoint, int userBattlePass, bool viewAdmob, Action after = {},
                            Action notDay = {}, Action failed = {});
    // Server function "DeleteAccount". A retry that finds the account or its session gone counts as done.
    // On success the device's kept run results are dropped and after runs.
    void DeleteCurrentAccount(Action after = {}, Action failed = {});

    // ---- achievements (player_info_achievements.cpp) ----
    // Reached (open -> reached) at once and stored by "UpdateAchievements"; a failure takes back the types
    // still at the value it set. The single-type form then checks the current pilot's achievement.
    void UpdateAchievements(AchievementsType type, Action after = {}, Action failed = {});
    void UpdateAchievements(const std::vector<AchievementsType>& types, Action after = {}, Action failed = {});
    // Claims a reached achievement ("RewardAchievement"): the backend pays its row.
    void RewardAchievement(AchievementsType type, Action after = {}, Action failed = {});
    // The ladders: each advances the first open rung whose condition holds (the chapter checks a list).
    void CheckAchievements_PartLevelUps(int level);
    void CheckAchievements_GetPilot(const std::string& pilotName);
    void CheckAchievements_LevelUpPilot(const std::string& pilotName, int level);
    void CheckAchievements_DisPatch(int count);
    void CheckAchievements_Chapter(int chapter, int stage, bool isClearChapter);
    void CheckAchievements_HardChapter(int chapter, int stage, bool isClearChapter);
    void CheckAchievements_GlobalStage(int stage);
    // The progress of a type; 0 when the map has none.
    int AchievementProgress(AchievementsType type) const;

    // ---- dispatches (player_info_dispatch.cpp) ----
    // Server function "StartDispatch": the backend stamps the start with its own time.
    void PushTimeRewardInfo(const std::string& fieldName, const std::string& pilotName, Action after = {},
                            Action failed = {});
    // The dispatch is finished by the server clock; while it runs timeText shows the time left
    // ("hh:mm:ss", hours past 24 as they are).
    bool CalculrationTimeReward(const TimeRewardInfo& timeRewardInfo, engine::Text* timeText);
    // The minutes a dispatch of that pilot takes: 180 less the pilot's time bonus (none for a pilot not
    // owned, logged).
    int DispatchMinutes(const std::string& pilotName) const;
    static std::string FormatTimeLeft(std::chrono::seconds left);
    // Server function "CollectDispatch": the backend pays the field and the pilot's bonuses; then the
    // dispatch leaves the list, the counter grows, one Dispatch is counted and the ladder checked.
    void UpdateTimeReward(const TimeRewardInfo& timeRewardInfo, Action after = {}, Action failed = {});

private:
    struct PendingGrant {
        std::vector<std::shared_ptr<Item>> items;
        Action after;
        std::function<void(bool refused)> failure;
        PushItemsArgs argument;  // built at the grant's turn and sent unchanged by every retry
        // A claim the backend pays itself: its function and argument, and what its answer is handed to.
        std::string claimFunction;
        std::optional<nlohmann::ordered_json> claimArgument;
        std::function<void(const nlohmann::json& result)> onPaid;
        std::string requestId;   // the caller's, or made at the grant's turn
        bool rebuilt = false;
        int retries = 0;
    };
    std::deque<PendingGrant> pendingGrants_;
    bool grantInFlight_ = false;
    RoutineSlot grantRetryRoutine_;
    // The instance ids of the starter kit granted in this run.
    std::vector<std::string> basicKitIds_;

    // Turns an inventory instance into an owned part, pilot, package or use item; one that cannot be
    // rebuilt is logged and skipped.
    void AddOwnedInstance(const backend::ItemInstance& instance);
    // Makes set idx current: its parts and pilot become currentPartSets and currentPilot.
    void ApplyPartSet(int idx);
    void SavePartSetList(Action after, bool retried = false);
    // The payload of a list whose packs are already opened.
    PushItemsArgs BuildPushItems(const std::vector<std::shared_ptr<Item>>& items);
    void SendNextGrant();
    void SendGrant(std::shared_ptr<PendingGrant> grant);
    // One try of the content tables' read; a failed one tries again up to three times.
    void ReadTitleContent(int attempt, Action after, Action failed);

    engine::Routine RetryGrantAfter(float seconds, std::shared_ptr<PendingGrant> grant);
};

}  // namespace Infos
