// The account's inventory: lookups over the owned lists, the part sets, and
// every item grant.
#include <algorithm>
#include <limits>
#include <tuple>

#include "engine/core/log.h"
#include "engine/crypto/crypto.h"
#include "game/account/player_info.h"
#include "game/data/table_support.h"
#include "game/robot/custom_data.h"

namespace Infos {

namespace {

constexpr int kSlotCount = 6;
// Retries of a grant that got no answer: after 1, 2 and 4 seconds of real time.
constexpr int kGrantRetries = 3;

ItemType TypeOf(const Item& item) {
    return item.info ? item.info->itemType : item.itemType;
}

const UseItem* AsUseItem(const std::shared_ptr<Item>& item) {
    return item ? item->Get<UseItem>() : nullptr;
}

UseItemType UseTypeOf(const UseItem& item) {
    const UseItemInfo* info = item.info();
    return info ? info->useItemType : UseItemType::None;
}

// The counter a currency-like use item adds to, or none for a stack.
const char* CounterOf(UseItemType type) {
    switch (type) {
        case UseItemType::Core:
            return "CoreNum";
        case UseItemType::Gold:
            return "GoldNum";
        case UseItemType::UserLevelExp:
            return "UserLevel";
        case UseItemType::GlobalTicket:
            return "RankingTicket";
        case UseItemType::Battery:
            return "Battery";
        case UseItemType::Normal_Box_Key:
            return "PartKey_N";
        case UseItemType::Rare_Box_Key:
            return "PartKey_R";
        case UseItemType::Normal_Pilot_Key:
            return "PilotKey_N";
        case UseItemType::Rare_Pilot_Key:
            return "PilotKey_R";
        case UseItemType::GlobalCoin:
            return "RankingCoin";
        default:
            return nullptr;
    }
}

// The counter fields of "PushItems" in the argument's order.
constexpr const char* kCounterFields[] = {"CoreNum",       "GoldNum",    "PaperNum",   "Battery",
                                          "PartKey_N",     "PartKey_R",  "PilotKey_N", "PilotKey_R",
                                          "RankingTicket", "RankingCoin"};

std::string LogTail(const backend::FunctionResult& result) {
    return result.Error ? result.Error->Error + ": " + result.Error->Message : std::string();
}

}  // namespace

// ---- lookups ----

std::shared_ptr<Item> PlayerInfo::FindItemFromID(const std::string& instanceId) const {
    if (instanceId.empty()) return nullptr;  // items not yet stored have no id; none is "found" by ""
    for (const auto& item : hasItemList)
        if (item && item->instanceID == instanceId) return item;
    return nullptr;
}

std::shared_ptr<Item> PlayerInfo::FindItemFromName(const std::string& itemName) const {
    for (const auto& item : hasItemList)
        if (item && item->itemName == itemName) return item;
    return nullptr;
}

std::vector<std::shared_ptr<Item>> PlayerInfo::GetHasItems(ItemType itemType) const {
    // One stable sort on (name, part type, rarity high first) gives the two-step
    // order with equal items kept in list order.
    struct Keyed {
        const std::string* name;
        int partType;
        int rarity;
        std::shared_ptr<Item> item;
    };
    std::vector<Keyed> keyed;
    for (const auto& item : hasItemList) {
        if (!item || TypeOf(*item) != itemType) continue;
        int partType = 0;
        int rarity = 0;
        if (itemType == ItemType::RoboPart) {
            if (const RoboPart* part = item->Get<RoboPart>()) {
                const RoboPartInfo* definition = part->info();
                partType = definition ? static_cast<int>(definition->partType) : 0;
                rarity = static_cast<int>(part->GetRoboPartRarity());
            }
        }
        keyed.push_back(Keyed{&item->itemName, partType, rarity, item});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(*a.name, a.partType, b.rarity) < std::tie(*b.name, b.partType, a.rarity);
    });
    std::vector<std::shared_ptr<Item>> items;
    items.reserve(keyed.size());
    for (Keyed& k : keyed) items.push_back(std::move(k.item));
    return items;
}

