// The account's inventory: lookups over the owned lists, the part sets, and every item grant.
#include <algorithm>
#include <limits>
#include <tuple>

#include "engine/core/log.h"
#include "engine/crypto/crypto.h"
#include "game/account/player_info.h"
#include "game/data/table_support.h"
#include "game/robot/custom_data.h"
#include "game/ui/ui_popup.h"

namespace Infos {

namespace {

// Bounds the slot index in SetPartSet and the number of parts in SetBasicItems; it has to agree
// with the length of currentPartSets.
constexpr int kSlotCount = 6;
// Retries of a grant that got no answer: after 1, 2 and 4 seconds of real time.
constexpr int kGrantRetries = 3;
constexpr float kMessageSeconds = 2;

// The definition's type wins over the item's own field, which serves only items without a
// definition.
ItemType TypeOf(const Item& item) {
    return item.info ? item.info->itemType : item.itemType;
}

// A null entry gives null, so callers can test the item and its kind with one check.
const UseItem* AsUseItem(const std::shared_ptr<Item>& item) {
    return item ? item->Get<UseItem>() : nullptr;
}

// An item without a definition counts as None, which has no counter in GrantCounterOf and is
// therefore granted as an ordinary stack.
UseItemType UseTypeOf(const UseItem& item) {
    const UseItemInfo* info = item.info();
    return info ? info->useItemType : UseItemType::None;
}

// Stack totals travel as 32-bit counts.
int StackCount(int64_t count) {
    // Values outside the range stick at its ends: -5 becomes 0 and 3,000,000,000 becomes
    // 2,147,483,647. A total of 0 matters later, as ApplyGrant then drops the stack from the
    // inventory.
    return static_cast<int>(std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max()));
}

std::string FunctionErrorText(const backend::FunctionResult& result) {
    return result.Error ? result.Error->Error + ": " + result.Error->Message : std::string();
}

}  // namespace

// ---- lookups ----

std::shared_ptr<Item> PlayerInfo::FindItemFromID(const std::string& instanceId) const {
    // An instance ID can be empty, for example when SetBasicItems finds no match in the answer, so
    // an empty search must not hit such an item.
    if (instanceId.empty()) return nullptr;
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
    // One stable sort on (name, part type, rarity from high to low) gives the name order with parts of
    // one name by type and rarity, equal ones in list order.
    struct Keyed {
        // Points into the item itself, which the shared pointer beside it keeps alive, so sorting
        // copies no names.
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
        // Other item types keep zero for both keys and so are ordered by name alone.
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
        // The two rarities are swapped between the sides to turn that key around. With equal names
        // and types, a of rarity 3 against b of rarity 1 compares 1 < 3, so a comes first.
        return std::tie(*a.name, a.partType, b.rarity) < std::tie(*b.name, b.partType, a.rarity);
    });
    std::vector<std::shared_ptr<Item>> items;
    items.reserve(keyed.size());
    for (Keyed& k : keyed) items.push_back(std::move(k.item));
    return items;
}

std::shared_ptr<Item> PlayerInfo::FindContainUseItem(ItemID itemID) const {
    // Items of one identifier share one name, so the first of the name order is the first in the list.
    for (const auto& item : hasItemList) {
        const UseItem* use = AsUseItem(item);
        if (use && TypeOf(*item) == ItemType::Use && use->ItemID == itemID) return item;
    }
    return nullptr;
}

// Gives the amount of a single stack, the one whose name sorts first, and not a sum over all stamp
// stacks. The strict comparison keeps the earlier entry when names are equal; with no stamp the
// result is 0.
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

// Hands out the live list, so a change by the caller changes the account's pilots directly.
std::vector<std::shared_ptr<Pilot>>& PlayerInfo::GetHasPilots() {
    return hasPilotList;
}

bool PlayerInfo::IsHasPilots(const std::string& pilotName) const {
    return FindPilotFromName(pilotName) != nullptr;
}

std::shared_ptr<Pilot> PlayerInfo::FindPilotFromName(const std::string& pilotName) const {
    // An entry without pilot data is passed over before its name is asked for.
    for (const auto& pilot : hasPilotList)
        if (pilot && pilot->PilotInfo() && pilot->PilotName() == pilotName) return pilot;
    return nullptr;
}

bool PlayerInfo::IsDispatchingPilot(const std::string& pilotName) const {
    if (!user) return false;
    return std::any_of(user->TimeRewardInfos.begin(), user->TimeRewardInfos.end(),
                       [&](const TimeRewardInfo& info) { return info.pilotName == pilotName; });
}

// Looks through every saved set, not just the current one. SetPartSet can store an empty text in a
// slot, so an empty ID is turned away first or it would match such a slot.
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

