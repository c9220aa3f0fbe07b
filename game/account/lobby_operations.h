#pragma once
// The account's operations behind the shop, the part screens and the pilot screens: store purchases and
// packages, the gacha draws and their tables, the day's ad draws, the re-roll of old Legend options, part
// build-up, decomposition and level-up, and the pilot operations. Each acts on the account singleton it is
// given (PlayerInfo).
//
// The backend decides what each gives or takes and answers with it; the account changes only once it has
// answered (part level-up raises the level at once and takes it back). They go through the account's grant
// queue under one request id, so a call that got no answer is sent again and acts once. Every one takes an
// optional failed action, run when the backend refuses, never answers, or the operation refuses before
// sending (logged); then nothing local has changed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/protocol/records.h"
#include "game/data/drop_tables.h"
#include "game/data/item.h"
#include "game/robot/pilot.h"
#include "game/robot/robo_part.h"

namespace Infos {

class PlayerInfo;

// The screens these operations open; tests put doubles here. An unset hook is skipped.
struct LobbyOperationHooks {
    using Action = std::function<void()>;
    // UIRewardSimplePanel::Create(items, decomposition, revealTime): what a purchase or decomposition gave.
    std::function<void(const std::vector<std::shared_ptr<Item>>& items, bool decomposition, float revealTime)>
        ShowRewardPanel;
    // UIItem_BuildUp_PopUp::Create(part, newOptions, close): the built-up part and the options it gained.
    std::function<void(const std::shared_ptr<RoboPart>& part, const std::vector<ItemOption>& newOptions, Action close)>
        ShowBuildUpPopUp;
    // UIPopUp::Create_Get_Pilot(title, pilotName, cameraTexture): the pilot-get popup.
    std::function<void(const std::string& title, const std::string& pilotName, const std::string& cameraTexture)>
        CreateGetPilot;
};
LobbyOperationHooks DefaultLobbyOperationHooks();
inline LobbyOperationHooks lobbyOperationHooks = DefaultLobbyOperationHooks();

using OperationAction = std::function<void()>;

// ---- purchases and the gacha ----
// Buys one store item for that currency. A package (catalogue class "Package_Part" or "Package_Pilot") is
// paid and granted in one call ("PurchasePackage"); anything else is the store's purchase. after runs once
// the goods are in and the balances read; one Purchase is counted for the daily missions.
void PurchaseItem(PlayerInfo& player, const backend::StoreItem* storeItem, const std::string& virualCode,
                  OperationAction after = {}, OperationAction failed = {});
// A paid draw ("PurchaseGacha"; the ad draws "GachaNormalPart_Admob" and "GachaNormalPilot_Admob" spend an ad
// credit): the backend takes the price and draws. after gets the draw in pick order, as the owned parts and
// items of the stacks it raised, once they are owned and the balances read.
using DrawAction = std::function<void(const std::vector<std::shared_ptr<Item>>& drawn)>;
void PurchaseGachaItems(PlayerInfo& player, const backend::StoreItem* storeItem, const std::string& paycode,
                        DrawAction after, OperationAction failed = {});
// Reads a draw's odds from the game-wide data and hands them to gachaAction (with the guaranteed list of a
// rare pack, else none). Loading a part table counts one PartGacha.
template <class Row>
using GachaAction = std::function<void(const std::vector<Row>& table, const std::optional<std::vector<Row>>& guaranteed,
                                       int count, const backend::StoreItem* storeItem, OperationAction rebuyAction)>;
void GetPartGachaTable(PlayerInfo& player, bool rare, GachaAction<GachaPart> gachaAction, int count,
                       const backend::StoreItem* storeItem, OperationAction rebuyAction, OperationAction failed = {});
void GetPilotGachaTable(PlayerInfo& player, bool rare, GachaAction<GachaPilot> gachaAction, int count,
                        const backend::StoreItem* storeItem, OperationAction rebuyAction, OperationAction failed = {});
// One watched ad: the day's ad draws left fall by one once the backend has counted it.
void SubtractPartAdmob(PlayerInfo& player, OperationAction after = {}, OperationAction failed = {});
void SubtractPilotAdmob(PlayerInfo& player, OperationAction after = {}, OperationAction failed = {});
// New Legend options for the listed parts ("UpdateUserItemCustomData"). The parts show them at once; a refused
// or failed call gives every part its old options back (the next start-up rolls them again).
void RerollPart(PlayerInfo& player, const std::vector<std::shared_ptr<RoboPart>>& parts, OperationAction failed = {});

// ---- parts ----
// Build-up: the owned part rises one rarity, gaining options and re-rolling its values on a copy, and the two
// materials go ("BuildUpParts"); the backend pays their yields in its answer.
void BuildUpItem(PlayerInfo& player, const std::shared_ptr<Item>& target, const std::shared_ptr<Item>& material1,
                 const std::shared_ptr<Item>& material2, OperationAction after = {}, OperationAction failed = {});
// Appends the item's yields to rewardItems, adding to an equal item already there.
void RoboPartDecomposition(const PlayerInfo& player, const Item& target, std::vector<std::shared_ptr<Item>>& rewardItems);
// Decomposes the listed parts ("DecompositionItems"); the backend pays their yields in its answer, and the
// reward panel shows them after after has run.
void UpdateDecompositionItems(PlayerInfo& player, const std::vector<std::shared_ptr<Item>>& targetItems,
                              OperationAction after = {}, OperationAction failed = {});
// Decomposes one part, or decompositionCount of a resume or ID-card stack; decompositionsItems is what the
// panel shows. A stack holding less is refused before sending ("OverFlow Remove Count!!").
void UpdateDecompositionItem(PlayerInfo& player, const std::shared_ptr<Item>& target,
                             std::vector<std::shared_ptr<Item>> decompositionsItems, int64_t decompositionCount,
                             OperationAction after = {}, bool updateDB = true, OperationAction failed = {});
// Part level-up for spendGold gold and spendMemory chips of memoryType ("LevelUpParts"). False, with nothing
// sent, when the gold or chips fall short.
bool PartLevelUp(PlayerInfo& player, const std::shared_ptr<Item>& part, int64_t spendGold, UseItemType memoryType,
                 int spendMemory, OperationAction after = {}, OperationAction failed = {});

// ---- pilots ----
// Unlocks the item's pilot (isCreatePilot) or turns count of the resume or card stack into one card of the
// next rank ("UpdatePilotItem"). Always true.
bool UpdatePilotItem(PlayerInfo& player, const std::shared_ptr<Item>& pilotItem, int64_t count, OperationAction after,
                     bool isCreatePilot, OperationAction failed = {});
// Rank-up for cost ID cards ("UpgradePilot"). Always false.
bool UpgradePilot(PlayerInfo& player, const std::shared_ptr<Pilot>& pilot, PilotRank upgradeRank,
                  const std::shared_ptr<Item>& idCard, int cost, OperationAction after = {}, OperationAction failed = {});
// Level-up for stamps and gold ("LevelUpPilot"); after raises the level itself. False, with nothing sent,
// when the stamps fall short.
bool LevelUpPilot(PlayerInfo& player, const std::shared_ptr<Pilot>& pilot, int64_t stamp, int64_t gold,
                  OperationAction after = {}, OperationAction failed = {});
// Spends one ability point on the eight new ability levels ("UpdateAbilityPilot"). Always true.
bool UpdateAbiltyPilot(PlayerInfo& player, const std::shared_ptr<Pilot>& pilot, const std::vector<uint8_t>& newAbilitys,
                       OperationAction after = {}, OperationAction failed = {});
// The resume stack (100 or more) or C card stack (enough for the C row's cost) that can unlock that pilot now;
// none for a pilot owned.
std::shared_ptr<Item> FindGainPilotItem(const PlayerInfo& player, const std::string& pilotName);

}  // namespace Infos
