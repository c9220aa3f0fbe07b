// The shop's, the part screens' and the pilot screens' account operations against the in-process backend
// with the shipped tables, gacha rules and store: what the backend answers is what the account then holds,
// and a refused call runs the failure action and leaves the account as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "account_fixture.h"
#include "game/account/lobby_operations.h"
#include "game/data/item_manager.h"
#include "game/services/iap_mgr.h"
#include "game/ui/live2d_camera.h"

namespace korvane_test {
namespace {

using namespace Infos;
using nlohmann::json;
using Items = std::vector<std::shared_ptr<Item>>;

// A part package of the tests: ten weapon memory chips; "notAnId" names no item.
constexpr const char* kPartPackage = "Package_Part_test";

// Runs the game's lobby operations against an in-process backend and compares three views after
// each: the callbacks that ran, the account the game holds and the backend's own record. SetUp
// loads the tables, creates the account, reads the catalogue, replaces the screens with hooks that
// write to calls and panels, and then grants a starting balance. Operations answer later, so a
// test starts one, calls Settle and then checks; a check made before Settle sees the state while
// the call is still out. The counters successes and failures add up over a test unless it resets
// them.
class ShopOperationsTest : public AccountTest {
protected:
    // The package goes into two files under one id: the store gives its price of 100 CO, the
    // catalogue its class and contents. The contents are JSON held in a string, so the inner
    // quotes must survive as text.
    void AddContent(const std::filesystem::path& content) override {
        AddShopContent(content);
        json store = json::parse(ReadFile(content / "stores" / "ver_0.1.json"));
        store["Items"].push_back({{"ItemId", kPartPackage}, {"VirtualCurrencyPrices", {{"CO", 100}}}});
        WriteFile(content / "stores" / "ver_0.1.json", store.dump());
        json catalog = json::parse(ReadFile(content / "catalogs" / "ver_0.1.json"));
        catalog["Items"].push_back({{"ItemId", kPartPackage},
                                    {"ItemClass", "Package_Part"},
                                    {"CustomData", R"({"Itm_UP_N_MemChip_WP": 10, "notAnId": 5})"}});
        WriteFile(content / "catalogs" / "ver_0.1.json", catalog.dump());
    }

    // The order matters: the tables come before Give, which builds items from them, and the
    // account exists before anything is granted to it. The hooks are in place before the first
    // operation of a test can open a screen.
    void SetUp() override {
        AccountTest::SetUp();
        for (const char* name : {"RoboPartInfos", "A_Parts_06_Option", "UseitemInfos", "D_DropItemInfo", "PilotInfos",
                                 "C_Decomposition", "C_User_01_UpgradeCost"})
            LoadShippedTable(name);
        Player().accountID = client->PlayerId();
        // Set up as a new account is: the day's ad draws are the read-only "PartAdmob" and "PilotAdmob".
        ASSERT_FALSE(CallServer("InitNewUser", {{"Nickname", "Ace"}, {"Language", 1}, {"PartSetList", "[]"}}).Failed());
        // Sets the game's two counters to the day's three draws; the ad test then expects both the
        // record and the read-only data to go from 3 to 2.
        Record().RoboPart_Admob = Record().Pilot_Admob = 3;
        // The catalogue arrives through a callback, so the optional doubles as the arrival flag
        // that Pump waits for. An empty catalogue would still count as arrived.
        std::optional<std::vector<backend::CatalogItem>> catalogue;
        client->ReadCatalogue(
            "ver_0.1", [&](const std::vector<backend::CatalogItem>& items) { catalogue = items; },
            [](const backend::BackendError& error) { ADD_FAILURE() << error.ErrorReport(); });
        ASSERT_TRUE(Pump([&] { return catalogue.has_value(); }));
        Player().iapManager->Catalog = catalogue;

        // Records the panel twice: its items in panels, for checks of content, and a label in
        // calls, for checks of order against other screens.
        lobbyOperationHooks.ShowRewardPanel = [this](const Items& items, bool decomposition, float) {
            panels.push_back(items);
            calls.push_back(decomposition ? "decomposition panel" : "reward panel");
        };
        // Closes the popup at once, as a player's tap would, so that whatever waits for the close
        // can run. The label carries the number of added options, for example "build-up popup 1".
        lobbyOperationHooks.ShowBuildUpPopUp = [this](const std::shared_ptr<RoboPart>&, const std::vector<ItemOption>& added,
                                                 OperationAction close) {
            calls.push_back("build-up popup " + std::to_string(added.size()));
            close();
        };
        lobbyOperationHooks.CreateGetPilot = [this](const std::string&, const std::string& pilot, const std::string& texture) {
            calls.push_back("Create_Get_Pilot " + pilot + " " + texture);
        };
        // The portrait renderer is built with the pilot screen: a double stands in.
        Live2DCamera::hooks.create = [this] {
            calls.push_back("Live2DCamera::Create");
            return engine::SceneObject::Create("Live2DCamera")->AddComponent<Live2DCamera>();
        };
        // Logs the load as its own step, which lets a test check that the portrait is loaded
        // before the popup that shows it.
        Live2DCamera::hooks.loadPilotLive2D = [this](Live2DCamera&, const std::string& pilot) {
            calls.push_back("Load_PilotLive2D " + pilot);
            return true;
        };
        Live2DCamera::hooks.getRenderTarget = [](const Live2DCamera&) { return std::string("portrait"); };
        // The tests count from these 3000 cores: the draw test takes 1800 away to reach exactly
        // 1200.
        Player().AddCurrency("CO", 3000);
        Give({{ItemID::Value_ACC_N_EXP, 6000}, {ItemID::Value_ACC_N_Gold, 5000}});
        // The grants above may have logged and called hooks too; clearing last means that a test
        // finds just its own entries.
        log.Clear();
        calls.clear();
    }