// Zero without a user record, which makes the range check in ChangePartSet reject every index
// before ApplyPartSet dereferences the record.
int32_t PlayerInfo::GetPartSetCount() const {
    return user ? static_cast<int32_t>(user->PartSetList.size()) : 0;
}

// ---- owned instances ----

void PlayerInfo::AddOwnedInstance(const backend::ItemInstance& instance) {
    // The class decides the list: parts go to the items, pilots and packages to lists of their
    // own, and the rest is treated as a use item. A part or pilot whose data cannot be read yields
    // null and is not added.
    if (instance.ItemClass == "RoboPart") {
        if (auto part = RoboPart::ReadItemData(instance.CustomData, instance.ItemInstanceId))
            hasItemList.push_back(std::move(part));
        return;
    }
    if (instance.ItemClass == "Pilot") {
        if (auto pilot = Pilot::ReadItemData(instance.CustomData, instance.ItemInstanceId))
            hasPilotList.push_back(std::move(pilot));
        return;
    }
    if (ItemClass::IsPackage(instance.ItemClass)) {
        hasPackageList.push_back(instance);
        return;
    }
    const ItemID id = ItemTool::GetItemID(instance.ItemId);
    engine::Debug::Log("Use item " + instance.ItemId + " (" + instance.ItemInstanceId + ")");
    if (instance.CustomData.empty()) return;  // granted without its data: not an item of the game
    // The definition is reached in two steps: the catalog name gives an item ID, whose drop row
    // names the use item, and that is looked up in the use item table. A gap at either step ends
    // in the error below.
    const DropUseItemInfo* row =
        DropItemInfo
            ? FindFirst(DropItemInfo->Entities_UseItems, [&](const DropUseItemInfo& r) { return r.itemID == id; })
            : nullptr;
    UseItemInfo* definition = row && UseitemInfos ? UseitemInfos->FindUseItemInfo(row->useItemID) : nullptr;
    if (!definition) {
        engine::Debug::LogError("item " + instance.ItemInstanceId + ": \"" + instance.ItemId +
                                "\" is no usable item of the tables; not loaded");
        return;
    }
    // The mark is set only by the exact text "True"; a missing entry or another spelling means
    // unmarked.
    const auto mark = instance.CustomData.find("IsMark");
    const int64_t count = RoboData::ReadInt(instance.CustomData, "ItemValue", 0, 0,
                                            std::numeric_limits<int64_t>::max(), instance.ItemInstanceId);
    if (auto item = ItemManager::UseItem_Response(mark != instance.CustomData.end() && mark->second == "True",
                                                  definition, id, count, instance.ItemInstanceId))
        hasItemList.push_back(std::move(item));
}

// ---- part sets ----

void PlayerInfo::SavePartSetList(Action after, bool retried) {
    // A failed save is tried once more through a second call with retried set; if that fails too,
    // the player gets a message. The sets in memory stay as they are in both cases.
    User* record = GetUser();
    if (!record) return;
    engine::Ref<PlayerInfo> self(this);
    // The list is read when the write goes, so the retry sends the sets as they are by then.
    UpdateUserTitleData({{"PartSetList", ToJsonText(record->PartSetList)}}, std::move(after), [self, retried] {
        if (!self) return;
        if (!retried) {
            // The callback was moved into the first write, so this second one carries none.
            self->SavePartSetList({}, true);
            return;
        }
        engine::Debug::LogError("PartSetList was not saved twice; the next change saves it again");
        const std::string text = "The part sets could not be saved. Please check the connection.";
        // The hook takes precedence; the toast is used when none is installed.
        if (self->ShowItemMessage) {
            self->ShowItemMessage(text);
        } else {
            UIToastMessage::Create(nullptr, text, kMessageSeconds, true);
        }
    });
}

// Puts a part into one slot of a saved set, or clears it when the ID belongs to no owned item. The
// result tells whether the slot now holds an owned part, so clearing returns false although the
// set was changed and saved.
bool PlayerInfo::SetPartSet(int partSetIdx, const std::string& partID, int partTypeIdx, bool init) {
    User* record = GetUser();
    if (!record) return false;
    // Both indexes are checked before anything is written: slots run from 0 to 5, so 6 is refused,
    // and so is a set index equal to the list size.
    if (partSetIdx < 0 || partSetIdx >= static_cast<int>(record->PartSetList.size()) || partTypeIdx < 0 ||
        partTypeIdx >= kSlotCount) {
        engine::Debug::LogError("SetPartSet: there is no set " + std::to_string(partSetIdx) + " with slot " +
                                std::to_string(partTypeIdx) + "; nothing changes");
        return false;
    }
    const std::shared_ptr<Item> item = FindItemFromID(partID);
    std::shared_ptr<RoboPart> part = std::dynamic_pointer_cast<RoboPart>(item);
    // An owned item that is not a part is refused with nothing changed, unlike an unknown ID,
    // which goes on and empties the slot.
    if (item && !part) return false;
    const auto slot = static_cast<size_t>(partTypeIdx);
    // The live robot follows only when the edited set is the current one; other sets change in the
    // record alone.
    if (partSetIdx == record->CurrentpartsetIDX) currentPartSets[slot] = part;
    record->PartSetList[static_cast<size_t>(partSetIdx)].PartSetArr[slot] = part ? part->instanceID : partID;
    // With init the change stays in memory and no write is sent.
    if (!init) SavePartSetList({});
    return part != nullptr;
}

