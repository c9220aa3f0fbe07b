// The shop's account operations: store purchases and packages, the paid and ad-paid gacha draws (the
// backend draws), the draw tables, the day's ad draws and the re-roll of old Legend options.
#include <algorithm>

#include "engine/core/fields.h"
#include "engine/core/log.h"
#include "engine/core/text_format.h"
#include "engine/core/whole_number.h"
#include "game/account/operation_support.h"
#include "game/account/lobby_operations.h"
#include "game/account/player_info.h"
#include "game/data/item_manager.h"
#include "game/lobby/ui_lobby.h"
#include "game/lobby/ui_tab_screens.h"
#include "game/services/iap_mgr.h"
#include "game/text/ui_text_tool.h"
#include "game/ui/live2d_camera.h"
#include "game/ui/reward_panel.h"
#include "game/ui/ui_popup.h"

namespace Infos {

namespace {

using operation::Fail;

using nlohmann::json;

// Reports a single count for type through the player's hook, with an empty second argument. A
// player without the hook loses the count silently, so callers need no check of their own.
void CountDailyMission(PlayerInfo& player, DailyMissionType type) {
    if (player.hooks.UpdateDailyMissionCount) player.hooks.UpdateDailyMissionCount({{type, 1}}, {});
}

// A draw table's rows; none, logged, for a key that is missing or does not read.
template <class Row>
std::optional<std::vector<Row>> GachaRows(const backend::StringMap& data, std::string_view key) {
    // A missing key gives a null value and broken text a discarded one, since parsing runs without
    // exceptions. Neither is an array, so the one test below covers both cases.
    const auto found = data.find(std::string(key));
    const json rows = found == data.end() ? json() : json::parse(found->second, nullptr, false);
    if (!rows.is_array()) {
        engine::Debug::LogError("The draw table \"" + std::string(key) + "\" is missing or no JSON list");
        return std::nullopt;
    }
    // The table is taken whole or not at all: one bad row rejects the rest, because a table with
    // rows left out would change what the draw picks from. An empty list still counts as read and
    // gives an empty vector.
    std::vector<Row> read;
    for (const json& row : rows) {
        Row entry;
        engine::LoadContext context{std::string(key)};
        if (!engine::LoadRecord(entry, row, context)) {
            engine::Debug::LogError("The draw table \"" + std::string(key) + "\" holds a row that does not read: " +
                                    row.dump());
            return std::nullopt;
        }
        read.push_back(entry);
    }
    return read;
}

// Fetches one or two tables in a single backend read, turns them into rows and hands them to
// gachaAction. The answer comes later, and table, guaranteed and errorLine are captured as views
// and a bare pointer, so the caller must pass text that outlives the request, such as constants
// and literals.
template <class Row>
void ReadGachaTable(PlayerInfo& player, std::string_view table, std::optional<std::string_view> guaranteed,
                    GachaAction<Row> gachaAction, int count, const backend::StoreItem* storeItem,
                    OperationAction rebuyAction, const char* errorLine, std::optional<DailyMissionType> counted,
                    OperationAction failed) {
    if (!player.backendClient) return Fail(std::string(errorLine) + ": no backend client", failed);
    std::vector<std::string> keys{std::string(table)};
    if (guaranteed) keys.emplace_back(*guaranteed);
    // The caller's store item is kept for the answer.
    const std::optional<backend::StoreItem> item = storeItem ? std::optional(*storeItem) : std::nullopt;
    // The answer may find the player gone. The success handler then returns at once and calls
    // neither gachaAction nor failed.
    engine::Ref<PlayerInfo> self(&player);
    player.backendClient->ReadGameData(
        keys,
        [self, table, guaranteed, gachaAction, count, item, rebuyAction, errorLine, counted,
         failed](const backend::StringMap& data) {
            if (!self) return;
            const std::optional<std::vector<Row>> rows = GachaRows<Row>(data, table);
            std::optional<std::vector<Row>> pack;
            if (guaranteed) pack = GachaRows<Row>(data, *guaranteed);
            // A guaranteed table that was asked for but does not read fails the whole request,
            // even when the main table is fine. Otherwise gachaAction would get an empty pack and
            // could not tell it from a draw that has none.
            if (!rows || (guaranteed && !pack)) return Fail(errorLine, failed);
            // The item pointer leads into this handler's own copy and is good only during the
            // call. An action that needs the store item later must copy it.
            if (gachaAction) gachaAction(*rows, pack, count, item ? &*item : nullptr, rebuyAction);
            // The count follows a successful table read and does not wait for any result of
            // gachaAction.
            if (counted) CountDailyMission(*self, *counted);
        },
        [errorLine, failed](const backend::BackendError& error) {
            Fail(std::string(errorLine) + " " + error.ErrorReport(), failed);
        });
}

// The shop's presentation of the answer's draw: each part as owned, each item as that many of it.
std::vector<std::shared_ptr<Item>> DrawnItems(PlayerInfo& player, const json& result) {
    // Turns the rows of "Draws" into items to show, in the answer's order. A row that cannot be
    // shown is logged and left out, so the list can be shorter than the number of draws.
    std::vector<std::shared_ptr<Item>> drawn;
    for (const json& draw : result.value("Draws", json::array())) {
        if (!draw.is_object()) continue;
        // A drawn part is shown as the very object the player owns, with its own options. If the
        // instance is not found, or is no part, the row goes on to the lookup by "ItemId" below.
        const std::shared_ptr<Item> owned = player.FindItemFromID(draw.value("InstanceId", ""));
        if (owned && owned->itemType == ItemType::RoboPart) {
            drawn.push_back(owned);
            continue;
        }
        const ItemID id = ItemTool::GetItemID(draw.value("ItemId", ""));
        // A count that is no whole number an int holds names no amount to show.
        const std::optional<int> count = engine::WholeNumber<int>(draw.value("Count", json(1)));
        // A missing "Count" is read as 1, and a "Count" of 3 makes one item standing for three. A
        // count of 0, a fraction or an unknown item id gives null and ends in the log line below.
        const std::shared_ptr<Item> shown =
            id == ItemID::none_drop || !count || *count < 1 ? nullptr : player.CreateDropItem(id, *count);
        if (shown) {
            drawn.push_back(shown);
        } else {
            engine::Debug::LogError("PurchaseGacha: the draw " + draw.dump() + " names no item of the tables");
        }
    }
    return drawn;
}

// What a part package granted, as the reward panel lists it: its granted parts and its items, in the
// catalogue's order; names that are no item are skipped.
std::vector<std::shared_ptr<Item>> PackageItems(PlayerInfo& player, const std::string& contents, const json& result) {
    // The instance ids of the granted parts are gathered first, in the order of the answer, so
    // that the loop over the contents can hand them out one by one.
    std::vector<std::string> parts;
    for (const json& granted : result.value("ItemGrantResults", json::array()))
        if (granted.value("ItemClass", "") == "RoboPart") parts.push_back(granted.value("ItemInstanceId", ""));
    std::vector<std::shared_ptr<Item>> items;
    const json lines = json::parse(contents, nullptr, false);
    if (!lines.is_object()) return items;
    // Part lines and granted parts are paired by position, not by name. With two granted parts the
    // first part line takes index 0 and the second index 1; a third would add nothing to the list.
    size_t nextPart = 0;
    for (const auto& [name, count] : lines.items()) {
        const ItemID id = ItemTool::GetItemID(name);
        if (id == ItemID::none_drop || !count.is_number_integer()) continue;
        // The item is made even for a part, because its itemType tells which branch applies. For a
        // part the made item is then dropped and the owned instance is listed in its place.
        const std::shared_ptr<Item> made = player.CreateDropItem(id, count.get<int>());
        if (!made) continue;
        if (made->itemType == ItemType::RoboPart) {
            if (nextPart < parts.size()) {
                // The index moves on even when the lookup finds no owned item, so one missing part
                // does not shift the pairing of the lines after it.
                if (auto owned = player.FindItemFromID(parts[nextPart++])) items.push_back(owned);
            }
        } else {
            items.push_back(made);
        }
    }
    return items;
}

// The pilot-get popup over the lobby's shared portrait camera, made when the pilot screen has none.
void ShowGetPilot(PlayerInfo& player, const std::string& pilotName) {
    // The camera is looked for on the lobby's pilot screen first. The lobby, the screen and the
    // camera may each be missing, so every step down is checked.
    UIPilot* screen = player.LobbyUI ? player.LobbyUI->uiPilot.get() : nullptr;
    Live2DCamera* camera = screen ? screen->Live2DCamera.get() : nullptr;
    if (!camera) {
        camera = Live2DCamera::Create();
        // Storing the new camera on the screen lets later uses find it there instead of making
        // another. Without a screen it serves just this popup.
        if (screen) screen->Live2DCamera = camera;
    }
    // The portrait is loaded before the render target is handed to the popup. With no camera the
    // popup still opens, with an empty texture name.
    if (camera) camera->Load_PilotLive2D(pilotName);
    UITextTool& texts = UITextTool::Get();
    const std::string title =
        engine::Format(texts.GetUIText(UIText::PILOT_BUILD_12), texts.GetPilotText(pilotName, UIPilotText::PilotName));
    if (lobbyOperationHooks.CreateGetPilot)
        lobbyOperationHooks.CreateGetPilot(title, pilotName, camera ? camera->GetRenderTarget() : std::string());
}

// Buys a package through ClaimReward in two stages: the first handler books the result into the
// player, the second shows it. CustomData must be a JSON object, and for a pilot package it must
// also name the pilot.
void PurchasePackage(PlayerInfo& player, const backend::CatalogItem& package, const std::string& payCode,
                     int64_t price, OperationAction after, OperationAction failed) {
    const bool pilotPackage = package.ItemClass == ItemClass::Package_Pilot;
    const json contents = json::parse(package.CustomData, nullptr, false);
    const std::string pilotName = pilotPackage && contents.is_object() && contents.contains("PilotName") &&
                                          contents["PilotName"].is_string()
                                      ? contents["PilotName"].get<std::string>()
                                      : std::string();
    // Checked before the request goes out, so a package whose contents could not be shown or
    // booked is refused before anything is paid.
    if (!contents.is_object() || (pilotPackage && pilotName.empty()))
        return Fail("PurchaseItem: the package " + package.ItemId + " holds no contents", failed);
    engine::Ref<PlayerInfo> self(&player);
    // Carries the reward list from the result handler to the one that opens the panel. Both hold
    // the same vector, which stays empty for a pilot package.
    auto shown = std::make_shared<std::vector<std::shared_ptr<Item>>>();
    const nlohmann::ordered_json argument{{"StoreVersion", std::string(backend::kDefaultCatalogVersion)},
                                          {"ItemId", package.ItemId},
                                          {"PayCode", payCode},
                                          {"Price", price}};
    player.ClaimReward(
        "PurchasePackage", argument,
        [self, shown, pilotPackage, pilotName, data = package.CustomData](const json& result) {
            if (!self) return;
            // An absent or ill-formed "Package" throws here. It is caught and logged so that the
            // achievements, the reward list and the handler after it still run for a purchase the
            // backend has already made.
            try {
                self->AddPackage(result.at("Package").get<backend::ItemInstance>());
            } catch (const json::exception& e) {
                engine::Debug::LogError(std::string("PurchasePackage: \"Package\" is unreadable: ") + e.what());
            }
            if (pilotPackage) {
                self->CheckAchievements_GetPilot(pilotName);
            } else {
                *shown = PackageItems(*self, data, result);
            }
        },
        [self, shown, pilotPackage, pilotName, after] {
            // The order differs by kind: the reward panel opens before the caller's action, while
            // the pilot popup comes after it and so appears over whatever that action has shown or
            // refreshed.
            if (!self) return;
            if (!pilotPackage && lobbyOperationHooks.ShowRewardPanel) lobbyOperationHooks.ShowRewardPanel(*shown, false, 0);
            if (after) after();
            if (pilotPackage) ShowGetPilot(*self, pilotName);
            CountDailyMission(*self, DailyMissionType::Purchase);
        },
        [failed](bool) { Fail("PurchasePackage Error", failed); });
}

}  // namespace

// Builds the hooks that lead to the real screens. The callers above test a hook before they use
// it, so a set with some of them empty also works for them.
LobbyOperationHooks DefaultLobbyOperationHooks() {
    LobbyOperationHooks hooks;
    hooks.ShowRewardPanel = [](const std::vector<std::shared_ptr<Item>>& items, bool decomposition, float revealTime) {
        UIRewardSimplePanel::Create(items, decomposition, revealTime);
    };
    hooks.ShowBuildUpPopUp = [](const std::shared_ptr<RoboPart>&, const std::vector<ItemOption>&, OperationAction close) {
        // The build-up popup is built with the build-up screen; until then the yields show at once.
        engine::Debug::LogWarning("UIItem_BuildUp_PopUp is missing; the build-up's yields show at once");
        // The caller's flow waits for close, so it is called right away; without this the build-up
        // would never go on to its yields.
        if (close) close();
    };
    hooks.CreateGetPilot = [](const std::string& title, const std::string& pilotName, const std::string& texture) {
        UIPopUp::Create_Get_Pilot(title, pilotName, texture);
    };
    return hooks;
}

// Buys one store item in the given currency. Part and pilot packages go to PurchasePackage, and
// everything else is a plain currency purchase followed by a refresh of the balances.
void PurchaseItem(PlayerInfo& player, const backend::StoreItem* storeItem, const std::string& virualCode, OperationAction after,
                              OperationAction failed) {
    if (!storeItem) return Fail("상품 없음", failed);
    // The price comes from the store item itself. An item that is not sold in this currency is
    // refused here and no request is sent.
    const auto price = storeItem->VirtualCurrencyPrices.find(virualCode);
    if (price == storeItem->VirtualCurrencyPrices.end())
        return Fail("PurchaseItem: " + storeItem->ItemId + " has no price in " + virualCode, failed);
    // With no purchase manager, or an item the catalogue lacks, the pointer is null and the
    // purchase takes the plain route below.
    const backend::CatalogItem* catalogue = player.iapManager ? player.iapManager->GetCatalogItem(storeItem->ItemId) : nullptr;
    if (catalogue && (catalogue->ItemClass == ItemClass::Package_Part || catalogue->ItemClass == ItemClass::Package_Pilot))
        return PurchasePackage(player, *catalogue, virualCode, price->second, std::move(after), std::move(failed));
    if (!player.backendClient) return Fail("PurchaseItem: no backend client", failed);
    engine::Ref<PlayerInfo> self(&player);
    player.backendClient->PurchaseWithCurrency(
        std::string(backend::kDefaultCatalogVersion), storeItem->ItemId, virualCode, price->second,
        [self, after](const backend::PurchaseResult&) {
            if (!self) return;
            // The purchase is done by now, so after is given for both actions of the refresh and
            // failed is not passed on: trouble with the balances must not look like a failed
            // purchase.
            self->UpdateUserCurrency(after, after);
            CountDailyMission(*self, DailyMissionType::Purchase);
        },
        [failed](const backend::BackendError& error) { Fail(error.ErrorReport(), failed); });
}

void PurchaseGachaItems(PlayerInfo& player, const backend::StoreItem* storeItem, const std::string& paycode, DrawAction after,
                                    OperationAction failed) {
    if (!storeItem) return Fail("상품 없음", failed);
    // The backend draws: the grant fields stay empty.
    PurchaseGachaArgs argument;
    argument.StoreVersion = std::string(backend::kDefaultCatalogVersion);
    argument.ProductId = storeItem->ItemId;
    argument.PayCode = paycode;
    engine::Ref<PlayerInfo> self(&player);
    // Shared by the two handlers below: the first fills it from the answer, the second gives it to
    // after.
    auto drawn = std::make_shared<std::vector<std::shared_ptr<Item>>>();
    player.ClaimReward(
        "PurchaseGacha", nlohmann::ordered_json(argument),
        [self, drawn](const json& result) {
            // With the player gone the list stays empty. The next handler does not look at the
            // player and passes on whatever the list holds.
            if (self) *drawn = DrawnItems(*self, result);
        },
        [drawn, after] {
            if (after) after(*drawn);
        },
        [failed](bool) { Fail("Error Purchase GachaItems", failed); });
}

void GetPartGachaTable(PlayerInfo& player, bool rare, GachaAction<GachaPart> gachaAction, int count,
                                   const backend::StoreItem* storeItem, OperationAction rebuyAction, OperationAction failed) {
    // A guaranteed table goes along just for a rare draw of more than one. Rare with count 10
    // reads two tables, rare with count 1 reads the rare one alone, and a normal draw of 10 reads
    // the normal one alone.
    ReadGachaTable<GachaPart>(player, rare ? GameDataKey::GachaRarePart : GameDataKey::GachaNormalPart,
                              rare && count > 1 ? std::optional(GameDataKey::GachaPartGuaranteed) : std::nullopt,
                              std::move(gachaAction), count, storeItem, std::move(rebuyAction),
                              "Error GetPartGachaTable", DailyMissionType::PartGacha, std::move(failed));
}

void GetPilotGachaTable(PlayerInfo& player, bool rare, GachaAction<GachaPilot> gachaAction, int count,
                                    const backend::StoreItem* storeItem, OperationAction rebuyAction, OperationAction failed) {
    // The pilot draw's screen counts its PilotGacha itself.
    ReadGachaTable<GachaPilot>(player, rare ? GameDataKey::GachaRarePilot : GameDataKey::GachaNormalPilot,
                               rare && count > 1 ? std::optional(GameDataKey::GachaPilotGuaranteed) : std::nullopt,
                               std::move(gachaAction), count, storeItem, std::move(rebuyAction),
                               "Error GetPilotGachaTable", std::nullopt, std::move(failed));
}

namespace {

// Uses up one ad draw on the backend and brings the local counter in line. The counter is a
// pointer to a member of User, which lets the part and pilot draws share this code.
void SubtractAdmob(PlayerInfo& player, const std::string& function, int User::*counter, OperationAction after,
                   OperationAction failed) {
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        function, std::nullopt,
        [self, function, counter](const json& result) {
            if (!self || !self->user) return;
            // The backend answers with the draws left; an answer without it counts one down.
            const json left = result.is_object() ? result.value("result", json()) : json();
            int& count = (*self->user).*counter;
            // The backend's number wins over the local one. With a count of 3, an answer of 1 sets
            // 1, while an answer without a whole number sets 2; a count of 0 stays 0 and does not
            // turn negative.
            count = engine::WholeNumber<int>(left).value_or(std::max(0, count - 1));
            engine::Debug::Log(function + " Success");
        },
        std::move(after), [function, failed](bool) { Fail(function + " Error", failed); });
}

}  // namespace