    // One of the game's tables as the build packs it.
    static void LoadShippedTable(const std::string& name) {
        // Takes the "fields" value out of the packed file and dumps it to text, the form SetTable
        // is given here. The name then picks the table; a name without a line below would be
        // loaded nowhere and raise no error.
        const std::string text = json::parse(ReadFile(SourceTree() / "content" / "bundles" / "local" / "Datas" /
                                                      "Local" / (name + ".json")))["fields"]
                                     .dump();
        PlayerInfo& player = Player();
        if (name == "RoboPartInfos") SetTable(player.RoboPartInfos, text, name);
        if (name == "A_Parts_06_Option") SetTable(player.OptionInfos, text, name);
        if (name == "UseitemInfos") SetTable(player.UseitemInfos, text, name);
        if (name == "D_DropItemInfo") SetTable(player.DropItemInfo, text, name);
        if (name == "PilotInfos") SetTable(player.PilotInfos, text, name);
        if (name == "C_Decomposition") SetTable(player.DecompositionInfos, text, name);
        if (name == "C_User_01_UpgradeCost") SetTable(player.UpgradeCostInfos, text, name);
    }

    // The hooks outlive the test object and several of them capture this, so they are reset before
    // the base class takes the account down. Otherwise a later call would reach a destroyed
    // fixture.
    void TearDown() override {
        Live2DCamera::hooks = {};
        lobbyOperationHooks = DefaultLobbyOperationHooks();
        AccountTest::TearDown();
    }

    // Turns the callback-style server call into one that returns its answer. An error is reported
    // as a test failure and still fills the answer with an empty result, so the wait ends at once
    // instead of running until Pump gives up.
    backend::FunctionResult CallServer(const std::string& name, const nlohmann::ordered_json& argument) {
        std::optional<backend::FunctionResult> answer;
        client->CallServerFunction(
            name, argument, false, [&](const backend::FunctionResult& result) { answer = result; },
            [&](const backend::BackendError& error) {
                ADD_FAILURE() << error.ErrorReport();
                answer = backend::FunctionResult{};
            });
        EXPECT_TRUE(Pump([&] { return answer.has_value(); }));
        // If Pump gave up there is no answer at all, and an empty result is returned so that the
        // caller's own checks can go on.
        return answer.value_or(backend::FunctionResult{});
    }

    // Grants the items through the game's own grant, resumes and ID cards in as many grants as the backend
    // takes of them at once; the owned items it added, in order.
    Items Give(const std::vector<std::pair<ItemID, int>>& lines) {
        // Instance ids are remembered up front, because the return value is worked out by
        // comparing the list before and after.
        std::set<std::string> before;
        for (const auto& item : Player().hasItemList) before.insert(item->instanceID);
        // Each grant is settled before the next starts, so the split grants below reach the
        // backend one after another.
        const auto grant = [&](Items items) {
            Player().UpdateItems(items, {}, [] { ADD_FAILURE() << "the grant was refused"; });
            Settle();
        };
        Items items;
        for (const auto& [id, count] : lines) {
            auto made = Player().CreateDropItem(id, count);
            const UseItem* use = made ? made->Get<UseItem>() : nullptr;
            const UseItemType type = use && use->info() ? use->info()->useItemType : UseItemType::None;
            // The most that one grant may hold: one ID card, ten resumes, or the whole count for
            // other items. 150 resumes become 15 grants of 10, and 12 cards become 12 grants of 1.
            const int most = type == UseItemType::IDCard ? 1 : type == UseItemType::Resume ? 10 : count;
            // A line that fits whole is kept back for one shared grant at the end; only oversized
            // lines are sent inside the loop.
            if (most >= count) {
                items.push_back(made);
                continue;
            }
            // The last round takes what is left: 25 resumes would go as 10, 10 and 5.
            for (int left = count; left > 0; left -= most) grant({Player().CreateDropItem(id, std::min(most, left))});
        }
        if (!items.empty()) grant(items);
        // Lists instances that were not there before. A stack that existed and merely grew is
        // missing from the result, so callers granting such an item read it through Owned instead.
        Items added;
        for (const auto& item : Player().hasItemList)
            if (!before.contains(item->instanceID)) added.push_back(item);
        return added;
    }
    // Reads the game's side only, and a missing stack counts as 0, so a test can check a used-up
    // item without a null test.
    int64_t Owned(ItemID id) {
        const auto stack = Player().FindContainUseItem(id);
        return stack ? stack->itemValue : 0;
    }
    // The backend's record of one instance.
    std::optional<backend::ItemInstance> Stored(const std::string& instanceId) {
        // Asks the backend afresh on each call, so the answer reflects what it holds now rather
        // than what the game believes.
        for (const auto& instance : Combined().Inventory)
            if (instance.ItemInstanceId == instanceId) return instance;
        return std::nullopt;
    }
    // The whole text must match, arguments included: "DailyMission Purchase 1" is not found by
    // "DailyMission Purchase".
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    std::vector<Items> panels;  // what each reward panel listed
};

// ---- purchases and the gacha ----

TEST_F(ShopOperationsTest, ADrawPresentsTheServersPicksAndARefusedDrawChangesNothing) {
    // The rows share one balance and depend on their order: 1200 less 270 is 930, less 900 is 30,
    // less 30 is 0. A row put in between would change which later ones can be paid.
    const struct {
        const char* why;
        backend::StoreItem product;
        const char* payCode;
        size_t drawn;  // 0: refused
        int64_t price;
    } cases[] = {
        {"a normal part pack", {"GachaNormalPartPack", {{"CO", 270}}}, "CO", 10, 270},
        {"a rare part pack with its guaranteed pick", {"GachaRarePartPack", {{"CO", 900}}}, "CO", 10, 900},
        {"a pilot draw", {"GachaNormalPilot", {{"CO", 30}}}, "CO", 1, 30},
        {"no price in that currency", {"GachaNormalPart", {{"GD", 30}}}, "GD", 0, 0},
        {"above the balance", {"GachaRarePartPack", {{"CO", 900}}}, "CO", 0, 0},
        {"an ad draw without a watched ad", {"GachaNormalPart_Admob", {{"CO", 0}}}, "CO", 0, 0},
    };
    // 1200 cores: the three draws spend them all, and the rare pack after them is above the balance.
    Player().SubtractCurrency("CO", 1800);
    Settle();
    ASSERT_EQ(Record().Core, 1200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const size_t owned = Player().hasItemList.size();
        const int64_t core = Record().Core;
        // Reset for each row, so that a refusal must run the failure action exactly once within
        // its own row.
        failures = 0;
        // Left empty unless the success action runs, which tells a refused draw from a draw that
        // returned an empty list.
        std::optional<Items> drawn;
        PurchaseGachaItems(Player(), &c.product, c.payCode, [&](const Items& items) { drawn = items; }, CountFailure());
        Settle();
        // A refusal must leave the item count and the cores as they were at the start of this row,
        // not of the test.
        if (c.drawn == 0) {
            EXPECT_EQ(failures, 1);
            EXPECT_FALSE(drawn);
            EXPECT_EQ(Player().hasItemList.size(), owned);
            EXPECT_EQ(Record().Core, core);
            continue;
        }
        ASSERT_TRUE(drawn);
        EXPECT_EQ(failures, 0);
        EXPECT_EQ(drawn->size(), c.drawn);
        for (const auto& item : *drawn) {
            ASSERT_TRUE(item);
            // A part is an instance of its own, so the drawn pointer must be the very object in
            // the owned list. A stackable item is merged, so all that can be asked is that the
            // stack holds at least the drawn count.
            if (item->itemType == ItemType::RoboPart) {
                EXPECT_EQ(Player().FindItemFromID(item->instanceID), item) << "a drawn part is the owned one";
                EXPECT_TRUE(Stored(item->instanceID)) << "and the backend's";
            } else {
                EXPECT_GE(Owned(item->Get<UseItem>()->ItemID), item->itemValue) << item->itemName;
            }
        }
        // Checks the price against the game's record first, and then that record against the
        // backend's balance, so a charge made on one side alone is caught.
        EXPECT_EQ(Record().Core, core - c.price);
        EXPECT_EQ(Balances()["CO"], Record().Core);
    }
    // The log is not cleared between rows, so this looks back over all the refusals above.
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Error Purchase GachaItems"));
    EXPECT_FALSE(Called("DailyMission PartGacha 1")) << "a draw is counted when its table loads";
}

TEST_F(ShopOperationsTest, AWatchedAdBuysOneAdDrawAndTheCounterStopsAtZero) {
    // The price is 0, so the balance cannot be what refuses the second draw; what it lacks is a
    // second watched ad.
    const backend::StoreItem adDraw{"GachaNormalPart_Admob", {{"CO", 0}}};
    SubtractPartAdmob(Player(), CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(Record().RoboPart_Admob, 2);
    EXPECT_EQ(ReadOnlyData()["PartAdmob"], "2");
    int draws = 0;
    // The first attempt uses up the ad counted above and yields one item; the second finds none
    // left and adds one failure.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PurchaseGachaItems(Player(), &adDraw, "CO", [&](const Items& items) { draws += static_cast<int>(items.size()); },
                                    CountFailure());
        Settle();
    }
    EXPECT_EQ(draws, 1) << "one watched ad, one draw";
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(LoggedText("SubtractPartAdmob Success"));

