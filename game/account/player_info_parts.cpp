// The lobby's part operations: build-up, decomposition and level-up. The backend checks the costs and the
// materials and pays the yields in its answer; the account applies that answer.
#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/account/operation_support.h"
#include "game/account/lobby_operations.h"
#include "game/account/player_info.h"
#include "game/data/robo_static.h"

namespace Infos {

namespace {

using operation::UseTypeOf;
using operation::StackCount;
using operation::Fail;

// A linked table row decides the type; the item's own field serves only an item without a row.
ItemType TypeOf(const Item& item) {
    return item.info ? item.info->itemType : item.itemType;
}

// A uniform pick; none from an empty list.
template <class T>
T Pick(const std::vector<T>& list) {
    // An empty list has no index to draw, so it returns before Range is called. The nullptr also
    // means that T has to be a pointer type, as it is for both picks in BuildUpItem.
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(engine::Random::Game().Range(0, static_cast<int>(list.size())))];
}

}  // namespace

// Adds the yields of one item to a list the caller may already have begun, merging equal use
// items. Calling it twice with the same list, as BuildUpItem does for its two materials, turns
// yields of 3 and 5 of the same item into one entry of 8. The inventory is left alone.
void RoboPartDecomposition(const PlayerInfo& player, const Item& target, std::vector<std::shared_ptr<Item>>& rewardItems) {
    if (!player.DecompositionInfos) {
        engine::Debug::LogError("C_Decomposition is not loaded; " + target.itemName + " yields nothing here");
        return;
    }
    for (const std::shared_ptr<Item>& yielded : player.DecompositionInfos->GetDecompositionInfo(target)) {
        if (!yielded) continue;
        // Only entries that are use items can match. Null entries and other kinds are passed over,
        // so a yield without an equal gets an entry of its own.
        const auto equal = std::find_if(rewardItems.begin(), rewardItems.end(), [&](const std::shared_ptr<Item>& held) {
            const UseItem* use = held ? held->Get<UseItem>() : nullptr;
            return use && use->CompareItem(yielded.get());
        });
        if (equal != rewardItems.end()) {
            (*equal)->itemValue += yielded->itemValue;
        } else {
            // The pointer is shared, not the item copied, so a later merge raises the count on
            // this very object.
            rewardItems.push_back(yielded);
        }
    }
}