// Sets the live pilot and, outside init, writes the name into the current part set and saves it.
// The pilot is looked up first, so an unknown name touches neither.
void PlayerInfo::SetUpPilot(const std::string& pilotName, Action after, bool init) {
    std::shared_ptr<Pilot> pilot = FindPilotFromName(pilotName);
    if (!pilot) {
        // The robot always has a pilot: a name the player does not own keeps the one there is.
        engine::Debug::LogError("SetUpPilot: the player owns no pilot \"" + pilotName + "\"; nothing changes");
        return;
    }
    currentPilot = pilot;
    // With init the live pilot has changed already, but neither the record nor the backend is
    // touched and the callback does not run.
    if (init) return;
    User* record = GetUser();
    if (!record) return;
    // A negative index turns into a huge unsigned value, so the single comparison below catches it
    // together with one past the end.
    const auto index = static_cast<size_t>(record->CurrentpartsetIDX);
    if (index >= record->PartSetList.size()) {
        engine::Debug::LogError("SetUpPilot: there is no current part set " + std::to_string(index));
        return;
    }
    record->PartSetList[index].pilotName = pilotName;
    SavePartSetList(std::move(after));
}

void PlayerInfo::AddPartSet() {
    User* record = GetUser();
    if (!record) return;
    // The slots hold texts, so the copy shares nothing with the last set.
    record->PartSetList.push_back(record->PartSetList.empty() ? PartSet{} : record->PartSetList.back());
    SavePartSetList({});
}

// Loads a saved set into the live parts and pilot. It checks nothing itself: the caller must make
// sure that a user record exists and that the index lies within the list, as ChangePartSet does.
void PlayerInfo::ApplyPartSet(int idx) {
    User& record = *user;
    const PartSet& set = record.PartSetList[static_cast<size_t>(idx)];
    for (size_t slot = 0; slot < currentPartSets.size(); ++slot) {
        const std::optional<std::string>& id = set.PartSetArr[slot];
        // An ID that is no longer owned, or that is not a part, leaves the live slot null while
        // the saved text stays in the set.
        currentPartSets[slot] = id ? std::dynamic_pointer_cast<RoboPart>(FindItemFromID(*id)) : nullptr;
    }
    currentPilot = FindPilotFromName(set.pilotName);
    record.CurrentpartsetIDX = idx;
}

// The backend is asked first and the local switch follows its consent, so a refused or unanswered
// call leaves the robot unchanged. An index out of range ends here without a call or a callback.
void PlayerInfo::ChangePartSet(int idx, Action refresh, Action errorAction) {
    if (idx < 0 || idx >= GetPartSetCount()) return;
    engine::Ref<PlayerInfo> self(this);
    CallFunction(
        "ChangePartSet", nlohmann::ordered_json(ChangePartSetArgs{std::to_string(idx)}), false,
        [self, idx, refresh, errorAction](const backend::FunctionResult& result) {
            if (!self) return;
            if (result.Failed()) {
                engine::Debug::LogError("ChangePartSet Error " + FunctionErrorText(result));
                if (errorAction) errorAction();
                return;
            }
            // Only a new start-up can have shortened the list since the index was checked.
            if (idx >= self->GetPartSetCount()) return;
            // The set is applied before the refresh, so the callback already reads the new parts
            // and pilot.
            self->ApplyPartSet(idx);
            if (refresh) refresh();
        },
        [errorAction](const backend::BackendError& error) {
            engine::Debug::LogError("ChangePartSet Error " + error.ErrorReport());
            if (errorAction) errorAction();
        });
}

// ---- item grants ----

const char* PlayerInfo::GrantCounterOf(UseItemType type) {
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
        // Null means the type has no counter and travels as an item stack.
        default:
            return nullptr;
    }
}

