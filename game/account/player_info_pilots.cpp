// The pilot operations: unlocking a pilot and converting resumes and ID cards, rank-up, level-up and ability
// points. The backend checks the costs and the caps; the account applies its answer.
#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "game/account/operation_support.h"
#include "game/account/lobby_operations.h"
#include "game/account/player_info.h"
#include "game/data/item_manager.h"

namespace Infos {

namespace {

using operation::UseTypeOf;
using operation::StackCount;
using operation::Fail;

// The pilot an item names ("" for none).
std::string PilotNameOf(const Item& item) {
    const ItemOption* name = item.FindOptionKey(ItemOptionKey::PilotName);
    return name ? name->ValueStr : std::string();
}

// Each stack takes its new count; one at 0 leaves the inventory.
void ApplyStacks(std::vector<std::shared_ptr<Item>>& items, const ItemCounts& stacks) {
    // The predicate both writes and decides. With counts of 0 for one stack and 4 for another, the
    // first is removed and the second set to 4; items not named in stacks stay untouched. The
    // counts are totals, so applying the same map twice changes nothing more.
    std::erase_if(items, [&](const std::shared_ptr<Item>& item) {
        const auto count = item ? stacks.find(item->instanceID) : stacks.end();
        if (count == stacks.end()) return false;
        item->itemValue = count->second;
        return count->second == 0;
    });
}

}  // namespace

bool UpdatePilotItem(PlayerInfo& player, const std::shared_ptr<Item>& pilotItem, int64_t count, OperationAction after,
                                 bool isCreatePilot, OperationAction failed) {
    // Spends count of the item and gains either the pilot itself or one ID card. The result is
    // true on each path, including the failed ones, so the outcome has to be taken from after and
    // failed.
    const std::string pilotName = pilotItem ? PilotNameOf(*pilotItem) : std::string();
    if (!pilotItem || pilotName.empty()) {
        Fail("UpdatePilotItem Error: the item names no pilot", failed);
        return true;
    }
    ItemCounts stacks{{pilotItem->instanceID, StackCount(pilotItem->itemValue - count)}};
    std::vector<backend::ItemGrant> grants;
    const std::string playerId = player.GetAccountID();
    if (isCreatePilot) {
        // The pilot has to exist in the tables before anything is sent, since Create builds on its
        // entry.
        PilotInfo* info = player.PilotInfos ? player.PilotInfos->FindPilotInfo(pilotName) : nullptr;
        if (!info) {
            Fail("UpdatePilotItem Error: no pilot \"" + pilotName + "\" in the tables", failed);
            return true;
        }
        // This Pilot object is needed just for its grant and is dropped at once; the one the
        // account keeps comes with the answer.
        grants.push_back(Pilot::Create(info, 1, 1, PilotRank::C_Rank, std::nullopt, "")->GetItemGrant(playerId));
    } else {
        const ItemOption* rank = pilotItem->FindOptionKey(ItemOptionKey::Rank);
        // A resume turns into the card of rank 0, a card into the next rank up: one of rank 2
        // gives rank 3. A card without a Rank option counts as rank 0 and gives rank 1.
        const int cardRank = UseTypeOf(*pilotItem) == UseItemType::Resume ? 0 : (rank ? static_cast<int>(rank->Value) : 0) + 1;
        const ItemID cardId = ItemTool::GetIDCard(cardRank, pilotName);
        if (cardId == ItemID::none_drop) {
            Fail("UpdatePilotItem Error: " + pilotName + " has no card of rank " + std::to_string(cardRank), failed);
            return true;
        }
        if (const std::shared_ptr<Item> owned = player.FindContainUseItem(cardId)) {
            // A card already owned grows in the same map as the spent stack, so both totals travel
            // in one request: 4 owned cards become 5. A grant is needed only when there is no such
            // stack yet.
            stacks[owned->instanceID] = StackCount(owned->itemValue + 1);
        } else {
            const std::shared_ptr<Item> card = player.CreateDropItem(cardId, 1);
            if (card) card->isMark = false;
            // A card that could not be created and one without a grant both end as nullopt, so one
            // test covers the two.
            std::optional<backend::ItemGrant> grant = card ? card->GetItemGrant(playerId) : std::nullopt;
            if (!grant) {
                Fail("UpdatePilotItem Error: no card item " + NameOf(cardId), failed);
                return true;
            }
            grants.push_back(std::move(*grant));
        }
    }
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        "UpdatePilotItem",
        nlohmann::ordered_json(PilotItemArgs{std::string(backend::kDefaultCatalogVersion), grants, stacks}),
        [self, stacks](const nlohmann::json& result) {
            if (!self) return;
            // The new pilot or card is owned already (the grant's answer); a pilot counts for its achievement.
            for (const nlohmann::json& granted : result.value("ItemGrantResults", nlohmann::json::array())) {
                // Granted cards are passed over here; they have no achievement to count.
                if (granted.value("ItemClass", "") != "Pilot") continue;
                const nlohmann::json data = granted.value("CustomData", nlohmann::json::object());
                // The type is tested first because get<std::string> throws on a value that is not
                // a string.
                if (data.contains("PilotName") && data["PilotName"].is_string())
                    self->CheckAchievements_GetPilot(data["PilotName"].get<std::string>());
            }
            ApplyStacks(self->hasItemList, stacks);
        },
        std::move(after), [failed](bool) { Fail("UpdatePilotItem Error", failed); });
    return true;
}