// Raises a part by one rarity and consumes two materials. The order is check, roll, send, apply:
// each return before ClaimReward reports through failed and leaves part and inventory as they
// were.
void BuildUpItem(PlayerInfo& player, const std::shared_ptr<Item>& target, const std::shared_ptr<Item>& material1,
                             const std::shared_ptr<Item>& material2, OperationAction after, OperationAction failed) {
    // The account's own instances are looked up by id, so the options and yields below come from
    // the inventory and not from the caller's objects. The cast turns away an id that belongs to
    // something other than a part.
    const auto part = std::dynamic_pointer_cast<RoboPart>(target ? player.FindItemFromID(target->instanceID) : nullptr);
    const std::shared_ptr<Item> first = material1 ? player.FindItemFromID(material1->instanceID) : nullptr;
    const std::shared_ptr<Item> second = material2 ? player.FindItemFromID(material2->instanceID) : nullptr;
    if (!part || !part->info() || !first || !second)
        return Fail("Error BuildUpParts: the part or a material is not owned", failed);
    const RoboPartRarity oldRarity = part->GetRoboPartRarity();
    // The next line adds one to the enum value, so the top rarity has to leave first.
    if (oldRarity >= RoboPartRarity::Legend) return Fail("Error BuildUpParts: a Legend part rises no further", failed);
    const auto newRarity = static_cast<RoboPartRarity>(static_cast<int>(oldRarity) + 1);
    const RoboPartType type = part->info()->partType;
    // The kind's own list leads its option list, the common entries follow.
    const std::optional<std::vector<PartOption_Stat>> typeOptions = player.GetPartTypeOptions(type);
    if (!typeOptions) return Fail("Error BuildUpParts: " + NameOf(type) + " has no option list", failed);
    const std::vector<PartOption_Stat> common =
        player.OptionInfos ? player.OptionInfos->Entities_Stat : std::vector<PartOption_Stat>{};
    // Cutting the common entries off the end leaves the kind's own: of 12 entries with 4 common
    // ones, the first 8. This needs GetPartTypeOptions to append exactly the entries of
    // Entities_Stat; a list shorter than common would put the end before the beginning.
    const std::vector<PartOption_Stat> basic(typeOptions->begin(),
                                             typeOptions->end() - static_cast<std::ptrdiff_t>(common.size()));

    // Everything is rolled on a copy: the part keeps its options until the backend has the new ones.
    const std::vector<ItemOption> held = part->itemOptions.value_or(std::vector<ItemOption>{});
    // Only keys above 100 use up one of the five places. Options with lower keys are carried along
    // without being counted.
    const auto statCount = std::count_if(held.begin(), held.end(), [](const ItemOption& o) {
        return static_cast<int>(o.Key) > 100;
    });
    // The table's gain is an upper bound. With 3 stat options held and a gain of 3, two are added;
    // with 4 held, at most one; from 5 on, none.
    int gain = RoboStatic::GetRoboPartIncreaseOptionCount(newRarity);
    // A part holds at most five stat options (the backend refuses more).
    gain = statCount > 4 ? 0 : std::min<int>(gain, 5 - static_cast<int>(statCount));
    std::vector<ItemOption> added;
    for (int i = 0; i < gain; ++i) {
        const PartOption_Stat* pick = nullptr;
        // A Normal part draws from its kind's own entries alone. Higher rarities draw from the
        // common and own entries that CheckOptionToAddList lets through, given what this loop has
        // added so far. The pointers stay valid because common and basic are not changed while
        // they are in use.
        if (oldRarity == RoboPartRarity::Normal) {
            std::vector<const PartOption_Stat*> own;
            for (const PartOption_Stat& stat : basic) own.push_back(&stat);
            pick = Pick(own);
        } else {
            std::vector<const PartOption_Stat*> candidates;
            player.CheckOptionToAddList(common, added, newRarity, candidates);
            player.CheckOptionToAddList(basic, added, newRarity, candidates);
            pick = Pick(candidates);
        }
        // Running out of options is no failure: the loop ends early and the build-up goes on with
        // those already added.
        if (!pick) {
            engine::Debug::LogWarning("BuildUpItem: no option left to add for " + NameOf(type) + " " +
                                      NameOf(newRarity));
            break;
        }
        int64_t value = 0;
        if (!player.ParseValue(newRarity, *pick, value)) return Fail("Error BuildUpParts: an option value does not read", failed);
        added.push_back(ItemOption::Create(pick->optiontype, value, ""));
    }
    std::vector<ItemOption> rolled;
    // Held options move to the new rarity too. Rank takes the rarity's number, an option listed
    // for this kind gets a fresh value from ParseValue, and one that is not listed passes through
    // unchanged.
    for (ItemOption option : held) {
        if (option.Key == ItemOptionKey::Rank) {
            option.Value = static_cast<int64_t>(newRarity);
        } else {
            // The first match wins, so an entry of the kind's own list goes before a common one
            // with the same optiontype.
            const auto entry = std::find_if(typeOptions->begin(), typeOptions->end(),
                                            [&](const PartOption_Stat& s) { return s.optiontype == option.Key; });
            if (entry != typeOptions->end()) {
                int64_t value = 0;
                if (!player.ParseValue(newRarity, *entry, value))
                    return Fail("Error BuildUpParts: an option value does not read", failed);
                option.Value = value;
            }
        }
        rolled.push_back(std::move(option));
    }
    rolled.insert(rolled.end(), added.begin(), added.end());
    // The copy serves to turn the rolled options into the text for the backend. The success
    // handler sets the same list on the real part, so both sides hold the same values without a
    // second roll.
    RoboPart preview = *part;
    preview.SetPartOption(rolled);
    const std::string optionJson = preview.GetPartOptionJson();

    // Both materials add to one list, worked out before the request; the handlers need just this
    // list and the ids.
    std::vector<std::shared_ptr<Item>> yields;
    RoboPartDecomposition(player, *first, yields);
    RoboPartDecomposition(player, *second, yields);
    const std::vector<std::string> revoked{first->instanceID, second->instanceID};
    // An empty text is not valid JSON, so an empty array is sent in its place.
    const BuildUpPartsArgs argument{revoked, std::to_string(static_cast<int>(newRarity)),
                                    optionJson.empty() ? std::string("[]") : optionJson, part->instanceID};
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        "BuildUpParts", nlohmann::ordered_json(argument),
        [self, part, rolled, revoked](const nlohmann::json&) {
            // The answer may come after the account is gone, hence the test. The captured pointer
            // keeps the part itself alive until then.
            if (!self) return;
            engine::Debug::Log("Success BuildUpParts : " + part->instanceID);
            part->SetPartOption(rolled);
            // Follows SetPartOption so that it works on the new options.
            if (self->RoboPartInfos) self->RoboPartInfos->FillRarityStat(*part);
            std::erase_if(self->hasItemList, [&](const std::shared_ptr<Item>& item) {
                return item && std::find(revoked.begin(), revoked.end(), item->instanceID) != revoked.end();
            });
        },
        [self, part, added, yields, after] {
            if (!self) return;
            // Handed to the popup as a callback, so the popup decides when the yields appear. It
            // may run much later, which is why it tests self again.
            const OperationAction showYields = [self, yields] {
                if (self && lobbyOperationHooks.ShowRewardPanel) lobbyOperationHooks.ShowRewardPanel(yields, true, 0.1f);
            };
            if (lobbyOperationHooks.ShowBuildUpPopUp) {
                lobbyOperationHooks.ShowBuildUpPopUp(part, added, showYields);
            } else {
                showYields();
            }
            // Follows as soon as the hook returns, without waiting for the popup or the panel to
            // close.
            if (after) after();
        },
        [failed](bool) { Fail("Error BuildUpParts", failed); });
}