// For each memory pack, appends five chip stacks holding the pack's amount: a pack of 3 gives 3 of
// each chip. The pack stays in the list and BuildPushItems skips it, so running a list through
// here a second time would append the chips again.
void PlayerInfo::AddMemoryPackChips(std::vector<std::shared_ptr<Item>>& items, UseItemInfos* useItemInfos) {
    static const std::pair<ItemID, UseItemType> kChips[] = {
        {ItemID::Itm_UP_N_MemChip_WP, UseItemType::Memory_Weapon},
        {ItemID::Itm_UP_N_MemChip_RH, UseItemType::Memory_Arm},
        {ItemID::Itm_UP_N_MemChip_BD, UseItemType::Memory_Body},
        {ItemID::Itm_UP_N_MemChip_LEG, UseItemType::Memory_Leg},
        {ItemID::Itm_UP_N_MemChip_PET, UseItemType::Memory_Pet},
    };
    const size_t present = items.size();  // the chips appended here are not visited
    // An index is used because appending may move the vector's storage, which would invalidate
    // iterators.
    for (size_t i = 0; i < present; ++i) {
        const UseItem* pack = AsUseItem(items[i]);
        if (!pack || UseTypeOf(*pack) != UseItemType::Memory_Pack) continue;
        const int64_t count = pack->itemValue;
        for (const auto& [chipID, chipType] : kChips) {
            UseItemInfo* info = useItemInfos ? useItemInfos->FindUseItemInfo(chipType) : nullptr;
            if (auto chip = ItemManager::UseItem_Create(false, info, chipID, count)) items.push_back(std::move(chip));
        }
    }
}

// Sorts a list of rewards into three forms: grants of new instances, new totals for stacks already
// owned, and plain counters. It reads the inventory for those totals, so the result holds only
// until the inventory changes.
PushItemsArgs PlayerInfo::BuildPushItems(const std::vector<std::shared_ptr<Item>>& items) {
    PushItemsArgs argument;
    argument.CatalogVersion = std::string(backend::kDefaultCatalogVersion);
    const std::map<std::string, int64_t*> counters = {
        {"CoreNum", &argument.CoreNum},       {"GoldNum", &argument.GoldNum},
        {"UserLevel", &argument.UserLevel},   {"Battery", &argument.Battery},
        {"PartKey_N", &argument.PartKey_N},   {"PartKey_R", &argument.PartKey_R},
        {"PilotKey_N", &argument.PilotKey_N}, {"PilotKey_R", &argument.PilotKey_R},
        {"RankingTicket", &argument.RankingTicket}, {"RankingCoin", &argument.RankingCoin}};
    const std::string playerId = GetAccountID();
    std::vector<std::pair<ItemID, int64_t>> pending;  // new stacks, in order of first appearance
    for (const auto& item : items) {
        if (!item) continue;
        // Each part is a separate instance with its own data, so parts are neither merged nor
        // counted.
        if (item->itemType == ItemType::RoboPart) {
            if (auto grant = item->GetItemGrant(playerId)) argument.ItemGrants.push_back(std::move(*grant));
            continue;
        }
        const UseItem* use = AsUseItem(item);
        if (item->itemType != ItemType::Use || !use) continue;
        const UseItemType type = UseTypeOf(*use);
        // The chips appended for the pack carry its content; granting the pack as well would pay
        // it twice.
        if (type == UseItemType::Memory_Pack) continue;
        if (const char* counter = GrantCounterOf(type)) {
            *counters.at(counter) += item->itemValue;
            continue;
        }
        // A stack already waiting is known not to be owned, so the inventory search is skipped for
        // it.
        auto waiting = std::find_if(pending.begin(), pending.end(),
                                    [&](const auto& entry) { return entry.first == use->ItemID; });
        const std::shared_ptr<Item> owned = waiting == pending.end() ? FindContainUseItem(use->ItemID) : nullptr;
        if (owned) {
            // These are new totals, not increments. The owned amount is entered at the first
            // appearance and later ones add to the entry: with 10 owned, rewards of 5 and 3 make
            // 15 and then 18.
            auto entry = argument.ItemIDs.try_emplace(owned->instanceID, StackCount(owned->itemValue)).first;
            entry->second = StackCount(int64_t{entry->second} + item->itemValue);
        } else if (waiting != pending.end()) {
            waiting->second += item->itemValue;
        } else {
            // Rewards of one kind that is not owned yet are added up first, so 2 and then 3 become
            // one new stack of 5 instead of two instances.
            pending.emplace_back(use->ItemID, item->itemValue);
        }
    }
    for (const auto& [itemID, count] : pending) {
        // The item is created from the summed amount, once all rewards have been seen.
        const auto created = CreateDropItem(itemID, static_cast<int>(count));
        if (!created) continue;
        if (auto grant = created->GetItemGrant(playerId)) argument.ItemGrants.push_back(std::move(*grant));
    }
    return argument;
}

