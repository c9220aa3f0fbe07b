#pragma once
// The drop factory of the battle driver: it makes the pick-ups under the driver's item parent (coins,
// ranking coins, skill pick-ups, items, parts and healing hearts) and keeps what the run has collected
// for the result panel. Every kind comes from a template of the bundle "dropitem".
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "game/data/drop_tables.h"
#include "game/data/item.h"

class DropItem;

class DropItemSetter {
public:
    using Action = std::function<void()>;
    enum class DropItemType : int {
        None = 0,
        Coin = 1,
        LastCoin = 2,  // a coin of the gold-event shower
        Item = 3,      // a usable item
        Skill = 4,
        Parts = 5,
        HealingHeart = 6,
        RCoin = 7,  // a ranking coin
    };
    static constexpr const char* kBundle = "dropitem";

    std::string rCoinPrefabPath = "Prefabs/DropItem/RCoin";
    std::string coinPrefabPath = "Prefabs/DropItem/Coin";
    std::string skillPrefabPath = "Prefabs/DropItem/Skill";
    std::string itemPrefabPath = "Prefabs/DropItem/Item_Drop_1";
    std::string healingHeartPrefabPath = "Prefabs/DropItem/Item_Drop_Healing_1";
    std::string part_n_PrefabPath = "Prefabs/DropItem/Item_Drop_Parts_Normal";
    std::string part_h_PrefabPath = "Prefabs/DropItem/Item_Drop_Parts_High";
    std::string part_r_PrefabPath = "Prefabs/DropItem/Item_Drop_Parts_Rare";
    std::string part_e_PrefabPath = "Prefabs/DropItem/Item_Drop_Parts_Epic";
    std::string part_l_PrefabPath = "Prefabs/DropItem/Item_Drop_Parts_Legend";
    std::string part_Weapon_PrefabPath = "Prefabs/DropItem/Item_Drop_Weapon_1";
    std::string dropItemInfoPath;  // not used
    std::vector<engine::Ref<::DropItem>> DropItems;            // waiting on the ground
    std::vector<std::shared_ptr<Infos::Item>> DropInvenItems;  // collected in this run, for the result
    Infos::D_DropItemInfo* dropItemInfo = nullptr;

    virtual ~DropItemSetter() = default;
    // Takes the drop table from the account.
    virtual void Init();

    // min(cap, coinCount / 2) coins sharing gold / n each; handed to player when one is given.
    void DropCoin(const engine::Vector3& pos, engine::Transform* parent, float coinCount, int gold, float expRatio,
                  engine::Transform* player);
    // min(30, coinCount) ranking coins sharing coin / n each, handed over at once.
    void DropRCoin(const engine::Vector3& pos, engine::Transform* parent, float coinCount, int coin);
    ::DropItem* DropSkill(const engine::Vector3& pos, const std::string& skillDisplayName, engine::Transform* parent,
                          Action after);
    ::DropItem* DropHealingHeart(const engine::Vector3& pos, engine::Transform* parent, Action after,
                                 engine::Transform* player);
    ::DropItem* GetHealingHeart(const engine::Vector3& pos, engine::Transform* parent, Action after,
                                engine::Transform* player) {
        return DropHealingHeart(pos, parent, std::move(after), player);
    }
    ::DropItem* DropItem(const engine::Vector3& pos, std::shared_ptr<Infos::Item> item, engine::Transform* parent,
                         Action after);
    ::DropItem* DropPart(const engine::Vector3& pos, std::shared_ptr<Infos::Item> item, engine::Transform* parent,
                         Action after);
    // The account makes the item; a part goes to DropPart, anything else to DropItem, both collected into
    // DropInvenItems.
    void GetDropItem(const engine::Vector3& pos, engine::Transform* parent, Infos::ItemID dropItemID, int count);
    // Hands every waiting pick-up to the player, flying; the other arguments are not used.
    void ClearItems(engine::Transform* player, engine::Transform* itemParent, Action after);

    // A collected usable item joins an earlier entry of its name (counts summed) unless both are ranked;
    // parts always stay entries of their own.
    void AddInvenItem(std::shared_ptr<Infos::Item> item);
    // The template of a dropped part: the weapon's, or one per rarity.
    std::string PartPrefabPath(const Infos::Item& part) const;

private:
    // Instantiates the template at (x, 0, z) of pos under parent with its kind and after-action; a template
    // that does not load is logged and its after-action runs at once, so nothing is lost.
    ::DropItem* Place(const std::string& path, const engine::Vector3& pos, engine::Transform* parent,
                      DropItemType type, Action after);
    // Waits on the ground (kept in DropItems) or is handed to player at once.
    void WaitOrHandOver(::DropItem* drop, engine::Transform* player);
};