void UpdateDecompositionItems(PlayerInfo& player, const std::vector<std::shared_ptr<Item>>& targetItems, OperationAction after,
                                          OperationAction failed) {
    // Only parts are decomposed here, so only theirs are the yields shown.
    std::vector<std::string> revoked;
    std::vector<std::shared_ptr<Item>> yields;
    for (const std::shared_ptr<Item>& item : targetItems) {
        if (!item || item->itemType != ItemType::RoboPart) continue;
        revoked.push_back(item->instanceID);
        // All parts share one list: three parts that each yield 2 of the same item show as a
        // single 6.
        RoboPartDecomposition(player, *item, yields);
    }
    if (revoked.empty()) return Fail("Error ConsumeParts: no part to decompose", failed);
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        "DecompositionItems", nlohmann::ordered_json(DecompositionArgs{revoked}),
        [self, revoked](const nlohmann::json&) {
            if (!self) return;
            engine::Debug::Log("Success ConsumeParts");
            std::erase_if(self->hasItemList, [&](const std::shared_ptr<Item>& item) {
                return item && std::find(revoked.begin(), revoked.end(), item->instanceID) != revoked.end();
            });
        },
        [self, yields, after] {
            // Placed before the test of self, so the caller is told even when the account is gone;
            // the reward panel comes second.
            if (after) after();
            if (self && lobbyOperationHooks.ShowRewardPanel) lobbyOperationHooks.ShowRewardPanel(yields, true, 0);
        },
        [failed](bool) { Fail("Error ConsumeParts", failed); });
}