// Runs the same two steps as a queued grant but sends nothing, and hands the parts of the argument
// to the caller. The outputs are overwritten, not added to, and the caller's list gains the memory
// chips.
void PlayerInfo::SerializeItems(std::vector<std::shared_ptr<Item>>& items,
                                std::vector<backend::ItemGrant>& itemGrants, std::map<std::string, int>& itemIDs,
                                int64_t& CoreNum, int64_t& GoldNum, int64_t& PaperNum, int64_t& UserLevel,
                                int64_t& Battery, int64_t& PartKey_N, int64_t& PartKey_R, int64_t& PilotKey_N,
                                int64_t& PilotKey_R, int64_t& RankingTicket, int64_t& RankingCoin) {
    AddMemoryPackChips(items, UseitemInfos.get());
    PushItemsArgs argument = BuildPushItems(items);
    itemGrants = std::move(argument.ItemGrants);
    itemIDs = std::move(argument.ItemIDs);
    CoreNum = argument.CoreNum;
    GoldNum = argument.GoldNum;
    PaperNum = argument.PaperNum;
    UserLevel = argument.UserLevel;
    Battery = argument.Battery;
    PartKey_N = argument.PartKey_N;
    PartKey_R = argument.PartKey_R;
    PilotKey_N = argument.PilotKey_N;
    PilotKey_R = argument.PilotKey_R;
    RankingTicket = argument.RankingTicket;
    RankingCoin = argument.RankingCoin;
}

// For callers that need not know why a grant failed: the refused flag is dropped.
void PlayerInfo::UpdateItems(std::vector<std::shared_ptr<Item>>& items, Action after, Action failure) {
    UpdateItems(items, KeptGrant{}, std::move(after), [failure = std::move(failure)](bool) {
        if (failure) failure();
    });
}

// Queues a grant and returns at once. The caller's list gains the memory chips, and the kept
// request ID lets a grant be sent again under the identity it had before.
void PlayerInfo::UpdateItems(std::vector<std::shared_ptr<Item>>& items, const KeptGrant& kept, Action after,
                             std::function<void(bool refused)> failure) {
    AddMemoryPackChips(items, UseitemInfos.get());
    PendingGrant grant;
    // Copied after the chips were added, or the queued grant would lack them. The copy shares the
    // item objects, so a change to one before sending is still seen when the argument is built.
    grant.items = items;
    grant.after = std::move(after);
    grant.failure = std::move(failure);
    grant.requestId = kept.requestId;
    grant.rebuilt = kept.rebuilt;
    pendingGrants_.push_back(std::move(grant));
    // While a grant is in flight its completion starts the next one; calling here would put two on
    // the way at once.
    if (!grantInFlight_) SendNextGrant();
}

// Queues a backend function that pays its own reward, in the same line as item grants so that the
// answers are applied one after another. onPaid runs after the paid items have reached the
// inventory, also when an accepted answer carried no items, so it has to read the result it gets.
void PlayerInfo::ClaimReward(const std::string& functionName, std::optional<nlohmann::ordered_json> argument,
                             std::function<void(const nlohmann::json& result)> onPaid, Action after,
                             std::function<void(bool refused)> failure) {
    PendingGrant grant;
    grant.claimFunction = functionName;
    grant.claimArgument = std::move(argument);
    grant.onPaid = std::move(onPaid);
    grant.after = std::move(after);
    grant.failure = std::move(failure);
    // The ID is drawn when the claim is queued and stays with it through its retries; an item
    // grant without one gets it in SendNextGrant.
    grant.requestId = functionName + "-" + engine::RandomHex(16);
    pendingGrants_.push_back(std::move(grant));
    if (!grantInFlight_) SendNextGrant();
}

std::string PlayerInfo::NewGrantRequestId() {
    return "PushItems-" + engine::RandomHex(16);
}

// Takes the oldest grant and sends it, or marks the queue idle when nothing waits. Every final
// outcome of a grant must lead back here, or the flag stays set and later grants are queued
// without being sent.
void PlayerInfo::SendNextGrant() {
    grantInFlight_ = !pendingGrants_.empty();
    if (!grantInFlight_) return;
    // Shared because the answer handler, the error handler and a waiting retry all hold the same
    // grant.
    auto grant = std::make_shared<PendingGrant>(std::move(pendingGrants_.front()));
    pendingGrants_.pop_front();
    // Built now, on the inventory the grants before it left (a claim is paid from the backend's rows).
    try {
        if (grant->claimFunction.empty()) grant->argument = BuildPushItems(grant->items);
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("PushItems: the grant could not be built: ") + e.what());
        // Reported as refused, since nothing was sent. The in-flight flag is still set, so a grant
        // queued from within the callback waits its turn and is picked up by the next call.
        if (grant->failure) grant->failure(true);
        SendNextGrant();
        return;
    }
    // One id for the grant and its retries: the backend grants it once however often it arrives.
    if (grant->requestId.empty()) grant->requestId = NewGrantRequestId();
    SendGrant(std::move(grant));
}

