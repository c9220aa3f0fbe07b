/*
 * Turns rewards into pick-ups in the field and decides when each is handed to the robot. A drop
 * method chooses a template and an after-action, Place builds the object, and WaitOrHandOver
 * either hands it over or parks it in DropItems until ClearItems runs. Rewards are granted in the
 * after-action, so an item enters DropInvenItems on collection and not when it drops. If no object
 * can be built, Place runs that action itself, so a null result from it must not be answered with
 * a second grant.
 */
#include "game/battle/drop_item_setter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "game/account/player_info.h"
#include "game/battle/drop_item.h"
#include "game/battle/play_manager.h"
#include "game/data/robo_static.h"
#include "game/framework/robo_resources.h"
#include "game/robot/robo_part.h"

using engine::Vector3;
using Managers::PlayManager;

namespace {

// Without a driver the battle counts as not ranked.
bool Ranked() {
    const PlayManager* driver = PlayManager::FindExisting();
    return driver && driver->CurrentPlayType == PlayManager::PlayType::GlobalBattle;
}

bool HasRank(const Infos::Item& item) { return item.FindOptionKey(Infos::ItemOptionKey::Rank) != nullptr; }

}  // namespace

void DropItemSetter::Init() {
    const Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    dropItemInfo = account.DropItemInfo.get();
}

// The action runs exactly once on either failure, and otherwise moves into the pick-up. An empty
// action is allowed.
DropItem* DropItemSetter::Place(const std::string& path, const Vector3& pos, engine::Transform* parent,
                                DropItemType type, Action after) {
    const auto* prefab = RoboResources::Load<engine::TemplateAsset>(path, kBundle);
    if (!prefab) {
        engine::Debug::LogError("No pick-up template " + path + ": what it carries is granted at once");
        if (after) after();
        return nullptr;
    }
    engine::SceneObject* placed = engine::Instantiate(prefab->root(), parent, false);
    // The height of the given point is dropped. OnStart takes this position as the origin of the
    // jump, so it has to be set before the first frame.
    placed->transform()->SetPosition({pos.x, 0, pos.z});
    ::DropItem* drop = placed->GetComponent<::DropItem>();
    if (!drop) {
        engine::Debug::LogError("Pick-up template " + path + " has no DropItem: what it carries is granted at once");
        // Without the component nothing could ever collect the object, so it is removed again.
        engine::Destroy(placed);
        if (after) after();
        return nullptr;
    }
    // Must be set before any hand-over, because AcquisitionDropItem reads the type to choose the
    // flight.
    drop->dropItemType = type;
    drop->afterAction = std::move(after);
    return drop;
}

// A null drop means Place has already granted its content, so nothing is left to do. A null player
// parks the pick-up.
void DropItemSetter::WaitOrHandOver(::DropItem* drop, engine::Transform* player) {
    if (!drop) return;
    if (player)
        drop->AcquisitionDropItem(player, true);
    else
        DropItems.emplace_back(drop);
}

void DropItemSetter::DropCoin(const Vector3& pos, engine::Transform* parent, float coinCount, int gold,
                              float expRatio, engine::Transform* player) {
    const bool ranked = Ranked();
    const int cap = ranked ? RoboStatic::GlobalMode_CoinMaxCount : RoboStatic::BasicMode_CoinMaxCount;
    // One coin for two units of coinCount, rounded down and capped by mode. The amounts are then
    // split by integer division: with coinCount 7, gold 100, expRatio 0.5 and a cap of at least 3
    // there are 3 coins, each worth 33 gold and 16 experience.
    const int n = std::min(cap, static_cast<int>(std::trunc(coinCount * 0.5f)));
    // Also keeps the division below from dividing by zero.
    if (n <= 0) return;
    const int share = gold / n;
    const int exp = static_cast<int>(std::trunc(expRatio * static_cast<float>(share)));
    // The amounts are copied in, but the driver is looked up on collection, since it may be gone
    // by then.
    auto grant = [share, exp] {
        if (PlayManager* driver = PlayManager::FindExisting()) driver->PlayerAddGoldExp(share, exp);
    };
    for (int i = 0; i < n; ++i) {
        ::DropItem* coin = Place(coinPrefabPath, pos, parent, DropItemType::Coin, grant);
        if (!coin) continue;
        // Ranked coins collect themselves after landing, so the player argument has no effect on
        // them.
        if (ranked)
            coin->DirectGet();
        else
            WaitOrHandOver(coin, player);
    }
}

void DropItemSetter::DropRCoin(const Vector3& pos, engine::Transform* parent, float coinCount, int coin) {
    const int n = std::min(RoboStatic::GlobalMode_RCoinMaxCount, static_cast<int>(std::trunc(coinCount)));
    if (n <= 0) return;
    // The division is done in whole numbers before the cast: 10 shared by 4 gives 2.0 each, not
    // 2.5. Unlike in DropCoin, the count is not halved.
    const float share = static_cast<float>(coin / n);
    auto grant = [share] {
        if (PlayManager* driver = PlayManager::FindExisting()) driver->PlayerAddRCoin(share);
    };
    PlayManager* driver = PlayManager::FindExisting();
    engine::Transform* player = driver && driver->RoboPlayer ? driver->RoboPlayer->transform() : nullptr;
    for (int i = 0; i < n; ++i) {
        ::DropItem* placed = Place(rCoinPrefabPath, pos, parent, DropItemType::RCoin, grant);
        if (placed && player) placed->AcquisitionDropItem(player, true);
    }
}