std::shared_ptr<Item> PlayerInfo::FindContainUseItem(ItemID itemID) const {
    // Items of one identifier share one name, so the first of the sorted list is
    // the first in list order.
    for (const auto& item : hasItemList) {
        const UseItem* use = AsUseItem(item);
        if (use && TypeOf(*item) == ItemType::Use && use->ItemID == itemID) return item;
    }
    return nullptr;
}

int64_t PlayerInfo::GetHasStamp() const {
    const Item* first = nullptr;
    for (const auto& item : hasItemList) {
        const UseItem* use = AsUseItem(item);
        if (!use || TypeOf(*item) != ItemType::Use || UseTypeOf(*use) != UseItemType::Stamp) continue;
        if (!first || item->itemName < first->itemName) first = item.get();
    }
    return first ? first->itemValue : 0;
}

bool PlayerInfo::HasPackageCheck(const std::string& productId) const {
    return std::any_of(hasPackageList.begin(), hasPackageList.end(),
                       [&](const backend::ItemInstance& package) { return package.ItemId == productId; });
}

std::vector<std::shared_ptr<Pilot>>& PlayerInfo::GetHasPilots() {
    return hasPilotList;
}

bool PlayerInfo::IsHasPilots(const std::string& pilotName) const {
    return FindPilotFromName(pilotName) != nullptr;
}

std::shared_ptr<Pilot> PlayerInfo::FindPilotFromName(const std::string& pilotName) const {
    for (const auto& pilot : hasPilotList)
        if (pilot && pilot->PilotInfo() && pilot->PilotName() == pilotName) return pilot;
    return nullptr;
}

bool PlayerInfo::IsDispatchingPilot(const std::string& pilotName) const {
    if (!user) return false;
    return std::any_of(user->TimeRewardInfos.begin(), user->TimeRewardInfos.end(),
                       [&](const TimeRewardInfo& info) { return info.pilotName == pilotName; });
}

bool PlayerInfo::IsHasPartSet(const std::string& instanceId) const {
    if (!user || instanceId.empty()) return false;
    for (const PartSet& set : user->PartSetList)
        for (const auto& slot : set.PartSetArr)
            if (slot && *slot == instanceId) return true;
    return false;
}

std::array<std::shared_ptr<RoboPart>, 6>& PlayerInfo::GetCurrentPartSet() {
    return currentPartSets;
}

int32_t PlayerInfo::GetPartSetCount() const {
    return user ? static_cast<int32_t>(user->PartSetList.size()) : 0;
}

// ---- part sets ----

void PlayerInfo::SavePartSetList(Action after, bool retried) {
    User* record = GetUser();
    if (!record) return;
    // The list is read when the write goes, so a retry sends the sets as they are
    // by then.
    UpdateUserTitleData(
        {{"PartSetList", ToJsonText(record->PartSetList)}}, std::move(after), [this, retried] {
            if (!retried) {
                SavePartSetList({}, true);
                return;
            }
            engine::Debug::LogError(
                "PartSetList could not be saved twice; it is "
                "saved again with the next change");
            if (ShowItemMessage)
                ShowItemMessage("The part sets could not be saved. Please check the connection.");
        });
}