// Sends one prepared grant and handles its three outcomes: an accepted answer is applied, a
// refusal is reported, and a lost connection is retried. It also serves the retries, so it must
// not change the argument or the ID.
void PlayerInfo::SendGrant(std::shared_ptr<PendingGrant> grant) {
    engine::Ref<PlayerInfo> self(this);
    const bool claim = !grant->claimFunction.empty();
    const std::string function = claim ? grant->claimFunction : std::string("PushItems");
    CallFunction(
        function, claim ? grant->claimArgument : std::optional(nlohmann::ordered_json(grant->argument)), false,
        [self, grant, claim, function](const backend::FunctionResult& result) {
            // The account may have gone while the call was under way.
            if (!self) return;
            // The backend answered and said no, so sending the same thing again is pointless; the
            // failure goes out as refused.
            if (result.Failed()) {
                engine::Debug::LogError(function + " Error " + FunctionErrorText(result));
                if (grant->failure) grant->failure(true);
                self->SendNextGrant();
                return;
            }
            if (claim) {
                // The items come first, so that onPaid sees an inventory that already contains
                // them.
                self->ApplyClaimAnswer(result);
                if (grant->onPaid) grant->onPaid(result.Result);
            } else if (grant->rebuilt && result.Repeated) {
                // A rebuilt grant that the backend recognizes has been paid already, so applying
                // the answer would add its instances and levels a second time.
                engine::Debug::Log("PushItems " + grant->requestId + " had been granted before; the account holds it");
            } else {
                // A repeated answer to an ordinary retry still comes through here: the earlier
                // answer never arrived, so the inventory does not have the items yet.
                self->ApplyGrant(result, grant->argument);
            }
            engine::Debug::Log(claim ? function + " Success" : std::string("Push Item Success"));
            // The balances are read meanwhile; the next grant is built on the inventory this one left.
            self->UpdateUserCurrency(grant->after, grant->after);
            self->SendNextGrant();
        },
        [self, grant, function](const backend::BackendError& error) {
            if (!self) return;
            // Only a lost connection is retried. The counter is read before it goes up, so the
            // waits are 1 << 0, 1 << 1 and 1 << 2, that is 1, 2 and 4 seconds; a fourth loss falls
            // through to the failure.
            if (error.IsTransportFailure() && grant->retries < kGrantRetries) {
                const float wait = static_cast<float>(1 << grant->retries);
                ++grant->retries;
                engine::Debug::LogWarning(function + " got no answer (" + error.ErrorReport() + "); sent again in " +
                                          std::to_string(static_cast<int>(wait)) + " s");
                // One routine is enough, as one grant is in flight at a time. The flag stays set
                // during the wait, so later grants cannot overtake this one.
                self->grantRetryRoutine_.Start(self->RetryGrantAfter(wait, grant), "RetryGrant");
                return;
            }
            engine::Debug::LogError(function + " failed: " + error.ErrorReport());
            // False separates this from a refusal: after a lost connection the backend may have
            // paid without the answer getting through.
            if (grant->failure) grant->failure(false);
            self->SendNextGrant();
        },
        grant->requestId);
}

// The grant is taken by value so that the coroutine keeps it alive across the wait. It is sent
// again as it was built, with the same argument and ID.
engine::Routine PlayerInfo::RetryGrantAfter(float seconds, std::shared_ptr<PendingGrant> grant) {
    co_await engine::WaitForSecondsRealtime(seconds);
    SendGrant(std::move(grant));
}