    // Three pilot ads take the counter from 3 to 0. With the part ad before them that makes four
    // successes.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SubtractPilotAdmob(Player(), CountSuccess(), CountFailure());
        Settle();
    }
    EXPECT_EQ(Record().Pilot_Admob, 0);
    EXPECT_EQ(successes, 4);
    // The fourth pilot ad meets a counter at 0. It adds the second failure, and the counter must
    // stay at 0 rather than go negative.
    SubtractPilotAdmob(Player(), CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 2) << "none left today";
    EXPECT_EQ(successes, 4);
    EXPECT_EQ(Record().Pilot_Admob, 0);
}

TEST_F(ShopOperationsTest, ADrawTableNamesItsGuaranteedListOnlyForARarePack) {
    // The same product is passed in all cases, even for pilots and normal draws, because the table
    // calls hand it through to the show action untouched.
    const backend::StoreItem product{"GachaRarePartPack", {{"CO", 900}}};
    // The guaranteed list is expected when the draw is rare and its count is 10. A rare single
    // draw and a normal ten-draw each miss one of the two conditions.
    const struct {
        bool part;
        bool rare;
        int count;
        bool guaranteed;
    } cases[] = {{true, true, 1, false}, {true, true, 10, true}, {true, false, 10, false},
                 {false, true, 10, true}, {false, false, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part ? "part" : "pilot") + (c.rare ? " rare x" : " normal x") +
                     std::to_string(c.count));
        calls.clear();
        std::vector<std::string> seen;
        // Generic, because part and pilot tables may have different types. It writes what it was
        // shown as text: a filled table, a guaranteed list, ten draws and a rebuy action give "1 1
        // 10 GachaRarePartPack 1".
        const auto show = [&](const auto& table, const auto& pack, int count, const backend::StoreItem* item,
                              OperationAction rebuy) {
            seen.push_back(std::to_string(table.size() > 0) + " " + std::to_string(pack.has_value()) + " " +
                           std::to_string(count) + " " + (item ? item->ItemId : "none") + " " +
                           std::to_string(static_cast<bool>(rebuy)));
        };
        if (c.part) {
            GetPartGachaTable(Player(), c.rare, show, c.count, &product, [] {}, CountFailure());
        } else {
            GetPilotGachaTable(Player(), c.rare, show, c.count, &product, [] {}, CountFailure());
        }
        Settle();
        // Comparing the whole vector also checks that the show action ran exactly once.
        EXPECT_EQ(seen, (std::vector<std::string>{"1 " + std::to_string(c.guaranteed) + " " + std::to_string(c.count) +
                                                  " GachaRarePartPack 1"}));
        EXPECT_EQ(Called("DailyMission PartGacha 1"), c.part) << "a part table counts at load";
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(ShopOperationsTest, APackageIsPaidAndGrantedInOneCall) {
    const backend::StoreItem partPackage{kPartPackage, {{"CO", 100}}};
    const int64_t core = Record().Core;
    PurchaseItem(Player(), &partPackage, "CO", CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_MemChip_WP), 10) << "\"notAnId\" grants nothing";
    // One panel with one entry: the ten chips appear as a single item with a value of 10, not as
    // ten items.
    ASSERT_EQ(panels.size(), 1u);
    ASSERT_EQ(panels[0].size(), 1u);
    EXPECT_EQ(panels[0][0]->itemValue, 10);
    EXPECT_TRUE(Player().HasPackageCheck(kPartPackage));
    EXPECT_EQ(Record().Core, core - 100);
    EXPECT_TRUE(Called("DailyMission Purchase 1"));

    // A pilot package: the pilot is the backend's instance, so an operation on it before the next start
    // names the right one.
    const backend::StoreItem pilotPackage{"Package_Pilot_Juin", {{"CO", 980}}};
    // Drops the first purchase's calls, since the list below is compared as a whole and in order.
    calls.clear();
    PurchaseItem(Player(), &pilotPackage, "CO", CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 2);
    const std::shared_ptr<Pilot> juin = Player().FindPilotFromName("Juin");
    ASSERT_TRUE(juin);
    // Looks the new pilot up at the backend by the id the game holds; an id made up by the game
    // would find nothing here.
    const auto stored = Stored(juin->InstanceId);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->ItemClass, "Pilot");
    EXPECT_EQ(calls, (std::vector<std::string>{"Live2DCamera::Create", "Load_PilotLive2D Juin",
                                               "Create_Get_Pilot Juin portrait", "DailyMission Purchase 1"}))
        << "the portrait loads before the popup opens";
    // Spends a point on the first of the eight abilities. The update names the pilot by that same
    // id, so its arrival at the backend is a second proof that the id is right.
    UpdateAbiltyPilot(Player(), juin, {1, 0, 0, 0, 0, 0, 0, 0}, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(juin->AbilityPoint, 0);
    EXPECT_EQ(Stored(juin->InstanceId)->CustomData.at("AbilityPoint"), "0");

    // Refused before anything is paid: the pilot is owned, the price is not the store's, no product.
    const int64_t left = Record().Core;
    const backend::StoreItem cheap{"Package_Pilot_Katie", {{"CO", 1}}};
    // The three calls start without a Settle between them; each must still run its own failure
    // action, giving three.
    PurchaseItem(Player(), &pilotPackage, "CO", CountSuccess(), CountFailure());
    PurchaseItem(Player(), &cheap, "CO", CountSuccess(), CountFailure());
    PurchaseItem(Player(), nullptr, "CO", CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 3);
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(Record().Core, left);
    // One pilot: buying the owned one again added no second entry, and the wrongly priced one was
    // not granted.
    EXPECT_EQ(Player().hasPilotList.size(), 1u);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "상품 없음"));
}