bool PlayerInfo::SetPartSet(int partSetIdx, const std::string& partID, int partTypeIdx, bool init) {
    User* record = GetUser();
    if (!record) return false;
    if (partSetIdx < 0 || partSetIdx >= static_cast<int>(record->PartSetList.size()) || partTypeIdx < 0 ||
        partTypeIdx >= kSlotCount) {
        engine::Debug::LogError("SetPartSet: no set " + std::to_string(partSetIdx) + " slot " +
                                std::to_string(partTypeIdx) + "; nothing changes");
        return false;
    }
    const bool current = partSetIdx == record->CurrentpartsetIDX;
    const std::shared_ptr<Item> item = FindItemFromID(partID);
    std::shared_ptr<RoboPart> part = item ? std::dynamic_pointer_cast<RoboPart>(item) : nullptr;
    if (item && !part) return false;
    if (current) currentPartSets[static_cast<size_t>(partTypeIdx)] = part;
    record->PartSetList[static_cast<size_t>(partSetIdx)].PartSetArr[static_cast<size_t>(partTypeIdx)] =
        part ? part->instanceID : partID;
    if (!init) SavePartSetList({});
    return part != nullptr;
}

void PlayerInfo::SetUpPilot(const std::string& pilotName, Action after, bool init) {
    std::shared_ptr<Pilot> pilot = FindPilotFromName(pilotName);
    if (!pilot) {
        // The robot always has a pilot: a name the player does not own keeps the
        // one there is.
        engine::Debug::LogError("SetUpPilot: the player owns no pilot \"" + pilotName +
                                "\"; nothing changes");
        return;
    }
    currentPilot = pilot;
    if (init) return;
    User* record = GetUser();
    if (!record) return;
    const auto index = static_cast<size_t>(record->CurrentpartsetIDX);
    if (index >= record->PartSetList.size()) {
        engine::Debug::LogError("SetUpPilot: no current part set " + std::to_string(index));
        return;
    }
    record->PartSetList[index].pilotName = pilotName;
    SavePartSetList(std::move(after));
}

void PlayerInfo::AddPartSet() {
    User* record = GetUser();
    if (!record) return;
    // A plain copy: the arrays hold texts, so the new set shares nothing with the
    // last one.
    record->PartSetList.push_back(record->PartSetList.empty() ? PartSet{} : record->PartSetList.back());
    SavePartSetList({});
}

void PlayerInfo::ApplyPartSet(int idx) {
    User* record = GetUser();
    if (!record) return;
    const PartSet& set = record->PartSetList[static_cast<size_t>(idx)];
    for (size_t i = 0; i < currentPartSets.size(); ++i) {
        const auto item = set.PartSetArr[i] ? FindItemFromID(*set.PartSetArr[i]) : nullptr;
        currentPartSets[i] = std::dynamic_pointer_cast<RoboPart>(item);
    }
    currentPilot = FindPilotFromName(set.pilotName);
    record->CurrentpartsetIDX = idx;
}

void PlayerInfo::ChangePartSet(int idx, Action refresh, Action errorAction) {
    if (idx < 0 || idx >= GetPartSetCount()) return;
    nlohmann::ordered_json argument{{"CurrentpartsetIDX", std::to_string(idx)}};
    CallFunction(
        "ChangePartSet", argument, false,
        [this, idx, refresh, errorAction](const backend::FunctionResult& result) {
            if (result.Failed()) {
                engine::Debug::LogError("ChangePartSet Error " + LogTail(result));
                if (errorAction) errorAction();
                return;
            }
            // The list may have shrunk only by a new start-up meanwhile; the index
            // was checked when sent.
            if (idx >= GetPartSetCount()) return;
            ApplyPartSet(idx);
            if (refresh) refresh();
        },
        [errorAction](const backend::BackendError& error) {
            engine::Debug::LogError("ChangePartSet Error " + error.ErrorReport());
            if (errorAction) errorAction();
        });
}

// ---- item grants ----