// Brings the inventory in line with an accepted grant: new instances from the answer, stack totals
// and levels from the argument that was sent. The other counters are not applied here.
void PlayerInfo::ApplyGrant(const backend::FunctionResult& result, const PushItemsArgs& argument) {
    if (!argument.ItemGrants.empty()) {
        std::vector<backend::ItemInstance> instances;
        try {
            instances = result.Result.at("ItemGrantResults").get<std::vector<backend::ItemInstance>>();
        } catch (const nlohmann::json::exception& e) {
            // An unreadable list costs only the new instances; the stack totals and levels below
            // are still applied.
            engine::Debug::LogError(std::string("PushItems: \"ItemGrantResults\" is unreadable: ") + e.what());
        }
        for (const auto& instance : instances) AddOwnedInstance(instance);
    }
    for (const auto& entry : argument.ItemIDs) {
        const std::string& instanceId = entry.first;  // named apart: a lambda cannot capture a structured binding
        const auto count = entry.second;
        auto owned = std::find_if(hasItemList.begin(), hasItemList.end(),
                                  [&](const auto& item) { return item && item->instanceID == instanceId; });
        if (owned == hasItemList.end()) continue;  // spent meanwhile
        // A total of 0 removes the stack, so no empty one stays behind. Any other total replaces
        // the amount: a stack of 10 with a total of 15 holds 15, not 25.
        if (count == 0) {
            hasItemList.erase(owned);
        } else {
            (*owned)->itemValue = count;
        }
    }
    if (argument.UserLevel > 0) {
        if (User* record = GetUser()) {
            const int before = record->UserLevel;
            // Called before the record changes, with both values at hand: at 4 with a gain of 2 it
            // gets 4 and 6, and then the record becomes 6.
            LevelUpCheck(before, before + static_cast<int>(argument.UserLevel));
            record->UserLevel = before + static_cast<int>(argument.UserLevel);
        }
    }
}

// Turns the answer of a claim into the shape ApplyGrant expects, as the client built no argument
// for it. The instances are added here and the totals and levels are passed on.
void PlayerInfo::ApplyClaimAnswer(const backend::FunctionResult& result) {
    // A claim the backend paid nothing for ("result" false, a changed period) carries no grant.
    if (!result.Result.is_object() || !result.Result.contains("ItemGrantResults")) return;
    PushItemsArgs paid;  // no grants of its own: the new instances are the answer's
    try {
        for (const auto& instance : result.Result.at("ItemGrantResults").get<std::vector<backend::ItemInstance>>())
            AddOwnedInstance(instance);
        // A missing entry reads as no changed stacks. The numbers are totals, as in
        // BuildPushItems, and replace the amounts held.
        paid.ItemIDs = result.Result.value("ItemIDs", nlohmann::json::object()).get<std::map<std::string, int>>();
        paid.UserLevel = result.Result.value("UserLevel", int64_t{0});
    } catch (const nlohmann::json::exception& e) {
        engine::Debug::LogError(std::string("The grant of a claim is unreadable: ") + e.what());
        return;
    }
    // Reached only when all fields could be read, so a malformed answer changes no totals or
    // levels.
    ApplyGrant(result, paid);
}

void PlayerInfo::AddPackage(const backend::ItemInstance& instance) {
    hasPackageList.push_back(instance);
}