// The name given here is both the backend function that is called and the label in the log lines,
// so it has to match the backend.
void SubtractPartAdmob(PlayerInfo& player, OperationAction after, OperationAction failed) {
    SubtractAdmob(player, "SubtractPartAdmob", &User::RoboPart_Admob, std::move(after), std::move(failed));
}

void SubtractPilotAdmob(PlayerInfo& player, OperationAction after, OperationAction failed) {
    SubtractAdmob(player, "SubtractPilotAdmob", &User::Pilot_Admob, std::move(after), std::move(failed));
}

// Rolls new options for the parts, puts them on at once and sends them in one request. If that
// fails, the old options are put back, which is why both states are kept for each part.
void RerollPart(PlayerInfo& player, const std::vector<std::shared_ptr<RoboPart>>& parts, OperationAction failed) {
    struct Rerolled {
        std::shared_ptr<RoboPart> part;
        std::vector<ItemOption> before;
        std::vector<ItemOption> after;
    };
    std::vector<Rerolled> rerolled;
    json updates = json::object();
    for (const std::shared_ptr<RoboPart>& part : parts) {
        if (!part || !part->info()) continue;
        const RoboPartRarity rarity = part->GetRoboPartRarity();
        std::optional<std::vector<ItemOption>> options = player.GetItemOptions(part->info()->partType, rarity);
        // A part whose options cannot be rolled is left as it was and does not hold up the others.
        if (!options) {
            engine::Debug::LogError("RerollPart: the options of " + part->instanceID + " could not be rolled");
            continue;
        }
        // The rolled options do not include the rank, so it is added at the end, with the rarity's
        // number as its value.
        options->push_back(ItemOption::Create(ItemOptionKey::Rank, static_cast<int64_t>(rarity), ""));
        // The old options must be copied before SetPartOption replaces them. A part that had none
        // is noted with an empty list, and that is what a rollback would set.
        Rerolled entry{part, part->itemOptions.value_or(std::vector<ItemOption>{}), *options};
        part->SetPartOption(*options);
        // Read back from the part after the new options are set, so the backend gets the same form
        // the part now holds.
        updates[part->instanceID] = part->GetPartOptionJson();
        rerolled.push_back(std::move(entry));
    }
    // With nothing rolled no request is sent, and failed is not called either.
    if (rerolled.empty()) return;
    engine::Ref<PlayerInfo> self(&player);
    player.ClaimReward(
        "UpdateUserItemCustomData", nlohmann::ordered_json(UpdateItemCustomDataArgs{updates.dump()}),
        [rerolled](const json&) {
            for (const Rerolled& entry : rerolled) engine::Debug::Log("Reroll Sucess , itemId :" + entry.part->instanceID);
        },
        {},
        [rerolled, failed](bool) {
            // The parts keep what the backend has; the next start-up rolls them again.
            for (const Rerolled& entry : rerolled)
                if (entry.part->itemOptions == std::optional(entry.after)) entry.part->SetPartOption(entry.before);
            Fail("RerollPart Error: the old options stay until the next start", failed);
        });
}

}  // namespace Infos