void PlayerInfo::AddMemoryPackChips(std::vector<std::shared_ptr<Item>>& items, UseItemInfos* useItemInfos) {
    static const std::pair<ItemID, UseItemType> kChips[] = {
        {ItemID::Itm_UP_N_MemChip_WP, UseItemType::Memory_Weapon},
        {ItemID::Itm_UP_N_MemChip_RH, UseItemType::Memory_Arm},
        {ItemID::Itm_UP_N_MemChip_BD, UseItemType::Memory_Body},
        {ItemID::Itm_UP_N_MemChip_LEG, UseItemType::Memory_Leg},
        {ItemID::Itm_UP_N_MemChip_PET, UseItemType::Memory_Pet},
    };
    const size_t present = items.size();
    for (size_t i = 0; i < present; ++i) {
        const UseItem* pack = AsUseItem(items[i]);
        if (!pack || UseTypeOf(*pack) != UseItemType::Memory_Pack) continue;
        const int64_t count = pack->itemValue;
        for (const auto& [chipID, chipType] : kChips) {
            UseItemInfo* info = useItemInfos ? useItemInfos->FindUseItemInfo(chipType) : nullptr;
            if (auto chip = ItemManager::UseItem_Create(false, info, chipID, count))
                items.push_back(std::move(chip));
        }
    }
}

void PlayerInfo::SerializeExpanded(const std::vector<std::shared_ptr<Item>>& items,
                                   std::vector<backend::ItemGrant>& itemGrants,
                                   std::map<std::string, int>& itemIDs,
                                   std::map<std::string, int64_t>& counters) {
    const std::string playerId = GetAccountID();
    std::vector<std::pair<ItemID, int64_t>> pending;  // new stacks, in order of first appearance
    for (const auto& item : items) {
        if (!item) continue;
        if (item->itemType == ItemType::RoboPart) {
            if (auto grant = item->GetItemGrant(playerId)) itemGrants.push_back(std::move(*grant));
            continue;
        }
        const UseItem* use = AsUseItem(item);
        if (item->itemType != ItemType::Use || !use) continue;
        const UseItemType type = UseTypeOf(*use);
        if (type == UseItemType::Memory_Pack) continue;
        if (const char* counter = CounterOf(type)) {
            counters[counter] += item->itemValue;
            continue;
        }
        auto waiting = std::find_if(pending.begin(), pending.end(),
                                    [&](const auto& entry) { return entry.first == use->ItemID; });
        const std::shared_ptr<Item> owned =
            waiting == pending.end() ? FindContainUseItem(use->ItemID) : nullptr;
        if (owned) {
            auto entry = itemIDs.try_emplace(owned->instanceID, static_cast<int>(owned->itemValue)).first;
            entry->second += static_cast<int>(item->itemValue);
        } else if (waiting != pending.end()) {
            waiting->second += item->itemValue;
        } else {
            pending.emplace_back(use->ItemID, item->itemValue);
        }
    }
    for (const auto& [itemID, count] : pending) {
        const auto created = CreateDropItem(itemID, static_cast<int>(count));
        if (!created) continue;
        if (auto grant = created->GetItemGrant(playerId)) itemGrants.push_back(std::move(*grant));
    }
}

void PlayerInfo::SerializeItems(std::vector<std::shared_ptr<Item>>& items,
                                std::vector<backend::ItemGrant>& itemGrants,
                                std::map<std::string, int>& itemIDs, int64_t& CoreNum, int64_t& GoldNum,
                                int64_t& PaperNum, int64_t& UserLevel, int64_t& Battery, int64_t& PartKey_N,
                                int64_t& PartKey_R, int64_t& PilotKey_N, int64_t& PilotKey_R,
                                int64_t& RankingTicket, int64_t& RankingCoin) {
    itemGrants.clear();
    itemIDs.clear();
    AddMemoryPackChips(items, UseitemInfos.get());
    std::map<std::string, int64_t> counters;
    SerializeExpanded(items, itemGrants, itemIDs, counters);
    const auto take = [&](const char* name) { return counters[name]; };
    CoreNum = take("CoreNum");
    GoldNum = take("GoldNum");
    PaperNum = 0;  // no item kind feeds it
    UserLevel = take("UserLevel");
    Battery = take("Battery");
    PartKey_N = take("PartKey_N");
    PartKey_R = take("PartKey_R");
    PilotKey_N = take("PilotKey_N");
    PilotKey_R = take("PilotKey_R");
    RankingTicket = take("RankingTicket");
    RankingCoin = take("RankingCoin");
}