// Grants the starting kit, one part for each slot and a pilot, and makes it the current robot. The
// whole kit is built before the call, so a missing definition ends it with nothing sent. It
// bypasses the grant queue and does not retry.
void PlayerInfo::SetBasicItems(const std::vector<ItemID>& partIDs, const std::string& pilotName, Action after,
                               Action failure) {
    const auto fail = [failure](const std::string& why) {
        engine::Debug::LogError("SetBasicItems: " + why);
        if (failure) failure();
    };
    const std::string playerId = GetAccountID();
    std::vector<std::shared_ptr<RoboPart>> parts;
    GrantBasicItemsArgs argument{std::string(backend::kDefaultCatalogVersion), {}};
    // Each part's position becomes its slot index below, so more than six would run past the
    // arrays.
    if (partIDs.size() > static_cast<size_t>(kSlotCount)) return fail("more parts than slots");
    for (ItemID id : partIDs) {
        const std::string model = DropItemInfo ? DropItemInfo->GetPartModelName(id) : std::string();
        RoboPartInfo* definition = RoboPartInfos && !model.empty() ? RoboPartInfos->FindRoboPartData(model) : nullptr;
        std::shared_ptr<RoboPart> part =
            definition ? ItemManager::RoboPart_Create(
                             false, definition, std::vector<ItemOption>{ItemOption::Create(ItemOptionKey::Rank, 0, "")})
                       : nullptr;
        std::optional<backend::ItemGrant> grant = part ? part->GetItemGrant(playerId) : std::nullopt;
        // One missing part stops the whole kit instead of leaving a slot empty.
        if (!grant) return fail("no part definition for " + NameOf(id));
        argument.ItemGrants.push_back(std::move(*grant));
        parts.push_back(std::move(part));
    }
    PilotInfo* pilotInfo = PilotInfos ? PilotInfos->FindPilotInfo(pilotName) : nullptr;
    if (!pilotInfo) return fail("no pilot \"" + pilotName + "\"");
    std::shared_ptr<Pilot> pilot = Pilot::Create(pilotInfo, 1, 1, PilotRank::C_Rank, std::nullopt, "");
    argument.ItemGrants.push_back(pilot->GetItemGrant(playerId));

    engine::Ref<PlayerInfo> self(this);
    CallFunction(
        "GrantBasicItems", nlohmann::ordered_json(argument), false,
        [self, parts, pilot, after, failure](const backend::FunctionResult& result) {
            if (!self) return;
            if (result.Failed()) {
                engine::Debug::LogError("SetBasicItems: " + FunctionErrorText(result));
                if (failure) failure();
                return;
            }
            User* record = self->GetUser();
            if (!record) return;
            engine::Debug::Log("Successfully updated user Item data");
            std::vector<backend::ItemInstance> granted;
            try {
                granted = result.Result.at("ItemGrantResults").get<std::vector<backend::ItemInstance>>();
            } catch (const nlohmann::json::exception& e) {
                engine::Debug::LogError(std::string("SetBasicItems: \"ItemGrantResults\" is unreadable: ") +
                                        e.what());
            }
            // Gives the ID of the first granted instance that matches, or an empty text if none
            // does.
            const auto instanceOf = [&](auto&& matches) {
                const auto found = std::find_if(granted.begin(), granted.end(), matches);
                return found == granted.end() ? std::string() : found->ItemInstanceId;
            };
            // The backend revoked a kit it granted before; so does the account.
            std::vector<std::string>& earlier = self->basicKitIds_;
            const auto revoked = [&](const std::string& id) {
                return std::find(earlier.begin(), earlier.end(), id) != earlier.end();
            };
            // The old kit goes before the new one is added, and the list is then cleared to take
            // the new IDs.
            std::erase_if(self->hasItemList, [&](const auto& item) { return item && revoked(item->instanceID); });
            std::erase_if(self->hasPilotList, [&](const auto& owned) { return owned && revoked(owned->InstanceId); });
            earlier.clear();

            PartSet set;
            set.pilotName = pilot->PilotName();
            // All slots are cleared first, so a kit of four parts leaves the last two empty and
            // keeps nothing from the robot before.
            self->currentPartSets = {};
            for (size_t k = 0; k < parts.size(); ++k) {
                // Matched by the name in the instance's data, so the order of the answer does not
                // matter.
                parts[k]->instanceID = instanceOf([&](const backend::ItemInstance& instance) {
                    const auto name = instance.CustomData.find("ItemName");
                    return name != instance.CustomData.end() && name->second == parts[k]->itemName;
                });
                self->hasItemList.push_back(parts[k]);
                // Part k goes into slot k, so the order of the part IDs passed in is the slot
                // order.
                self->currentPartSets[k] = parts[k];
                set.PartSetArr[k] = parts[k]->instanceID;
                earlier.push_back(parts[k]->instanceID);
            }
            pilot->InstanceId =
                instanceOf([](const backend::ItemInstance& instance) { return instance.ItemClass == "Pilot"; });
            earlier.push_back(pilot->InstanceId);
            self->hasPilotList.push_back(pilot);
            self->currentPilot = pilot;
            // The player starts with two equal sets and the first one current. Sets that existed
            // before are replaced.
            record->PartSetList.assign(2, set);
            record->CurrentpartsetIDX = 0;
            if (after) after();
        },
        [failure](const backend::BackendError& error) {
            engine::Debug::LogError("SetBasicItems: " + error.ErrorReport());
            if (failure) failure();
        });
}

// Appends the drop IDs of every part of one type at one rarity and keeps what the list already
// holds. Both tables are needed: the part table gives the type, the drop table the rarity and the
// ID.
void PlayerInfo::PushRoboPart(RoboPartType roboPartType, RoboPartRarity roboPartRarity, std::vector<ItemID>& parts) {
    if (!RoboPartInfos || !DropItemInfo) {
        engine::Debug::LogError("PushRoboPart: the part or drop table is not loaded");
        return;
    }
    for (const RoboPartInfo& definition : RoboPartInfos->roboPart_Infos) {
        if (definition.partType != roboPartType) continue;
        // The first row with the right rank and model is taken, so a definition adds one ID at
        // most even if several rows fit.
        const DropRoboPartInfo* row = FindFirst(DropItemInfo->Entities_RoboParts, [&](const DropRoboPartInfo& r) {
            return r.rank == roboPartRarity && r.model == definition.itemName;
        });
        if (row) {
            parts.push_back(row->itemID);
        } else {
            // A part without a row at this rarity is noted and passed over; the search goes on
            // with the next one.
            engine::Debug::Log(definition.itemName + "_ Not Find");
        }
    }
}

}  // namespace Infos