TEST_F(ShopOperationsTest, APlainStorePurchaseRefreshesTheBalances) {
    const int64_t gold = Record().Gold;
    const backend::StoreItem goldPack{"Gold_1", {{"CO", 10}}};
    PurchaseItem(Player(), &goldPack, "CO", CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_GT(Record().Gold, gold);
    // Compared with the backend's balance rather than a fixed amount, so the test does not depend
    // on how much gold the pack holds.
    EXPECT_EQ(Record().Gold, Balances()["GD"]);
    EXPECT_TRUE(Called("DailyMission Purchase 1"));
    // The draw carries a price like any other product, so what is tested is that this call refuses
    // the kind of product.
    const backend::StoreItem draw{"GachaNormalPart", {{"CO", 30}}};
    PurchaseItem(Player(), &draw, "CO", CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 1) << "a draw is no store purchase";
}

TEST_F(ShopOperationsTest, ARerollIsKeptByTheBackendOrGivenBack) {
    // A Legend part with an option that never got its value, as old accounts hold them.
    Items granted{Player().CreateDropItem(ItemID::Itm_Wp_L_CShooter, 1), Player().CreateDropItem(ItemID::Itm_Wp_R_CShooter, 1)};
    ASSERT_TRUE(granted[0] && granted[0]->itemOptions && granted[0]->itemOptions->size() > 1);
    // Zeroes the options to imitate a value that was never rolled. The Rank entry is left alone,
    // since it carries the part's rarity and not a rolled value.
    for (ItemOption& option : *granted[0]->itemOptions)
        if (option.Key != ItemOptionKey::Rank) option.Value = 0;
    Player().UpdateItems(granted, {}, CountFailure());
    Settle();
    // The legend and the rare part are then taken by position, which relies on the list keeping
    // the order in which they were granted.
    ASSERT_EQ(Player().hasItemList.size(), 2u);
    auto legend = std::dynamic_pointer_cast<RoboPart>(Player().hasItemList[0]);
    auto rare = std::dynamic_pointer_cast<RoboPart>(Player().hasItemList[1]);
    ASSERT_TRUE(legend && rare);
    const auto rareOptions = rare->itemOptions;
    // RerollPart takes a failure action but no success action, so success is read from the
    // backend's copy and from the log.
    RerollPart(Player(), {legend}, CountFailure());
    Settle();
    EXPECT_EQ(failures, 0);
    // Both sides are parsed first, so spacing and key order in the stored text make no difference.
    EXPECT_EQ(json::parse(Stored(legend->instanceID)->CustomData.at("ItemOptions")), json::parse(legend->GetPartOptionJson()));
    EXPECT_TRUE(LoggedText("Reroll Sucess , itemId :" + legend->instanceID));

    RerollPart(Player(), {rare}, CountFailure());
    Settle();
    EXPECT_EQ(failures, 1) << "only a Legend part is re-rolled";
    EXPECT_EQ(rare->itemOptions, rareOptions) << "the part keeps what the backend has";
    EXPECT_FALSE(Called("CreateError")) << "the game goes on; the next start rolls it again";
}

// ---- parts ----

TEST_F(ShopOperationsTest, ABuildUpAppliesTheServersAnswerAndAFailedOneChangesNothing) {
    // Three parts of one model and one of another: the target, its two proper materials, and a
    // fourth that serves as the wrong material.
    Items parts = Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_Wp_N_CShooter, 1},
                        {ItemID::Itm_Wp_N_RLuncher, 1}});
    ASSERT_EQ(parts.size(), 4u);
    auto target = std::dynamic_pointer_cast<RoboPart>(parts[0]);
    const auto options = target->itemOptions;

    // Refused by the backend: a material of another model, the target as its own material.
    BuildUpItem(Player(), target, parts[1], parts[3], CountSuccess(), CountFailure());
    // Both bad calls go out before either is answered, so neither may leave a trace on the target
    // or its materials that the other would see.
    BuildUpItem(Player(), target, parts[1], target, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(target->itemOptions, options) << "the roll was made on a copy";
    EXPECT_EQ(target->GetRoboPartRarity(), RoboPartRarity::Normal);
    EXPECT_EQ(Player().hasItemList.size(), 4u) << "the materials stay";
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "Error BuildUpParts"));

    // Uses the same target and materials as the refused calls, which works only if those left the
    // parts whole.
    BuildUpItem(Player(), target, parts[1], parts[2], CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(target->GetRoboPartRarity(), RoboPartRarity::High);
    ASSERT_TRUE(target->GetPartOption());
    EXPECT_EQ(target->GetPartOption()->size(), 1u) << "a Normal part gains one option of its own list";
    const auto stored = Stored(target->instanceID);
    // The game's High rarity is stored as "1", one step above Normal.
    EXPECT_EQ(stored->CustomData.at("PartRank"), "1");
    EXPECT_EQ(json::parse(stored->CustomData.at("ItemOptions")), json::parse(target->GetPartOptionJson()));
    // One material is looked up in the game and the other at the backend, so the removal is
    // checked on both sides.
    EXPECT_FALSE(Player().FindItemFromID(parts[1]->instanceID));
    EXPECT_FALSE(Stored(parts[2]->instanceID));
    // The two materials are identical Normal weapons, so the four chips are two from each.
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_MemChip_WP), 4) << "the materials' yields came in the answer";
    // The order is part of the check: the popup comes first, and the panel with the yields
    // follows.
    EXPECT_EQ(calls, (std::vector<std::string>{"build-up popup 1", "decomposition panel"}));
}