void PlayerInfo::UpdateItems(std::vector<std::shared_ptr<Item>>& items, Action after, Action failure) {
    AddMemoryPackChips(items, UseitemInfos.get());
    pendingGrants.push_back(PendingGrant{items, std::move(after), std::move(failure), {}, 0});
    if (!grantInFlight) SendNextGrant();
}

void PlayerInfo::SendNextGrant() {
    if (pendingGrants.empty()) {
        grantInFlight = false;
        return;
    }
    grantInFlight = true;
    PendingGrant grant = std::move(pendingGrants.front());
    pendingGrants.pop_front();
    // Built now, from the inventory as the grants before it left it.
    std::vector<backend::ItemGrant> itemGrants;
    std::map<std::string, int> itemIDs;
    std::map<std::string, int64_t> counters;
    try {
        SerializeExpanded(grant.items, itemGrants, itemIDs, counters);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("PushItems: the grant could not be built: ") + e.what());
        if (grant.failure) grant.failure();
        SendNextGrant();
        return;
    }
    nlohmann::ordered_json argument{{"CatalogVersion", std::string(backend::kDefaultCatalogVersion)},
                                    {"ItemGrants", nlohmann::json(itemGrants)},
                                    {"ItemIDs", itemIDs}};
    for (const char* field : kCounterFields)
        argument[field] = field == std::string("PaperNum") ? 0 : counters[field];
    argument["UserLevel"] = counters["UserLevel"];
    // One id for the grant and all its retries: the backend grants it once
    // however often it arrives.
    grant.requestId = "PushItems-" + engine::RandomHex(16);
    SendGrant(std::move(grant), std::move(argument));
}

void PlayerInfo::SendGrant(PendingGrant grant, nlohmann::ordered_json argument) {
    const bool readGrants = !argument["ItemGrants"].empty();
    const int64_t experience = argument["UserLevel"].get<int64_t>();
    const std::map<std::string, int> itemIDs = argument["ItemIDs"].get<std::map<std::string, int>>();
    const std::string requestId = grant.requestId;
    auto shared = std::make_shared<PendingGrant>(std::move(grant));
    auto sent = std::make_shared<nlohmann::ordered_json>(argument);
    CallFunction(
        "PushItems", argument, false,
        [this, shared, itemIDs, readGrants, experience](const backend::FunctionResult& result) {
            if (result.Failed()) {
                engine::Debug::LogError("PushItems Error " + LogTail(result));
                if (shared->failure) shared->failure();
                SendNextGrant();
                return;
            }
            ApplyGrant(result, itemIDs, readGrants, experience);
            engine::Debug::Log("Push Item Success");
            // The next grant is built on the inventory this one left; the balances
            // are read meanwhile.
            Action after = shared->after;
            UpdateUserCurrency(after, after);
            SendNextGrant();
        },
        [this, shared, sent](const backend::BackendError& error) {
            if (error.IsTransportFailure() && shared->retries < kGrantRetries) {
                const float wait = static_cast<float>(1 << shared->retries);
                ++shared->retries;
                engine::Debug::LogWarning("PushItems got no answer (" + error.ErrorReport() +
                                          "); sent again in " + std::to_string(static_cast<int>(wait)) +
                                          " s");
                grantRetryRoutine.Start(RetryGrantAfter(wait, std::move(*shared), std::move(*sent)),
                                        "RetryGrant");
                return;
            }
            engine::Debug::LogError("dasd " + error.ErrorReport());
            if (shared->failure) shared->failure();
            SendNextGrant();
        },
        requestId);
}

engine::Routine PlayerInfo::RetryGrantAfter(float seconds, PendingGrant grant,
                                            nlohmann::ordered_json argument) {
    co_await engine::WaitForSecondsRealtime(seconds);
    SendGrant(std::move(grant), std::move(argument));
}