void UpdateDecompositionItem(PlayerInfo& player, const std::shared_ptr<Item>& target,
                                         std::vector<std::shared_ptr<Item>> decompositionsItems,
                                         int64_t decompositionCount, OperationAction after, bool /*updateDB*/, OperationAction failed) {
    // Works in one of two ways: a use item loses decompositionCount from its stack, any other item
    // is consumed whole and the count is ignored. The yields shown are the caller's list, not
    // computed here.
    const std::shared_ptr<Item> owned = target ? player.FindItemFromID(target->instanceID) : nullptr;
    if (!owned) return Fail("Error ConsumeParts: the item is not owned", failed);
    std::optional<nlohmann::ordered_json> argument;
    ItemCounts stack;
    if (TypeOf(*owned) == ItemType::Use) {
        // A count below 1 is refused because subtracting a negative number would enlarge the
        // stack.
        if (decompositionCount < 1 || owned->itemValue < decompositionCount)
            return Fail("OverFlow Remove Count!!", failed);
        // The new total is sent, not the difference: 3 taken from 10 sends 7, and 10 taken from 10
        // sends 0.
        stack[owned->instanceID] = StackCount(owned->itemValue - decompositionCount);
        argument = nlohmann::ordered_json(DecompositionGrantArgs{{}, stack});
    } else {
        argument = nlohmann::ordered_json(DecompositionArgs{{owned->instanceID}});
    }
    engine::Ref<PlayerInfo> self(&player);
    // Exactly one of revoked and stack is filled, and that tells the handler which of the two ways
    // was taken.
    const std::string revoked = stack.empty() ? owned->instanceID : std::string();
    player.ClaimReward(
        "DecompositionItems", argument,
        [self, revoked, stack](const nlohmann::json&) {
            if (!self) return;
            engine::Debug::Log("Success ConsumeParts");
            std::erase_if(self->hasItemList, [&](const std::shared_ptr<Item>& item) {
                if (!item) return false;
                if (!revoked.empty() && item->instanceID == revoked) return true;
                const auto left = stack.find(item->instanceID);
                if (left == stack.end()) return false;
                // The predicate also writes: a stack that is left over gets its new count here and
                // stays, one at 0 is removed.
                item->itemValue = left->second;
                return left->second == 0;
            });
        },
        [self, yields = std::move(decompositionsItems), after] {
            if (after) after();
            if (self && lobbyOperationHooks.ShowRewardPanel) lobbyOperationHooks.ShowRewardPanel(yields, true, 0);
        },
        [failed](bool) { Fail("Error ConsumeParts", failed); });
}

bool PartLevelUp(PlayerInfo& player, const std::shared_ptr<Item>& part, int64_t spendGold, UseItemType memoryType,
                             int spendMemory, OperationAction after, OperationAction failed) {
    User* record = player.GetUser();
    const auto owned = std::dynamic_pointer_cast<RoboPart>(part ? player.FindItemFromID(part->instanceID) : nullptr);
    // A false result means that nothing was sent and neither callback runs. After true, the
    // outcome arrives through after or failed.
    if (!record || !owned || record->Gold < spendGold) return false;
    std::shared_ptr<Item> memory;
    // The first stack of this type has to cover the cost alone; amounts are not summed over
    // several stacks.
    for (const std::shared_ptr<Item>& item : player.GetHasItems(ItemType::Use)) {
        if (UseTypeOf(*item) == memoryType) {
            memory = item;
            break;
        }
    }
    if (!memory || memory->itemValue < spendMemory) return false;

    // The level shows at once; a refusal takes it back.
    const int oldLevel = owned->itemLevel;
    const int nextLevel = oldLevel + 1;
    owned->itemLevel = nextLevel;
    if (player.RoboPartInfos) player.RoboPartInfos->FillRarityStat(*owned);
    const int remaining = StackCount(memory->itemValue - spendMemory);
    const LevelUpPartsArgs argument{spendGold, memory->instanceID, remaining, nextLevel, owned->instanceID};
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        "LevelUpParts", nlohmann::ordered_json(argument),
        [self, owned, memory, remaining, nextLevel, spendGold](const nlohmann::json&) {
            if (!self) return;
            // Written again so that the accepted level holds even if something changed it while
            // the request was running.
            owned->itemLevel = nextLevel;
            memory->itemValue = remaining;  // the stack stays, also at 0
            // Gold goes down by the difference, so gold gained or spent while waiting is kept. The
            // memory stack above is set to a total instead.
            if (self->user) self->user->Gold -= spendGold;
        },
        [self, nextLevel, after] {
            if (after) after();
            if (!self) return;
            self->CheckAchievements_PartLevelUps(nextLevel);
            if (self->hooks.UpdateDailyMissionCount)
                self->hooks.UpdateDailyMissionCount({{DailyMissionType::PartUpgrade, 1}}, {});
        },
        [self, owned, oldLevel, nextLevel, failed](bool) {
            // Only a level this call set goes back: a later change keeps its own.
            if (self && owned->itemLevel == nextLevel) {
                // Going from 4 to 5 and being refused gives 4 again; had the level become 6
                // meanwhile, it would stay 6. The stats are then refilled to fit the restored
                // level.
                owned->itemLevel = oldLevel;
                if (self->RoboPartInfos) self->RoboPartInfos->FillRarityStat(*owned);
            }
            Fail("PartLevelUp Error", failed);
        });
    return true;
}

}  // namespace Infos