TEST_F(ShopOperationsTest, DecompositionGrantsOnlyTheRevokedPartsYields) {
    // Two Rare weapons and a stack of stamps go in together; the parts are taken and the stack is
    // passed over without failing the call.
    Items owned = Give({{ItemID::Itm_Wp_R_CShooter, 1}, {ItemID::Itm_Wp_R_RLuncher, 1}, {ItemID::Itm_UP_N_Stamp, 3}});
    ASSERT_EQ(owned.size(), 3u);
    const int64_t gold = Record().Gold;
    UpdateDecompositionItems(Player(), owned, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_FALSE(Player().FindItemFromID(owned[0]->instanceID));
    EXPECT_FALSE(Stored(owned[1]->instanceID));
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Stamp), 3) << "a stack is no part";
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_MemChip_WP), 20);
    EXPECT_EQ(Record().Gold, gold + 1200);
    ASSERT_EQ(panels.size(), 1u);
    // Turned into sorted text because the order of the entries in the panel is not something this
    // test fixes.
    std::vector<std::string> shown;
    for (const auto& item : panels[0]) shown.push_back(item->itemName + " " + std::to_string(item->itemValue));
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"Gold 1200", "Memory_Weapon 20"})) << "10 + 10 chips are one entry";

    // One stack: more than it holds is refused before sending; all of it removes it.
    Items resumes = Give({{ItemID::Itm_UP_N_Juin_Resume, 3}});
    ASSERT_EQ(resumes.size(), 1u);
    UpdateDecompositionItem(Player(), resumes[0], {}, 5, CountSuccess(), true, CountFailure());
    // Checked without a Settle: the count of 5 against a stack of 3 is refused inside the call
    // itself.
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "OverFlow Remove Count!!"));
    // The list to display is supplied by the caller. It is separate from the payment, which takes
    // the stamps from 3 to 6 by the backend's answer.
    const Items shownStamps{Player().CreateDropItem(ItemID::Itm_UP_N_Stamp, 3)};
    UpdateDecompositionItem(Player(), resumes[0], shownStamps, 3, CountSuccess(), true, CountFailure());
    Settle();
    EXPECT_EQ(successes, 2);
    EXPECT_FALSE(Player().FindItemFromID(resumes[0]->instanceID));
    EXPECT_FALSE(Stored(resumes[0]->instanceID));
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Stamp), 6) << "one stamp a resume, paid by the backend";
    ASSERT_EQ(panels.size(), 2u);
    // The vectors hold shared pointers, so this compares identity: the panel got the caller's own
    // items, not rebuilt ones.
    EXPECT_EQ(panels[1], shownStamps);
    EXPECT_EQ(failures, 1);
}