void PlayerInfo::ApplyGrant(const backend::FunctionResult& result, const std::map<std::string, int>& itemIDs,
                            bool readGrants, int64_t experience) {
    if (readGrants) {
        const auto granted =
            result.Result.is_object() ? result.Result.find("ItemGrantResults") : result.Result.end();
        std::vector<backend::ItemInstance> instances;
        try {
            if (granted != result.Result.end())
                instances = granted->get<std::vector<backend::ItemInstance>>();
        } catch (const nlohmann::json::exception& e) {
            engine::Debug::LogError(std::string("PushItems: \"ItemGrantResults\" is unreadable: ") +
                                    e.what());
        }
        for (const auto& instance : instances) AddGrantedInstance(instance);
    }
    for (const auto& [instanceId, count] : itemIDs) {
        auto owned = std::find_if(hasItemList.begin(), hasItemList.end(),
                                  [&](const auto& item) { return item && item->instanceID == instanceId; });
        if (owned == hasItemList.end()) continue;  // spent meanwhile
        if (count == 0) {
            hasItemList.erase(owned);
        } else {
            (*owned)->itemValue = count;
        }
    }
    if (experience > 0) {
        if (User* record = GetUser()) {
            LevelUpCheck(record->UserLevel, record->UserLevel + static_cast<int>(experience));
            record->UserLevel += static_cast<int>(experience);
        }
    }
}

bool PlayerInfo::AddGrantedInstance(const backend::ItemInstance& instance) {
    if (instance.ItemClass == "RoboPart") {
        auto part = RoboPart::ReadItemData(instance.CustomData, instance.ItemInstanceId);
        if (!part) return false;
        hasItemList.push_back(std::move(part));
        return true;
    }
    if (instance.ItemClass == "Pilot") {
        auto pilot = Pilot::ReadItemData(instance.CustomData, instance.ItemInstanceId);
        if (!pilot) return false;
        hasPilotList.push_back(std::move(pilot));
        return true;
    }
    const ItemID itemID = ItemTool::GetItemID(instance.ItemId);
    const DropUseItemInfo* row = DropItemInfo
                                     ? FindFirst(DropItemInfo->Entities_UseItems,
                                                 [&](const DropUseItemInfo& r) { return r.itemID == itemID; })
                                     : nullptr;
    UseItemInfo* info = row && UseitemInfos ? UseitemInfos->FindUseItemInfo(row->useItemID) : nullptr;
    if (!info) {
        engine::Debug::LogError("item " + instance.ItemInstanceId + ": \"" + instance.ItemId +
                                "\" is no use item of the tables; not added");
        return false;
    }
    const auto mark = instance.CustomData.find("IsMark");
    const int64_t count = RoboData::ReadInt(instance.CustomData, "ItemValue", 0, 0,
                                            std::numeric_limits<int32_t>::max(), instance.ItemInstanceId);
    auto item = ItemManager::UseItem_Response(mark != instance.CustomData.end() && mark->second == "True",
                                              info, itemID, count, instance.ItemInstanceId);
    if (!item) return false;
    hasItemList.push_back(std::move(item));
    return true;
}

void PlayerInfo::AddPackage(const backend::ItemInstance& instance) {
    hasPackageList.push_back(instance);
}

