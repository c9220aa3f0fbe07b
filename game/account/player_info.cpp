/*
 * Makes or finds the account object, attaches its services, fills its tables and answers lookups
 * on them. LoadLocalFile has to run before the lookups mean anything; a lookup whose table is
 * absent falls back to a neutral answer such as level 1, cost 0 or no item. A drop goes from
 * CreateDropItem through its part row and part definition to GetItemOptions, which picks option
 * rows and has ParseValue turn a cell into a number, and ends in ItemManager. During a roll,
 * option rows are passed by reference or pointer into the loaded tables, because DescribeOptionRow
 * recognises a row by its address when it reports a bad cell.
 */
#include "game/account/player_info.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/account/pending_reward.h"
#include "game/data/cell_forms.h"
#include "game/data/robo_static.h"
#include "game/framework/robo_resources.h"
#include "game/services/fcm.h"
#include "game/services/google_admob.h"
#include "game/services/iap_mgr.h"
#include "game/lobby/lobby_scene.h"

namespace Infos {

namespace {

// One table from the bundle "local"; a missing asset is logged and leaves the table none.
template <class T>
void LoadTable(engine::Ref<T>& table, const char* assetName) {
    const std::string path = std::string("Datas/Local/") + assetName;
    // The result is assigned before it is checked, so loading again with the asset gone also drops
    // the table held before.
    table = RoboResources::Load<T>(path, "local");
    if (!table)
        engine::Debug::LogError(path + ": no such table in the bundle \"local\"; the table stays empty");
}

// Shared empty list that stands in for the common options when their table is absent. It is
// returned by reference so that the conditional expressions using it yield a reference too; a
// temporary here would make them copy the whole table, and the copied rows would no longer have
// the addresses DescribeOptionRow looks for.
const std::vector<PartOption_Stat>& NoOptions() {
    static const std::vector<PartOption_Stat> none;
    return none;
}

// The object's component of that type, made when it has none.
template <class T>
T* OwnComponent(engine::SceneObject& object) {
    // Looking first keeps a service already placed on the object from getting a second copy beside
    // it.
    T* component = object.GetComponent<T>();
    return component ? component : object.AddComponent<T>();
}

}  // namespace

PlayerInfo& PlayerInfo::Get() {
    // Many calls a frame: the object found last is taken again while it is still the active "PlayerInfo".
    const std::string& name = StaticType().name;
    // The cached component counts only while its object is active and still has the right name;
    // otherwise the search below decides again, and may settle on another object.
    if (PlayerInfo* cached = instance.get()) {
        const engine::SceneObject* object = cached->sceneObject();
        if (object && object->activeInHierarchy() && object->name() == name) return *cached;
    }
    engine::SceneObject* found = engine::SceneObject::Find(name);
    PlayerInfo* player = found ? found->GetComponent<PlayerInfo>() : nullptr;
    // An object that has the name but lacks the component receives one, so no second object of
    // that name is made.
    if (!player) player = (found ? found : engine::SceneObject::Create(name))->AddComponent<PlayerInfo>();
    instance = player;
    return *player;
}

void PlayerInfo::OnCreated() {
    engine::DontDestroyOnLoad(sceneObject());
    googleAdmob = OwnComponent<GoogleAdmob>(*sceneObject());
    fcm = OwnComponent<FCM>(*sceneObject());
    iapManager = OwnComponent<IAPMgr>(*sceneObject());
    // Every lobby entry sends again what an earlier run's result could not.
    engine::Engine::Get().AddSceneLoadedListener([self = engine::Ref<PlayerInfo>(this)](engine::Scene& scene) {
        if (self && scene.name() == "LobbyScene") PendingReward::Retry(*self);
    });
}

void PlayerInfo::OnUpdate() {
    const float seconds = engine::Time::deltaTime();
    // The last subtraction can pass zero: 0.01 s left and a frame of 0.016 s give -0.006, and the
    // value then stays there. Code reading these timers should test for "not above 0", not for
    // equality with 0.
    if (RoboStatic::RankGlobal_RefreshTime > 0) RoboStatic::RankGlobal_RefreshTime -= seconds;
    if (RoboStatic::RankLocation_RefreshTime > 0) RoboStatic::RankLocation_RefreshTime -= seconds;
}

LobbyScene* PlayerInfo::GetLobbyScene() {
    // Only a successful lookup is kept. Outside the lobby the search by name runs again on every
    // call, so callers must expect none and should not poll this needlessly.
    if (!lobbyScene_) {
        if (engine::SceneObject* object = engine::SceneObject::Find("LobbyScene"))
            lobbyScene_ = object->GetComponent<LobbyScene>();
    }
    return lobbyScene_.get();
}

const PiliotPassiveData* PlayerInfo::GetPilotPassiveData() const {
    if (!currentPilot || !currentPilot->pilotInfo || !PilotInfos) return nullptr;
    const int level = currentPilot->PilotLevel;
    // The higher threshold is tested first, since a level that reaches it also reaches the lower
    // one. With thresholds 10 and 20, level 25 gives the second passive, level 10 the first and
    // level 9 none.
    if (level >= PilotInfos->passiveSkill2) return &currentPilot->Passive2();
    if (level >= PilotInfos->passiveSkill1) return &currentPilot->Passive1();
    return nullptr;
}

void PlayerInfo::LoadLocalFile() {
    // The loads are independent: one missing asset is logged and the rest still load. Several
    // members are named differently from their asset, and the log messages use the asset's name.
    LoadTable(BattleLevelExp, "C_BattleLevelExp");
    LoadTable(RoboPartInfos, "RoboPartInfos");
    LoadTable(UseitemInfos, "UseitemInfos");
    LoadTable(SkillInfos, "SkillInfos");
    LoadTable(PilotInfos, "PilotInfos");
    LoadTable(battleRouletteInfos, "BattleRouletteInfos");
    LoadTable(OptionInfos, "A_Parts_06_Option");
    LoadTable(Total_Reward, "Total_Reward");
    LoadTable(Total_Product, "Total_Product");
    LoadTable(UpgradeCostInfos, "C_User_01_UpgradeCost");
    LoadTable(UserLevelInfos, "C_User_00_UserLevel");
    LoadTable(Time_Reward, "Time_Reward");
    LoadTable(DecompositionInfos, "C_Decomposition");
    LoadTable(DropItemInfo, "D_DropItemInfo");
    LoadTable(DropStageTable, "D_DropStageTable");
    LoadTable(ChapterInfo, "ChapterInfo");
    LoadTable(AchievementsInfos, "AchievementsInfos");
    LoadTable(GlobalBattleShop_Product, "GlobalBattleShop_Product");
    LoadTable(HardModeStageInfo, "HardModeStageInfo");
}

// ---- account level ----

int PlayerInfo::CalculationUserLevel(int levelExp) const {
    int level = 1;
    if (!UserLevelInfos) {
        engine::Debug::LogError("C_User_00_UserLevel is not loaded; every total is level 1");
        return level;
    }
    // There is no early exit, so the last row reached wins and the rows must stand in ascending
    // order. With needs of 0, 100 and 250 for levels 1 to 3, a total of 120 gives level 2, and 250
    // exactly gives level 3.
    for (const UserLevel_NeedExp& row : UserLevelInfos->Entities_NeedExp)
        if (levelExp >= row.need_exp) level = row.level;
    return level;
}

void PlayerInfo::MaxLevelCheck(int& afterLevel) const {
    if (!UserLevelInfos || UserLevelInfos->Entities_NeedExp.empty()) {
        engine::Debug::LogError("C_User_00_UserLevel.Entities_NeedExp is empty; the total is not capped");
        return;
    }
    // The last row is taken as the cap, which again relies on ascending rows. A total below it is
    // left unchanged.
    afterLevel = std::min(afterLevel, UserLevelInfos->Entities_NeedExp.back().need_exp);
}

int PlayerInfo::GetUserLevelExp(int level) const {
    if (!UserLevelInfos) {
        engine::Debug::LogError("C_User_00_UserLevel is not loaded; level " + std::to_string(level) +
                                " starts at 0");
        return 0;
    }
    // A result of 0 can mean a level whose need is 0 or a level missing from the table; the caller
    // cannot tell them apart.
    const UserLevel_NeedExp* row = FindFirst(UserLevelInfos->Entities_NeedExp,
                                             [&](const UserLevel_NeedExp& r) { return r.level == level; });
    return row ? row->need_exp : 0;
}

int PlayerInfo::GetIDCardCost(PilotRank rank) const {
    // The rank's numeric value is the row position, so the order of the table rows and of the
    // PilotRank values must change together.
    const auto index = static_cast<long long>(rank);
    const PilotUpgradeCost* row =
        UpgradeCostInfos ? RowAt(UpgradeCostInfos->Entities_PilotUpgradeCost, index, "Entities_PilotUpgradeCost")
                         : nullptr;
    if (!UpgradeCostInfos) engine::Debug::LogError("C_User_01_UpgradeCost is not loaded; no ID-card cost");
    return row ? row->idcard_upgrade_cost : 0;
}

int PlayerInfo::GetClearUserLevelExp(int chapter, int stage) const {
    // This check also guards the array index at the end, where chapter 1 reads columns[0] and
    // chapter 8 reads columns[7]. Another chapter column needs both the bound and the array
    // extended.
    if (chapter < 1 || chapter > 8) return 0;
    if (!UserLevelInfos) {
        engine::Debug::LogError("C_User_00_UserLevel is not loaded; a cleared stage gives no experience");
        return 0;
    }
    const UserLevel_StageExp* row =
        RowAt(UserLevelInfos->Entities_Exp, stage, "C_User_00_UserLevel.Entities_Exp");
    if (!row) return 0;
    const int columns[] = {row->chapter1, row->chapter2, row->chapter3, row->chapter4,
                           row->chapter5, row->chapter6, row->chapter7, row->chapter8};
    return columns[chapter - 1];
}

// ---- items ----

std::shared_ptr<Item> PlayerInfo::CreateDropItem(ItemID dropItemID, int count) {
    if (!DropItemInfo) {
        engine::Debug::LogError("D_DropItemInfo is not loaded; no item for " + NameOf(dropItemID));
        return nullptr;
    }
    // Part rows are searched before use items, and the first row with the identifier decides. If
    // that row cannot be turned into a part, the method gives up instead of trying later rows or
    // the use items.
    const std::vector<DropRoboPartInfo>& partRows = DropItemInfo->Entities_RoboParts;
    for (size_t i = 0; i < partRows.size(); ++i) {
        const DropRoboPartInfo& row = partRows[i];
        if (row.itemID != dropItemID) continue;
        RoboPartInfo* definition = RoboPartInfos ? RoboPartInfos->FindRoboPartData(row.model) : nullptr;
        if (!definition) {
            engine::Debug::LogError(RowName("D_DropItemInfo.Entities_RoboParts", i) +
                                    ".model: no part definition \"" + row.model + "\"; no item for " +
                                    NameOf(dropItemID));
            return nullptr;
        }
        // The Rank option comes first and the rolled ones follow, so a part with three rolled
        // options carries four entries. A Normal part keeps Rank alone.
        std::vector<ItemOption> options{
            ItemOption::Create(ItemOptionKey::Rank, static_cast<int64_t>(row.rank), "")};
        if (row.rank != RoboPartRarity::Normal) {
            std::optional<std::vector<ItemOption>> rolled = GetItemOptions(definition->partType, row.rank);
            // None means the roll itself failed, and no part is made. A roll that merely ran out
            // of options still returns a list, possibly a short one, and the part is made with it.
            if (!rolled) {
                engine::Debug::LogError("The options of " + NameOf(dropItemID) +
                                        " could not be rolled; no item made");
                return nullptr;
            }
            options.insert(options.end(), rolled->begin(), rolled->end());
        }
        return ItemManager::RoboPart_Create(true, definition, std::move(options));
    }

    const DropUseItemInfo* useRow = FindFirst(
        DropItemInfo->Entities_UseItems, [&](const DropUseItemInfo& r) { return r.itemID == dropItemID; });
    if (useRow) {
        // A row of kind None yields no item without logging an error, unlike an identifier found
        // in neither list.
        if (useRow->useItemID == UseItemType::None) return nullptr;
        if (!UseitemInfos) {
            engine::Debug::LogError("UseitemInfos is not loaded; no item for " + NameOf(dropItemID));
            return nullptr;
        }
        return ItemManager::UseItem_Create(true, UseitemInfos->FindUseItemInfo(useRow->useItemID), dropItemID,
                                           count);
    }

    engine::Debug::LogError(NameOf(dropItemID) + " 드롭아이템 생성 에러!");
    return nullptr;
}

// ---- part options ----

const std::vector<PartOption_Stat>* PlayerInfo::BasicOptions(RoboPartType type) const {
    // Null means that the part tables are absent or the kind has no list of its own. An existing
    // list without rows is returned as a valid pointer, and GetItemOptions treats the two cases
    // differently.
    if (!RoboPartInfos) return nullptr;
    switch (type) {
        case RoboPartType::Arm_Left:
            return &RoboPartInfos->weapon_data.Entities_Weapon_Basic_Option;
        case RoboPartType::Arm_Right:
            return &RoboPartInfos->arm_data.Entities_Basic_Option;
        case RoboPartType::Body:
            return &RoboPartInfos->body_data.Entities_Basic_Option;
        case RoboPartType::Leg:
            return &RoboPartInfos->leg_data.Entities_Basic_Option;
        case RoboPartType::Pet1:
            return &RoboPartInfos->pet_data.Entities_Basic_Option;
        default:
            return nullptr;
    }
}

std::string PlayerInfo::DescribeOptionRow(const PartOption_Stat& stat) const {
    const auto find = [&](const std::vector<PartOption_Stat>& rows, const char* list) -> std::string {
        // The row belongs to this list only if its address lies inside the list's storage; the
        // distance from the start is then its index, so the third row gives 2. A copied row, such
        // as one from GetPartTypeOptions, matches no list and is described by its option type
        // instead.
        if (rows.empty() || &stat < rows.data() || &stat >= rows.data() + rows.size()) return {};
        return RowName(list, static_cast<size_t>(&stat - rows.data()));
    };
    std::string where;
    if (OptionInfos) where = find(OptionInfos->Entities_Stat, "A_Parts_06_Option.Entities_Stat");
    if (where.empty() && RoboPartInfos) {
        where = find(RoboPartInfos->weapon_data.Entities_Weapon_Basic_Option,
                     "RoboPartInfos.weapon_data.Entities_Weapon_Basic_Option");
        if (where.empty())
            where = find(RoboPartInfos->arm_data.Entities_Basic_Option,
                         "RoboPartInfos.arm_data.Entities_Basic_Option");
        if (where.empty())
            where = find(RoboPartInfos->body_data.Entities_Basic_Option,
                         "RoboPartInfos.body_data.Entities_Basic_Option");
        if (where.empty())
            where = find(RoboPartInfos->leg_data.Entities_Basic_Option,
                         "RoboPartInfos.leg_data.Entities_Basic_Option");
        if (where.empty())
            where = find(RoboPartInfos->pet_data.Entities_Basic_Option,
                         "RoboPartInfos.pet_data.Entities_Basic_Option");
    }
    return where.empty() ? "option " + NameOf(stat.optiontype) : where;
}

bool PlayerInfo::ParseValue(RoboPartRarity rarity, const PartOption_Stat& stat, int64_t& value) {
    const std::string* cell = nullptr;
    const char* field = "";
    switch (rarity) {
        case RoboPartRarity::High: {
            cell = &stat.high;
            field = "high";
            break;
        }
        case RoboPartRarity::Rare: {
            cell = &stat.rare;
            field = "rare";
            break;
        }
        case RoboPartRarity::Epic: {
            cell = &stat.epic;
            field = "epic";
            break;
        }
        case RoboPartRarity::Legend: {
            cell = &stat.legend;
            field = "legend";
            break;
        }
        default:
            // Normal has no value column, so this counts as success and the caller's value stays
            // untouched. Callers must set a starting value beforehand.
            return true;
    }
    // The parser receives the game's random generator, so two reads of the same cell need not
    // agree. Read a cell once per roll and keep the number.
    return ParseIntOrRange(*cell, engine::Random::Game(), value, DescribeOptionRow(stat) + "." + field);
}

bool PlayerInfo::ParseValue(const std::string& text, int64_t& value) {
    return ParseIntOrRange(text, engine::Random::Game(), value, "");
}

void PlayerInfo::CheckOptionToAddList(const std::vector<PartOption_Stat>& statList,
                                      const std::vector<ItemOption>& hasOptions, RoboPartRarity rarity,
                                      std::vector<const PartOption_Stat*>& result) const {
    for (const PartOption_Stat& stat : statList) {
        // Comparison is by option kind, not by row, so holding a kind rules out its rows in both
        // the basic and the common list.
        const bool held = std::any_of(hasOptions.begin(), hasOptions.end(),
                                      [&](const ItemOption& o) { return o.Key == stat.optiontype; });
        if (held) continue;
        const std::string* cell = nullptr;
        switch (rarity) {
            case RoboPartRarity::Rare:
                cell = &stat.rare;
                break;
            case RoboPartRarity::Epic:
                cell = &stat.epic;
                break;
            case RoboPartRarity::Legend:
                cell = &stat.legend;
                break;
            // For Normal and High no cell is chosen, so nothing is appended. As GetItemOptions
            // draws every option after the first from this result, a High part ends up with one
            // rolled option at most.
            default:
                break;
        }
        if (cell && !cell->empty()) result.push_back(&stat);
    }
}

std::optional<std::vector<PartOption_Stat>> PlayerInfo::GetPartTypeOptions(RoboPartType roboPartType) const {
    const std::vector<PartOption_Stat>* basic = BasicOptions(roboPartType);
    if (!basic) {
        engine::Debug::LogError("옵션 데이터 없음 (" + NameOf(roboPartType) + ")");
        return std::nullopt;
    }
    // The rows are copied, so the caller may change the list without touching the tables.
    std::vector<PartOption_Stat> options(*basic);
    const std::vector<PartOption_Stat>& common = OptionInfos ? OptionInfos->Entities_Stat : NoOptions();
    options.insert(options.end(), common.begin(), common.end());
    return options;
}

std::optional<std::vector<ItemOption>> PlayerInfo::GetItemOptions(RoboPartType roboPartType,
                                                                  RoboPartRarity partRarity) {
    engine::Random& random = engine::Random::Game();
    const int count = RoboStatic::GetRoboPartOptionCount(partRarity);
    const std::vector<PartOption_Stat>* basic = BasicOptions(roboPartType);
    const std::vector<PartOption_Stat>& common = OptionInfos ? OptionInfos->Entities_Stat : NoOptions();

    std::vector<ItemOption> options;
    for (int i = 0; i < count; ++i) {
        const PartOption_Stat* pick = nullptr;
        // An empty list marks the first roll, which draws from the kind's own options only. Later
        // rolls draw from the common and basic rows together, one entry per row, and the pool is
        // rebuilt each time because the option just added rules out its kind.
        if (options.empty()) {
            if (!basic) {
                engine::Debug::LogError("GetItemOptions: part kind " + NameOf(roboPartType) +
                                        " has no basic option list");
                return std::nullopt;
            }
            // The first option is any of the kind's own, whatever its cell for the rarity holds.
            if (!basic->empty())
                pick = &(*basic)[static_cast<size_t>(random.Range(0, static_cast<int>(basic->size())))];
        } else {
            std::vector<const PartOption_Stat*> candidates;
            CheckOptionToAddList(common, options, partRarity, candidates);
            // The basic list is known to exist here: without it the first roll has already
            // returned.
            CheckOptionToAddList(*basic, options, partRarity, candidates);
            if (!candidates.empty())
                pick = candidates[static_cast<size_t>(random.Range(0, static_cast<int>(candidates.size())))];
        }
        if (!pick) {
            // The tables offer too few options for this rarity: the part keeps those rolled so far.
            engine::Debug::LogWarning("GetItemOptions: no option left to roll for " + NameOf(roboPartType) +
                                      " " + NameOf(partRarity) + "; " + std::to_string(options.size()) +
                                      " of " + std::to_string(count) + " rolled");
            break;
        }
        // Starting from 0 matters for a first option whose cell is empty for this rarity: the
        // value is left alone and the option is stored with 0.
        int64_t value = 0;
        // An unreadable cell discards the options rolled so far as well, whereas running out of
        // candidates above keeps them.
        if (!ParseValue(partRarity, *pick, value)) return std::nullopt;
        options.push_back(ItemOption::Create(pick->optiontype, value, ""));
    }
    engine::Debug::Log(NameOf(partRarity) + ", 옵션 갯수 :" + std::to_string(options.size()));
    return options;
}

}  // namespace Infos