TEST_F(ShopOperationsTest, APartLevelUpKeepsTheLevelOnlyWhenTheBackendTakesIt) {
    Items owned = Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_UP_N_MemChip_WP, 3}});
    ASSERT_EQ(owned.size(), 2u);
    const std::shared_ptr<Item> part = owned[0];
    const int64_t gold = Record().Gold;
    // Refused before sending: too little gold, too few chips, chips of another part.
    EXPECT_FALSE(PartLevelUp(Player(), part, gold + 1, UseItemType::Memory_Weapon, 2, CountSuccess(), CountFailure()));
    // Four chips are asked for and three are owned; the next call asks for arm chips for a weapon,
    // of which the account has none.
    EXPECT_FALSE(PartLevelUp(Player(), part, 110, UseItemType::Memory_Weapon, 4, CountSuccess(), CountFailure()));
    EXPECT_FALSE(PartLevelUp(Player(), part, 110, UseItemType::Memory_Arm, 2, CountSuccess(), CountFailure()));
    EXPECT_EQ(part->itemLevel, 1);

    // Refused by the backend (not the level's price): the level shown at once goes back.
    EXPECT_TRUE(PartLevelUp(Player(), part, 100, UseItemType::Memory_Weapon, 2, CountSuccess(), CountFailure()));
    EXPECT_EQ(part->itemLevel, 2) << "shown while the call is out";
    // Until here the level is a guess shown ahead of the answer; settling delivers the refusal,
    // which puts it back from 2 to 1.
    Settle();
    EXPECT_EQ(part->itemLevel, 1);
    // One failure in all: the three early refusals answered with false and ran no action, while a
    // call that was sent reports through the actions. A caller has to handle both ways.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_MemChip_WP), 3);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "PartLevelUp Error"));

    // The price of going from level 1 to 2 is 110 gold and 2 chips, so the 3 chips become 1. The
    // refused try at 100 gold took nothing.
    EXPECT_TRUE(PartLevelUp(Player(), part, 110, UseItemType::Memory_Weapon, 2, CountSuccess(), CountFailure()));
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(part->itemLevel, 2);
    EXPECT_EQ(Stored(part->instanceID)->CustomData.at("ItemLevel"), "2");
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_MemChip_WP), 1);
    EXPECT_EQ(Record().Gold, gold - 110);
    EXPECT_TRUE(Called("DailyMission PartUpgrade 1"));
    EXPECT_EQ(Player().AchievementProgress(AchievementsType::PART_LEVELUP_1), 1);

    // A refusal takes back only the level it set: one set while the call was out stays.
    EXPECT_TRUE(PartLevelUp(Player(), part, 1, UseItemType::Memory_Weapon, 1, CountSuccess(), CountFailure()));
    // The game shows 3 at once, although a price of 1 gold and 1 chip will be refused.
    EXPECT_EQ(part->itemLevel, 3);
    // Stands for another change of the level while the call is out. The refusal would take back a
    // 3, finds a 7 and leaves it, while the backend still holds 2.
    part->itemLevel = 7;
    Settle();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(part->itemLevel, 7);
    EXPECT_EQ(Stored(part->instanceID)->CustomData.at("ItemLevel"), "2");
}