DropItem* DropItemSetter::DropSkill(const Vector3& pos, const std::string& skillDisplayName,
                                    engine::Transform* parent, Action after) {
    ::DropItem* drop = Place(skillPrefabPath, pos, parent, DropItemType::Skill, std::move(after));
    if (!drop) return nullptr;
    // GetMotion shows this name at the hand-over, so it has to be set before then.
    drop->itemkey = skillDisplayName;
    // A null player always parks the pick-up, so it waits for ClearItems.
    WaitOrHandOver(drop, nullptr);
    return drop;
}

DropItem* DropItemSetter::DropHealingHeart(const Vector3& pos, engine::Transform* parent, Action after,
                                           engine::Transform* player) {
    ::DropItem* drop = Place(healingHeartPrefabPath, pos, parent, DropItemType::HealingHeart, std::move(after));
    // Accepts the null that Place returns on failure, so no check is needed before it.
    WaitOrHandOver(drop, player);
    return drop;
}

DropItem* DropItemSetter::DropItem(const Vector3& pos, std::shared_ptr<Infos::Item> item, engine::Transform* parent,
                                   Action after) {
    ::DropItem* drop = Place(itemPrefabPath, pos, parent, DropItemType::Item, std::move(after));
    if (!drop) return nullptr;
    drop->SetItemSprite(std::move(item));
    WaitOrHandOver(drop, nullptr);
    return drop;
}

// A left arm gets the weapon template whatever its rarity, which is why that test comes first.
// Anything that is not a part, or has a rarity not listed, gets the part_n template.
std::string DropItemSetter::PartPrefabPath(const Infos::Item& part) const {
    const auto* robo = dynamic_cast<const Infos::RoboPart*>(&part);
    if (!robo) return part_n_PrefabPath;
    if (const Infos::RoboPartInfo* info = robo->info(); info && info->partType == Infos::RoboPartType::Arm_Left)
        return part_Weapon_PrefabPath;
    switch (robo->GetRoboPartRarity()) {
        case Infos::RoboPartRarity::High: return part_h_PrefabPath;
        case Infos::RoboPartRarity::Rare: return part_r_PrefabPath;
        case Infos::RoboPartRarity::Epic: return part_e_PrefabPath;
        case Infos::RoboPartRarity::Legend: return part_l_PrefabPath;
        default: return part_n_PrefabPath;
    }
}

DropItem* DropItemSetter::DropPart(const Vector3& pos, std::shared_ptr<Infos::Item> item, engine::Transform* parent,
                                   Action after) {
    // A null item ends here without running the action, unlike a missing template, where Place
    // runs it.
    if (!item) return nullptr;
    ::DropItem* drop = Place(PartPrefabPath(*item), pos, parent, DropItemType::Parts, std::move(after));
    if (!drop) return nullptr;
    drop->SetItemSprite(std::move(item));
    WaitOrHandOver(drop, nullptr);
    return drop;
}

// Stacks an item onto a held one of the same name by adding the values: 3 held and 2 collected
// become a single entry of 5. Parts are never stacked and each gets its own entry.
void DropItemSetter::AddInvenItem(std::shared_ptr<Infos::Item> item) {
    if (!item) return;
    if (!dynamic_cast<Infos::RoboPart*>(item.get())) {
        for (const std::shared_ptr<Infos::Item>& held : DropInvenItems) {
            if (!held || held->itemName != item->itemName || dynamic_cast<Infos::RoboPart*>(held.get())) continue;
            // Two ranked items of the same name stay separate: the search stops and the new one is
            // appended.
            if (HasRank(*held) && HasRank(*item)) break;
            held->itemValue += item->itemValue;
            return;
        }
    }
    DropInvenItems.push_back(std::move(item));
}

void DropItemSetter::GetDropItem(const Vector3& pos, engine::Transform* parent, Infos::ItemID dropItemID, int count) {
    // The item is created now so that the pick-up can show its icon and name; the inventory gets
    // it later.
    std::shared_ptr<Infos::Item> item = Infos::PlayerInfo::Get().CreateDropItem(dropItemID, count);
    if (!item) {
        engine::Debug::LogError("No item " + Infos::NameOf(dropItemID) + " to drop");
        return;
    }
    if (dynamic_cast<Infos::RoboPart*>(item.get())) {
        // The actions capture this setter's address, so it must outlive the pick-ups it drops. The
        // item is held by shared pointer and lives until the action has run.
        DropPart(pos, item, parent, [this, item] { DropInvenItems.push_back(item); });
        return;
    }
    DropItem(pos, item, parent, [this, item] { AddInvenItem(item); });
}

void DropItemSetter::ClearItems(engine::Transform* player, engine::Transform* /*itemParent*/, Action /*after*/) {
    // Entries whose pick-up has been destroyed are skipped. The hand-over only starts the flights,
    // which pause before collecting, so no after-action runs inside this loop.
    for (const engine::Ref<::DropItem>& drop : DropItems)
        if (drop) drop->AcquisitionDropItem(player, true);
    // Pick-ups in flight finish on their own and no longer need the list.
    DropItems.clear();
}