void PlayerInfo::SetBasicItems(const std::vector<ItemID>& partIDs, const std::string& pilotName, Action after,
                               Action failure) {
    const auto fail = [failure](const std::string& why) {
        engine::Debug::LogError("SetBasicItems: " + why);
        if (failure) failure();
    };
    const std::string playerId = GetAccountID();
    std::vector<std::shared_ptr<RoboPart>> parts;
    std::vector<backend::ItemGrant> grants;
    for (ItemID id : partIDs) {
        const std::string model = DropItemInfo ? DropItemInfo->GetPartModelName(id) : std::string();
        RoboPartInfo* definition =
            RoboPartInfos && !model.empty() ? RoboPartInfos->FindRoboPartData(model) : nullptr;
        if (!definition) return fail("no part definition for " + NameOf(id));
        auto part = ItemManager::RoboPart_Create(
            false, definition, std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, 0, "")});
        grants.push_back(*part->GetItemGrant(playerId));
        parts.push_back(std::move(part));
    }
    PilotInfo* pilotInfo = PilotInfos ? PilotInfos->FindPilotInfo(pilotName) : nullptr;
    if (!pilotInfo || parts.size() > static_cast<size_t>(kSlotCount))
        return fail("no pilot \"" + pilotName + "\"");
    std::shared_ptr<Pilot> pilot = Pilot::Create(pilotInfo, 1, 1, PilotRank::C_Rank, std::nullopt, "");
    grants.push_back(pilot->GetItemGrant(playerId));

    nlohmann::ordered_json argument{{"CatalogVersion", std::string(backend::kDefaultCatalogVersion)},
                                    {"ItemGrants", nlohmann::json(grants)}};
    CallFunction(
        "GrantBasicItems", argument, false,
        [this, parts, pilot, after, failure](const backend::FunctionResult& result) {
            if (result.Failed()) {
                engine::Debug::LogError("SetBasicItems: " + LogTail(result));
                if (failure) failure();
                return;
            }
            User* record = GetUser();
            if (!record) return;
            engine::Debug::Log("Successfully updated user Item data");
            std::vector<backend::ItemInstance> granted;
            try {
                granted = result.Result.at("ItemGrantResults").get<std::vector<backend::ItemInstance>>();
            } catch (const nlohmann::json::exception& e) {
                engine::Debug::LogError(std::string("SetBasicItems: \"ItemGrantResults\" is unreadable: ") +
                                        e.what());
            }
            const auto instanceOf = [&](auto&& matches) {
                const auto found = std::find_if(granted.begin(), granted.end(), matches);
                return found == granted.end() ? std::string() : found->ItemInstanceId;
            };
            PartSet set;
            set.pilotName = pilot->PilotName();
            for (size_t k = 0; k < parts.size(); ++k) {
                parts[k]->instanceID = instanceOf([&](const backend::ItemInstance& instance) {
                    const auto name = instance.CustomData.find("ItemName");
                    return name != instance.CustomData.end() && name->second == parts[k]->itemName;
                });
                hasItemList.push_back(parts[k]);
                currentPartSets[k] = parts[k];
                set.PartSetArr[k] = parts[k]->instanceID;
            }
            pilot->InstanceId = instanceOf(
                [](const backend::ItemInstance& instance) { return instance.ItemClass == "Pilot"; });
            hasPilotList.push_back(pilot);
            currentPilot = pilot;
            record->PartSetList.push_back(set);
            record->PartSetList.push_back(set);
            if (after) after();
        },
        [failure](const backend::BackendError& error) {
            engine::Debug::LogError("SetBasicItems: " + error.ErrorReport());
            if (failure) failure();
        });
}

void PlayerInfo::PushRoboPart(RoboPartType roboPartType, RoboPartRarity roboPartRarity,
                              std::vector<ItemID>& parts) {
    if (!RoboPartInfos || !DropItemInfo) {
        engine::Debug::LogError("PushRoboPart: the part or drop table is not loaded");
        return;
    }
    for (const RoboPartInfo& definition : RoboPartInfos->roboPart_Infos) {
        if (definition.partType != roboPartType) continue;
        const DropRoboPartInfo* row =
            FindFirst(DropItemInfo->Entities_RoboParts, [&](const DropRoboPartInfo& r) {
                return r.rank == roboPartRarity && r.model == definition.itemName;
            });
        if (row) {
            parts.push_back(row->itemID);
        } else {
            engine::Debug::Log(definition.itemName + "_ Not Find");
        }
    }
}

}  // namespace Infos