TEST_F(ShopOperationsTest, AnOperationRefusedBeforeSendingRunsItsFailureAndChangesNothing) {
    const Items owned = Give({{ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_Wp_N_CShooter, 1},
                              {ItemID::Itm_Wp_N_CShooter, 1}, {ItemID::Itm_Wp_L_CShooter, 1},
                              {ItemID::Itm_UP_N_Stamp, 3}});
    std::shared_ptr<RoboPart> legend;
    std::vector<std::shared_ptr<RoboPart>> normals;
    // Sorts the parts by rarity instead of trusting positions, and skips the stamps, for which the
    // cast gives null.
    for (const auto& item : owned) {
        auto part = std::dynamic_pointer_cast<RoboPart>(item);
        if (!part) continue;
        if (part->GetRoboPartRarity() == RoboPartRarity::Legend) {
            legend = part;
        } else {
            normals.push_back(part);
        }
    }
    ASSERT_TRUE(legend);
    ASSERT_EQ(normals.size(), 3u);
    const std::shared_ptr<Item> stamps = Player().FindContainUseItem(ItemID::Itm_UP_N_Stamp);
    ASSERT_TRUE(stamps);
    // A part of a kind without an option list of its own, and a material the player does not own.
    RoboPartInfo petKind = *normals[0]->info();
    // Only the part type is changed on a local copy of the table row, so the shared table keeps
    // its real entry.
    petKind.partType = RoboPartType::Pet2;
    auto pet = std::make_shared<RoboPart>(*normals[0]);
    pet->instanceID = "second-pet";
    // The pet now points at a local variable. It must therefore leave the owned list before this
    // test ends, which the last line sees to.
    pet->Item::info = &petKind;
    Player().hasItemList.push_back(pet);
    auto stranger = std::make_shared<RoboPart>(*normals[2]);
    // A true copy of a fitting material except for its id, so ownership is the one condition that
    // can refuse it.
    stranger->instanceID = "not-owned";

    // Maps each backend instance to its custom data, so an added, removed or rewritten instance
    // makes the two snapshots differ.
    const auto snapshot = [&] {
        std::map<std::string, decltype(backend::ItemInstance::CustomData)> stored;
        for (const auto& instance : Combined().Inventory) stored[instance.ItemInstanceId] = instance.CustomData;
        return stored;
    };
    const auto before = snapshot();
    const size_t ownedCount = Player().hasItemList.size();
    const auto options = normals[0]->itemOptions;
    using Run = std::function<void(OperationAction after, OperationAction failed)>;
    // Each row wraps one operation in the same two-action shape, so the loop can run calls with
    // different arguments alike. The third field is a piece of the error it must log.
    const struct {
        const char* why;
        Run run;
        const char* logged;
    } cases[] = {
        {"a build-up of a kind with no option list",
         [&](auto after, auto failed) { BuildUpItem(Player(), pet, normals[1], normals[2], after, failed); },
         "has no option list"},
        {"a build-up of a Legend part",
         [&](auto after, auto failed) { BuildUpItem(Player(), legend, normals[1], normals[2], after, failed); },
         "a Legend part rises no further"},
        {"a build-up with a material not owned",
         [&](auto after, auto failed) { BuildUpItem(Player(), normals[0], normals[1], stranger, after, failed); },
         "is not owned"},
        {"a decomposition holding no part",
         [&](auto after, auto failed) { UpdateDecompositionItems(Player(), {stamps}, after, failed); },
         "no part to decompose"},
        {"more of a stack than it holds",
         [&](auto after, auto failed) { UpdateDecompositionItem(Player(), stamps, {}, 4, after, true, failed); },
         "OverFlow Remove Count!!"},
        {"a card of an item naming no pilot",
         [&](auto after, auto failed) { UpdatePilotItem(Player(), stamps, 1, after, false, failed); },
         "names no pilot"},
        {"a rank-up without its card",
         [&](auto after, auto failed) { UpgradePilot(Player(), nullptr, PilotRank::B_Rank, nullptr, 10, after, failed); },
         "no pilot or card"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        failures = successes = 0;
        // Without this, a message from an earlier row could satisfy the check of a later one.
        log.Clear();
        c.run(CountSuccess(), CountFailure());
        Settle();
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(successes, 0);
        EXPECT_TRUE(Logged(engine::LogLevel::Error, c.logged));
    }
    // Compared once after all the rows: if any of them had changed the backend, the difference
    // would still be there.
    EXPECT_EQ(snapshot(), before) << "nothing was sent";
    EXPECT_EQ(Player().hasItemList.size(), ownedCount);
    EXPECT_EQ(normals[0]->itemOptions, options);
    EXPECT_EQ(stamps->itemValue, 3);
    // Takes out the pet, which exists on the game's side alone and whose info pointer ends with
    // this function.
    std::erase(Player().hasItemList, pet);
}

TEST_F(ShopOperationsTest, AnAnswerLostOnTheWayIsAskedForAgainAndActsOnce) {
    // Adds the comparison's result, 1 or 0, for each instance, counting the parts the backend
    // holds.
    const auto storedParts = [&] {
        size_t parts = 0;
        for (const auto& instance : Combined().Inventory) parts += instance.ItemClass == "RoboPart";
        return parts;
    };
    const auto ownedParts = [&] { return Player().GetHasItems(ItemType::RoboPart); };

    // A rare pack: paid once, drawn once.
    const backend::StoreItem pack{"GachaRarePartPack", {{"CO", 900}}};
    const int64_t core = Record().Core;
    // The backend carries out the next call of this name but its reply is lost. The game has to
    // ask again without being charged or given a second pack.
    client->FailNext("PurchaseGacha", backend::InjectedFault::AnswerLost);
    std::optional<Items> drawn;
    PurchaseGachaItems(Player(), &pack, "CO", [&](const Items& items) { drawn = items; }, CountFailure());
    // The retry waits in real time on the account's routine, which runs with the frames.
    const auto framesUntil = [&](const std::function<bool()>& done) {
        // Each time Pump tests the condition, one engine frame of 0.02 s is run first; this is
        // what moves the retry forward.
        return Pump([&] {
            engine::Engine::Get().RunFrames(1, 0.02f);
            return done();
        });
    };
    // Also stops on a failure, so a call that was given up shows in the checks below instead of as
    // a long wait.
    ASSERT_TRUE(framesUntil([&] { return drawn.has_value() || failures > 0; }));
    Settle();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(drawn->size(), 10u);
    // 3000 cores must become 2100; a retry that paid again would leave 1200.
    EXPECT_EQ(Record().Core, core - 900);
    EXPECT_EQ(Balances()["CO"], core - 900);
    const Items parts = ownedParts();
    EXPECT_EQ(parts.size(), storedParts()) << "every owned part is the backend's, none twice";

    // Their decomposition: revoked once, its yields paid once.
    Items yields;
    // The game's own rules collect the expected yields of the parts in one list before they are
    // decomposed.
    for (const auto& part : parts) RoboPartDecomposition(Player(), *part, yields);
    // Adds up the Gold entries, since each part may have contributed its own.
    int64_t yieldedGold = 0;
    for (const auto& item : yields)
        if (item->itemName == "Gold") yieldedGold += item->itemValue;
    // With no gold expected, the check for double payment below would prove nothing.
    ASSERT_GT(yieldedGold, 0);
    const int64_t gold = Record().Gold;
    client->FailNext("DecompositionItems", backend::InjectedFault::AnswerLost);
    UpdateDecompositionItems(Player(), parts, CountSuccess(), CountFailure());
    ASSERT_TRUE(framesUntil([&] { return successes > 0 || failures > 0; }));
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(ownedParts().empty());
    EXPECT_EQ(storedParts(), 0u);
    EXPECT_EQ(Record().Gold, gold + yieldedGold);
    EXPECT_EQ(Balances()["GD"], gold + yieldedGold);
}

// ---- pilots ----

TEST_F(ShopOperationsTest, PilotItemsUnlockAndMergeAsTheBackendAnswers) {
    // Arrives as 15 grants of 10 that must merge into one stack, hence a single new instance.
    Items resumes = Give({{ItemID::Itm_UP_N_Juin_Resume, 150}});
    ASSERT_EQ(resumes.size(), 1u);
    // The flag is true to unlock the pilot and false to merge items into a card. Unlocking takes
    // 100 of the 150 resumes and leaves 50.
    UpdatePilotItem(Player(), resumes[0], 100, CountSuccess(), true, CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    const std::shared_ptr<Pilot> juin = Player().FindPilotFromName("Juin");
    ASSERT_TRUE(juin);
    EXPECT_TRUE(Stored(juin->InstanceId)) << "the pilot is the reply's instance";
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Juin_Resume), 50);

    // An S card of five makes one SS card; a resume of fifty cannot make a C card.
    Items cards = Give({{ItemID::Itm_UP_N_Juin_IDCard_S, 5}});
    ASSERT_EQ(cards.size(), 1u);
    // Both merges are started before the Settle. The five cards are enough, the 100 resumes asked
    // for are more than the 50 held, and each call reports to its own action.
    UpdatePilotItem(Player(), cards[0], 5, CountSuccess(), false, CountFailure());
    UpdatePilotItem(Player(), resumes[0], 100, CountSuccess(), false, CountFailure());
    Settle();
    EXPECT_EQ(successes, 2);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Juin_IDCard_SS), 1);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Juin_IDCard_S), 0);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Juin_Resume), 50);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "UpdatePilotItem Error"));

    // Rank-up for ten B cards; a wrong count is refused and logged.
    Items bCards = Give({{ItemID::Itm_UP_N_Juin_IDCard_B, 12}});
    ASSERT_EQ(bCards.size(), 1u);
    // Three cards are too few for this rank. The stack must still hold 12 afterwards, because the
    // proper rank-up then takes 10 and leaves 2.
    UpgradePilot(Player(), juin, PilotRank::B_Rank, bCards[0], 3, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(juin->PilotRank, PilotRank::C_Rank);
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "UpgradePilot Error"));
    // The result is false although the rank-up goes through, so the outcome has to be read from
    // the actions and not from the return value.
    EXPECT_FALSE(UpgradePilot(Player(), juin, PilotRank::B_Rank, bCards[0], 10, CountSuccess(), CountFailure()));
    Settle();
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(juin->PilotRank, PilotRank::B_Rank);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Juin_IDCard_B), 2);
    EXPECT_EQ(Stored(juin->InstanceId)->CustomData.at("PilotRank"), "1");
}