bool UpgradePilot(PlayerInfo& player, const std::shared_ptr<Pilot>& pilot, PilotRank upgradeRank,
                              const std::shared_ptr<Item>& idCard, int cost, OperationAction after, OperationAction failed) {
    // The result is false on both paths, so a caller learns the outcome from after and failed, not
    // from the return value.
    if (!pilot || !idCard) {
        Fail("UpgradePilot Error: no pilot or card", failed);
        return false;
    }
    // The total left after the cost is sent and later applied as it stands: 30 cards at a cost of
    // 20 leave 10, and a stack at 0 is removed by ApplyStacks.
    const ItemCounts stacks{{idCard->instanceID, StackCount(idCard->itemValue - cost)}};
    const UpgradePilotArgs argument{std::string(backend::kDefaultCatalogVersion), pilot->InstanceId,
                                    static_cast<int>(upgradeRank), stacks};
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        "UpgradePilot", nlohmann::ordered_json(argument),
        [self, pilot, upgradeRank, stacks](const nlohmann::json&) {
            if (!self) return;
            ApplyStacks(self->hasItemList, stacks);
            // Rank and cards change together and only on the answer, so a refusal has nothing to
            // take back.
            pilot->PilotRank = upgradeRank;
        },
        std::move(after), [failed](bool) { Fail("UpgradePilot Error", failed); });
    return false;
}

bool LevelUpPilot(PlayerInfo& player, const std::shared_ptr<Pilot>& pilot, int64_t stamp, int64_t gold, OperationAction after,
                              OperationAction failed) {
    std::shared_ptr<Item> stamps;
    for (const std::shared_ptr<Item>& item : player.GetHasItems(ItemType::Use)) {
        if (UseTypeOf(*item) == UseItemType::Stamp) {
            stamps = item;
            break;
        }
    }
    // Here false means that nothing was sent and no callback runs. Gold is not compared at this
    // point; it goes to the backend with the request.
    if (!pilot || !stamps || stamps->itemValue < stamp) return false;
    const int64_t remaining = stamps->itemValue - stamp;
    // Each level brings one ability point, and new totals are sent: level 7 with 2 points asks for
    // level 8 with 3.
    const LevelUpPilotArgs argument{pilot->PilotLevel + 1, pilot->AbilityPoint + 1, pilot->InstanceId,
                                    stamps->instanceID, remaining, gold};
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        "LevelUpPilot", nlohmann::ordered_json(argument),
        [self, pilot, stamps, remaining, after](const nlohmann::json&) {
            if (!self) return;
            stamps->itemValue = remaining;  // the stack stays, also at 0
            // The screen raises the level and takes the gold in after; the balances are read afterwards,
            // so the gold it takes is not taken twice.
            if (after) after();
            // Has to follow after, which has raised PilotLevel by now; before it, the achievement
            // would see the old level. As after has already run here, the slot for it below stays
            // empty, or it would run twice.
            self->CheckAchievements_LevelUpPilot(pilot->PilotName(), pilot->PilotLevel);
        },
        {}, [failed](bool) { Fail("LevelUpPilot Error", failed); });
    return true;
}

bool UpdateAbiltyPilot(PlayerInfo& player, const std::shared_ptr<Pilot>& pilot, const std::vector<uint8_t>& newAbilitys,
                                   OperationAction after, OperationAction failed) {
    if (!pilot) {
        Fail("UpdateAbiltyPilot Error: no pilot", failed);
        return true;
    }
    // The whole list is sent as JSON text, not just the ability that changed: levels 1, 0 and 2
    // become "[1,0,2]".
    const AbilityPilotArgs argument{pilot->AbilityPoint - 1, nlohmann::json(newAbilitys).dump(), pilot->InstanceId};
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        "UpdateAbilityPilot", nlohmann::ordered_json(argument),
        [pilot, newAbilitys](const nlohmann::json&) {
            // Takes the point off the present value and stops at 0. Only the pilot is touched, and
            // the captured pointer keeps it alive, so the account is not needed here.
            if (pilot->AbilityPoint > 0) --pilot->AbilityPoint;
            pilot->SetAbilityLevelOrderByList(newAbilitys);
        },
        std::move(after), [failed](bool) { Fail("UpdateAbiltyPilot Error", failed); });
    return true;
}

std::shared_ptr<Item> FindGainPilotItem(const PlayerInfo& player, const std::string& pilotName) {
    // Finds the item that can unlock a pilot not yet owned: a full resume stack first, then a rank
    // 0 card. Null means that the pilot is owned or that neither suffices.
    if (player.IsHasPilots(pilotName)) return nullptr;
    const std::vector<std::shared_ptr<Item>> items = player.GetHasItems(ItemType::Use);
    for (const std::shared_ptr<Item>& item : items) {
        if (UseTypeOf(*item) != UseItemType::Resume || PilotNameOf(*item) != pilotName) continue;
        // At 100 resumes the stack is enough. With 99 the search stops at this stack and goes on
        // to the cards.
        if (item->itemValue >= 100) return item;
        break;
    }
    std::shared_ptr<Item> card;
    for (const std::shared_ptr<Item>& item : items) {
        // The Rank option has to be present and 0; a card without one is not taken here.
        const ItemOption* rank = item->FindOptionKey(ItemOptionKey::Rank);
        if (UseTypeOf(*item) == UseItemType::IDCard && PilotNameOf(*item) == pilotName && rank && rank->Value == 0) {
            card = item;
            break;
        }
    }
    if (!card || !player.UpgradeCostInfos) return nullptr;
    const auto& rows = player.UpgradeCostInfos->Entities_PilotUpgradeCost;
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const PilotUpgradeCost& r) { return r.pilot_rank == PilotRank::C_Rank; });
    // The price of the C_Rank row decides: at a cost of 10, a stack of 10 is returned and one of 9
    // is not. Without that row there is no price to compare with, hence null.
    return row != rows.end() && card->itemValue >= row->idcard_pilot_upgrade_cost ? card : nullptr;
}

}  // namespace Infos