TEST_F(ShopOperationsTest, APilotLevelUpNeedsItsStampsAndTheScreenRaisesTheLevel) {
    // The resumes exceed one grant, so Give sends them before the stamps, and they are expected
    // first in the returned list.
    Items resumes = Give({{ItemID::Itm_UP_N_Juin_Resume, 100}, {ItemID::Itm_UP_N_Stamp, 4}});
    ASSERT_EQ(resumes.size(), 2u);
    UpdatePilotItem(Player(), resumes[0], 100, {}, true, CountFailure());
    Settle();
    const std::shared_ptr<Pilot> juin = Player().FindPilotFromName("Juin");
    ASSERT_TRUE(juin);
    EXPECT_FALSE(LevelUpPilot(Player(), juin, 5, 200, CountSuccess(), CountFailure())) << "4 stamps, a cost of 5";
    const int64_t gold = Record().Gold;
    int levelSeen = 0;
    // The operation leaves the pilot's level and the gold on the game's side to the success
    // action. If it also took the gold itself, the record would fall by 400 instead of 200.
    EXPECT_TRUE(LevelUpPilot(Player(), 
        juin, 3, 200,
        [&] {
            // What the level-up screen does.
            ++juin->PilotLevel;
            ++juin->AbilityPoint;
            Record().Gold -= 200;
            levelSeen = juin->PilotLevel;
        },
        CountFailure()));
    Settle();
    // Reading the level inside the action shows that it ran, and that the pilot rose from 1 to 2.
    EXPECT_EQ(levelSeen, 2);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Stamp), 1);
    EXPECT_EQ(Record().Gold, gold - 200) << "taken once";
    EXPECT_EQ(Record().Gold, Balances()["GD"]);
    // The backend raised its own copy, so both sides agree without the screen sending the level
    // back.
    EXPECT_EQ(Stored(juin->InstanceId)->CustomData.at("PilotLevel"), "2");
    // Still zero: the call refused for too few stamps only returned false.
    EXPECT_EQ(failures, 0);

    // Refused by the backend: nothing changes and after does not run.
    EXPECT_TRUE(LevelUpPilot(Player(), juin, 1, 999, CountSuccess(), CountFailure()));
    Settle();
    // One stamp is owned and one is asked for, so the call passes the game's own check and is
    // refused for its price of 999 gold.
    EXPECT_EQ(failures, 1);
    // The accepted level-up used its own action, not the counter, so zero here means that the
    // refused one ran no success action.
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(Owned(ItemID::Itm_UP_N_Stamp), 1);
}

TEST_F(ShopOperationsTest, TheUnlockItemOfAPilotIsAFullResumeStackOrEnoughCCards) {
    // Puts stacks straight into the game's list under chosen ids, without the backend; the search
    // looks at that list, and the ids tell which stack it picked.
    const auto stack = [&](ItemID id, int count, const std::string& instanceId) {
        auto item = Player().CreateDropItem(id, count);
        item->instanceID = instanceId;
        Player().hasItemList.push_back(item);
        return item;
    };
    // The rows sit on both sides of each limit: 100 resumes win even over enough cards, 99 fall
    // back to ten C cards, and nine cards are one too few.
    const struct {
        const char* why;
        int resumes;
        int cards;
        const char* found;
    } cases[] = {{"a resume stack of 100", 100, 10, "resume"},
                 {"a resume stack of 99 and ten C cards", 99, 10, "card"},
                 {"a resume stack of 99 and nine C cards", 99, 9, "none"},
                 {"no resume and ten C cards", 0, 10, "card"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The ids are reused in each row, so the stacks of the row before must go first.
        Player().hasItemList.clear();
        if (c.resumes) stack(ItemID::Itm_UP_N_Katie_Resume, c.resumes, "resume");
        stack(ItemID::Itm_UP_N_Katie_IDCard_C, c.cards, "card");
        // Fifty B cards are present in all rows as a lure: they belong to the right pilot but have
        // the wrong rank, and must not be picked.
        stack(ItemID::Itm_UP_N_Katie_IDCard_B, 50, "B card");
        const auto found = FindGainPilotItem(Player(), "Katie");
        EXPECT_EQ(found ? found->instanceID : "none", c.found);
    }
    // The ten C cards of the last row are still in the list and would be found, so an empty result
    // now comes from owning the pilot.
    Player().hasPilotList.push_back(
        Pilot::Create(Player().PilotInfos->FindPilotInfo("Katie"), 1, 1, PilotRank::C_Rank, std::nullopt, "katie"));
    EXPECT_FALSE(FindGainPilotItem(Player(), "Katie")) << "an owned pilot";
}

}  // namespace
}  // namespace korvane_test
