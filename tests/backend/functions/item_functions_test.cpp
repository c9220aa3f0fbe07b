// The inventory's server functions on the shipped content and tables: what a free grant may hold, the
// starter kits, the part-set choice, and calls carrying a request id whose answer was lost.
#include "backend/functions/item_functions.h"

#include <fstream>
#include <functional>

#include "backend/backend_test_support.h"
#include "backend/functions/game_functions.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Runs the inventory's server functions against an in-process service and checks both the answer
// and the state left behind. The builders make JSON arguments in the name of the signed-in player,
// Call or Refusal sends them, and Snapshot or Inventory reads the account back through the same
// client. The builders and readers share that client, so SetUp has to sign it in before they are
// used. A refusal test takes a snapshot before and after its calls and compares the two whole.
class ItemFunctionsTest : public ::testing::Test {
protected:
    // Registers the functions first, on the service the calls go to, and then signs the player in.
    // The client has to be set here because the helpers dereference it without a check.
    void SetUp() override {
        RegisterGameFunctions(backend.Service().Functions(), backend.ContentFolder());
        client = backend.SignedIn("item-functions");
    }

    // Sends one function under the current client, so a test that signs in again keeps using this
    // helper unchanged. Without an argument the nullopt is handed on, which is not the same as an
    // empty object.
    FunctionResult Call(const std::string& name, const std::optional<json>& argument = std::nullopt) {
        return CallFunction(backend, *client, name, argument);
    }
    // The function error code, empty on success.
    std::string Refusal(const std::string& name, const json& argument) {
        const FunctionResult result = Call(name, argument);
        return result.Failed() ? result.Error->Error : std::string();
    }

    // Numbers travel as text here, the rank included. The result is a valid level 1 part of the
    // player, and refusal tests spoil a copy of it field by field.
    json Part(const std::string& name, int rank = 0, const std::string& options = "") {
        json data{
            {"ItemLevel", "1"}, {"ItemName", name}, {"IsMark", "True"}, {"PartRank", std::to_string(rank)}};
        // The field is left out for a part without options rather than sent as an empty text.
        if (!options.empty()) data["ItemOptions"] = options;
        return json{
            {"PlayerId", client->PlayerId()}, {"ItemId", "RoboPart"}, {"Annotation", name}, {"Data", data}};
    }
    // The data names a stamp whatever the item id is. The item granted follows the id: the weapon
    // chip grant below comes back with its own ItemId. The count goes in as text under ItemValue.
    json Stack(const std::string& itemId, int64_t count) {
        return json{
            {"PlayerId", client->PlayerId()},
            {"ItemId", itemId},
            {"Annotation", "Stamp"},
            {"Data", {{"ItemName", "Stamp"}, {"IsMark", "True"}, {"ItemValue", std::to_string(count)}}}};
    }
    // The level is text like the other values; the starter kit test passes "2" to get a pilot that
    // must be refused.
    json Pilot(const std::string& name, const std::string& level = "1") {
        return json{{"PlayerId", client->PlayerId()},
                    {"ItemId", "Pilot"},
                    {"Annotation", "Pilot"},
                    {"Data",
                     {{"AbilityLevel", "[0,0,0,0,0,0,0,0]"},
                      {"PilotLevel", level},
                      {"PilotName", name},
                      {"PilotRank", "0"},
                      {"AbilityPoint", "1"}}}};
    }
    // Builds a complete PushItems argument that gives nothing, for tests to fill in. The defaults
    // are an empty list and an empty object, not null, so a test can push into ItemGrants at once.
    static json Push(json grants = json::array(), json stacks = json::object()) {
        json argument{
            {"CatalogVersion", "ver_0.1"}, {"ItemGrants", std::move(grants)}, {"ItemIDs", std::move(stacks)}};
        // Each counter is written as 0 because PushItems refuses an argument in which one is
        // missing, as the case that erases "Battery" shows.
        for (const auto& [field, code] : GrantCounterFields()) argument[field] = 0;
        argument["UserLevel"] = 0;
        return argument;
    }
    // The parts come first in the order given and the pilot last. Tests rely on these positions:
    // in a four-part kit index 0 is the weapon, 1 the arm and 4 the pilot.
    json Kit(const std::string& pilot, std::vector<std::string> parts) {
        json grants = json::array();
        for (const auto& part : parts) grants.push_back(Part(part));
        grants.push_back(Pilot(pilot));
        return json{{"CatalogVersion", "ver_0.1"}, {"ItemGrants", grants}};
    }
    json JuinKit() { return Kit("Juin", {"Cha_AL_PulseGun01", "Arm_Soul", "Body_Soul", "Leg_Soul"}); }

    // A stack of stamps owned by the player, made as the game's grants make them.
    std::string OwnedStamps(int64_t count) {
        // Goes through GrantItems because PushItems refuses a new stack of 0, and one test needs
        // exactly such a stack. The instance id returned is the key under which PushItems takes
        // the stack's new total.
        const FunctionResult granted =
            Call("GrantItems", json{{"CatalogVersion", "ver_0.1"},
                                    {"ItemGrants", json::array({Stack("Itm_UP_N_Stamp", count)})}});
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
        // returning a string can't do.
        EXPECT_FALSE(granted.Failed());
        return granted.Result["ItemGrantResults"][0]["ItemInstanceId"];
    }

    // Puts the combined info and the read-only data into one JSON value, so a single comparison
    // shows a change in either. Each call reads from the service again; nothing is cached between
    // calls. A read that brings no value counts as an empty one.
    json Snapshot() {
        CombinedInfoRequest request;
        request.PlayerId = client->PlayerId();
        auto combined = Await<CombinedInfo>(
            backend.Queue(), [&](auto ok, auto fail) { client->ReadCombined(request, ok, fail); });
        auto readOnly = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
            client->ReadReadOnlyData(client->PlayerId(), std::nullopt, ok, fail);
        });
        return json{{"Combined", combined.value.value_or(CombinedInfo{})},
                    {"ReadOnly", readOnly.value.value_or(StringMap{})}};
    }
    // Takes the inventory out of a new snapshot, so the list is as current as the call.
    std::vector<ItemInstance> Inventory() {
        return Snapshot()["Combined"]["Inventory"].get<std::vector<ItemInstance>>();
    }

    // Declared before the client so that it is destroyed after it; members go in reverse order and
    // the client talks to this backend.
    TestBackend backend{TransportKind::InProcess, false, UseShippedContent};
    std::unique_ptr<BackendClient> client;
};

// One call carries new items, a grown stack, two counters and experience, and each is then looked
// up where it should have landed.
TEST_F(ItemFunctionsTest, AFreeGrantMakesItsItemsGrowsStacksAndAddsCountersAndExperience) {
    // Starts at 10. The 22 sent for this stack is its new total, not an addition, so it must end
    // at 22 and not at 32.
    const std::string stamps = OwnedStamps(10);
    json argument = Push(json::array({Part("Arm_Soul", 4, R"([{"k":101,"v":12},{"k":205,"v":3}])"),
                                      Stack("Itm_UP_N_MemChip_WP", 3)}),
                         json{{stamps, 22}});
    argument["GoldNum"] = 150;
    argument["CoreNum"] = 40;
    argument["UserLevel"] = 40;
    // Balances are compared with those from before the call, so the test doesn't depend on what a
    // new account starts with.
    const json before = Snapshot()["Combined"]["Currencies"];
    const FunctionResult answer = Call("PushItems", argument);
    ASSERT_FALSE(answer.Failed()) << answer.Error->Message;

    // The answer lists the newly made items only, in the order asked for: the part, then the
    // chips. The grown stack isn't among them, hence 2 here but 3 in the inventory.
    const auto granted = answer.Result["ItemGrantResults"].get<std::vector<ItemInstance>>();
    ASSERT_EQ(granted.size(), 2u);
    EXPECT_EQ(granted[0].ItemClass, "RoboPart");
    EXPECT_EQ(granted[0].CustomData.at("PartRank"), "4");
    EXPECT_EQ(granted[1].ItemId, "Itm_UP_N_MemChip_WP");
    const json state = Snapshot();
    EXPECT_EQ(state["Combined"]["Inventory"].size(), 3u);
    // The stack is found by its instance id, which growing it must not change.
    for (const ItemInstance& item : state["Combined"]["Inventory"].get<std::vector<ItemInstance>>()) {
        if (item.ItemInstanceId == stamps) {
            EXPECT_EQ(item.CustomData.at("ItemValue"), "22");
        }
    }
    // GoldNum arrives in the currency GD and CoreNum in CO, each added to the old balance.
    EXPECT_EQ(state["Combined"]["Currencies"]["GD"], before["GD"].get<int64_t>() + 150);
    EXPECT_EQ(state["Combined"]["Currencies"]["CO"], before["CO"].get<int64_t>() + 40);
    // The UserLevel sent is experience and is stored as text; a new account given 40 holds "40".
    EXPECT_EQ(state["Combined"]["PlayerData"]["UserLevel"], "40");

    // An empty grant answers an empty list; a stack's total of 0 (it held none) removes it.
    const std::string empty = OwnedStamps(0);
    EXPECT_EQ(Call("PushItems", Push(json::array(), json{{empty, 0}})).Result["ItemGrantResults"],
              json::array());
    // The empty stack was a fourth item for a moment; its removal brings the count back to 3.
    EXPECT_EQ(Inventory().size(), 3u);
}

// Each case takes an argument that would be accepted, changes it and expects one error code. The
// account is compared once, after the last case, so a change made by any of them would show.
TEST_F(ItemFunctionsTest, WhatNoFreeSourceGivesIsRefusedAndChangesNothing) {
    const std::string stamps = OwnedStamps(10);
    // A second real account, so that the grant in its name fails on ownership and not on an
    // unknown player.
    const auto other = backend.SignedIn("someone-else");
    using Change = std::function<void(json&)>;
    // Appends one grant to those already in the argument. The grant is captured by value because
    // the change runs later, out of the case table.
    const auto grant = [](json one) { return Change([one](json& a) { a["ItemGrants"].push_back(one); }); };
    // Replaces a whole field. It captures by value for the same reason as above.
    const auto set = [](const char* field, json value) { return Change([=](json& a) { a[field] = value; }); };
    json manyParts = json::array();
    // 45 parts are one too many: further down the same list with one taken out is granted.
    for (int i = 0; i < 45; ++i) manyParts.push_back(Part("Arm_Soul"));
    json partData = Part("Arm_Soul");
    // A key the part data doesn't know; the rest of the part is valid, so the refusal is about
    // this key.
    partData["Data"]["Colour"] = "red";
    const struct {
        const char* what;
        Change change;
        const char* code;
    } cases[] = {
        {"another catalogue", set("CatalogVersion", "ver_0.2"), "InvalidRequest"},
        {"a pilot", grant(Pilot("Juin")), "InvalidRequest"},
        {"a currency item", grant(Stack("Itm_ACC_N_Core", 5)), "InvalidRequest"},
        {"a memory pack", grant(Stack("Itm_UP_N_MemChip_Pack", 1)), "InvalidRequest"},
        {"an item of no kind", grant(Stack("Itm_SHOP_N_SetPlus", 1)), "InvalidRequest"},
        {"a package", grant(Stack("Package_Part_Test", 1)), "InvalidRequest"},
        {"a part no drop has", grant(Part("Arm_Nothing")), "UnknownItem"},
        {"a part rank past Legend", grant(Part("Arm_Soul", 5)), "InvalidAmount"},
        {"a part above level 1", Change([&](json& a) {
             // Part writes level 1 itself, so the level is changed after building.
             json p = Part("Arm_Soul");
             p["Data"]["ItemLevel"] = "2";
             a["ItemGrants"].push_back(p);
         }),
         "InvalidAmount"},
        {"six options",
         grant(Part(
             "Arm_Soul", 4,
             R"([{"k":101,"v":1},{"k":102,"v":1},{"k":103,"v":1},{"k":104,"v":1},{"k":105,"v":1},{"k":106,"v":1}])")),
         "InvalidRequest"},
        {"an option keyed 100", grant(Part("Arm_Soul", 2, R"([{"k":100,"v":1}])")), "InvalidRequest"},
        {"options that are no list", grant(Part("Arm_Soul", 2, R"({"k":101})")), "InvalidRequest"},
        {"data the game never reads", grant(partData), "InvalidRequest"},
        {"a count of 0", grant(Stack("Itm_UP_N_Stamp", 0)), "InvalidAmount"},
        {"another player's grant", Change([&](json& a) {
             // Stack fills in the client's own id; here it is replaced by the other player's.
             json s = Stack("Itm_UP_N_Stamp", 1);
             s["PlayerId"] = other->PlayerId();
             a["ItemGrants"].push_back(s);
         }),
         "NotAuthorized"},
        {"a stack not owned", set("ItemIDs", json{{"0123456789abcdef", 5}}), "ItemNotFound"},
        {"a stack lowered", set("ItemIDs", json{{stamps, 9}}), "InvalidAmount"},
        {"a negative counter", set("CoreNum", -1), "InvalidAmount"},
        {"papers", set("PaperNum", 1), "InvalidAmount"},
        {"45 parts", set("ItemGrants", manyParts), "InvalidAmount"},
        {"56 new stamps", grant(Stack("Itm_UP_N_Stamp", 56)), "InvalidAmount"},
        {"a stack grown past the kind's limit with a grant", Change([&](json& a) {
             // Growth and new stacks count together: 60 - 10 = 50 stamps of growth plus 6 new ones
             // make 56, one over the 55 that pass below.
             a["ItemIDs"] = json{{stamps, 10 + 50}};
             a["ItemGrants"].push_back(Stack("Itm_UP_N_Stamp", 6));
         }),
         "InvalidAmount"},
        {"gold over a run's", set("GoldNum", 71851), "InvalidAmount"},
        {"experience over a run's", set("UserLevel", 6561), "InvalidAmount"},
        {"a counter missing", Change([](json& a) { a.erase("Battery"); }), "InvalidRequest"},
    };
    // Taken after the stamps were granted, so the stack of 10 belongs to the state that must
    // survive.
    const json before = Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each refusal rides with items that alone would be granted: all or nothing.
        json argument = Push(json::array({Part("Body_Soul")}), json{{stamps, 12}});
        // The argument is built anew in each round, so no change leaks into the next case.
        c.change(argument);
        EXPECT_EQ(Refusal("PushItems", argument), c.code);
    }
    // Still without Body_Soul and with 10 stamps, although each refused call asked for the part
    // and most asked for a total of 12.
    EXPECT_EQ(Snapshot(), before);
    // The limits themselves are granted.
    json most = Push(manyParts, json{{stamps, 10 + 50}});
    // Leaves 44 of the 45 parts, the most one call may bring.
    most["ItemGrants"].erase(0);
    // 50 stamps of growth and these 5 make exactly 55. The 45 chips in the next line are another
    // kind and don't count towards the stamps.
    most["ItemGrants"].push_back(Stack("Itm_UP_N_Stamp", 5));
    most["ItemGrants"].push_back(Stack("Itm_UP_N_MemChip_BD", 45));
    // One less than the refused 71851, as 6560 experience is one less than the refused 6561.
    most["GoldNum"] = 71850;
    most["UserLevel"] = 6560;
    EXPECT_EQ(Refusal("PushItems", most), "");
}

// The index must point into the PartSetList the player wrote, and a refused index leaves the
// stored one alone.
TEST_F(ItemFunctionsTest, TheCurrentPartSetIsOneOfThePlayersSets) {
    // Two sets are stored, so 0 and 1 are valid and 2 is the first index past the end.
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    client->WritePlayerData(
                        {{"PartSetList", R"([{"pilotName":"Juin"},{"pilotName":"Juin"}])"}}, ok, fail);
                }).value);
    const struct {
        const char* index;
        const char* code;
        const char* stored;
    } cases[] = {{"1", "", "1"},
                 {"0", "", "0"},
                 {"2", "InvalidRequest", "0"},
                 {"-1", "InvalidRequest", "0"},
                 {"x", "InvalidRequest", "0"},
                 {"", "InvalidRequest", "0"}};
    // The cases build on each other and their order matters: the second stores "0", and the
    // refused ones after it must still find that "0".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Refusal("ChangePartSet", json{{"CurrentpartsetIDX", c.index}}), c.code);
        EXPECT_EQ(Snapshot()["ReadOnly"]["CurrentpartsetIDX"], c.stored);
    }
    EXPECT_EQ(Refusal("ChangePartSet", json{{"CurrentpartsetIDX", 1}}), "InvalidRequest");  // a decimal text
}

// Follows one account from the first kit through a changed choice to a finished setup, with the
// refusals tried in between.
TEST_F(ItemFunctionsTest, AStarterKitIsGrantedOnceTheAccountIsSetUpNeverAgain) {
    EXPECT_EQ(Refusal("GrantBasicItems", JuinKit()), "");
    // Four parts and the pilot.
    EXPECT_EQ(Inventory().size(), 5u);
    // Chosen again before the account was set up: the new kit replaces the first.
    const json katie =
        Kit("Katie", {"Cha_AL_AssaultRifle01", "Arm_MacArthur", "Body_MacArthur", "Leg_MacArthur"});
    const FunctionResult again = Call("GrantBasicItems", katie);
    ASSERT_FALSE(again.Failed()) << again.Error->Message;
    // Again five and not ten: the first kit was taken back when the second was given.
    const auto owned = Inventory();
    ASSERT_EQ(owned.size(), 5u);
    // The count alone wouldn't show which kit is owned, so each item's name must belong to the
    // second one. Pilots keep their name under another key than parts do.
    for (const ItemInstance& item : owned) {
        const auto name =
            item.ItemClass == "Pilot" ? item.CustomData.at("PilotName") : item.CustomData.at("ItemName");
        EXPECT_TRUE(name == "Katie" || name.find("MacArthur") != std::string::npos ||
                    name == "Cha_AL_AssaultRifle01")
            << name;
    }

    // The account isn't set up yet, so a valid kit would still replace the one owned. The refusals
    // below therefore come from the kits themselves.
    const json before = Snapshot();
    json legend = JuinKit();
    // Index 0 is the weapon, as Kit orders the grants; below, 1 is the arm and 4 the pilot.
    legend["ItemGrants"][0]["Data"]["PartRank"] = "4";
    json options = JuinKit();
    options["ItemGrants"][1]["Data"]["ItemOptions"] = R"([{"k":101,"v":3}])";
    json higher = JuinKit();
    higher["ItemGrants"][4] = Pilot("Juin", "2");
    json twoPilots = JuinKit();
    // A sixth grant behind a kit that is complete without it.
    twoPilots["ItemGrants"].push_back(Pilot("Katie"));
    const struct {
        const char* what;
        json argument;
        const char* code;
    } refused[] = {
        {"a Legend part", legend, "InvalidAmount"},
        {"a part with options", options, "InvalidRequest"},
        {"a pilot above level 1", higher, "InvalidAmount"},
        {"a third pilot", Kit("Rabbit", {"Cha_AL_PulseGun01", "Arm_Soul", "Body_Soul", "Leg_Soul"}),
         "UnknownItem"},
        {"one kit's parts with the other's pilot",
         Kit("Katie", {"Cha_AL_PulseGun01", "Arm_Soul", "Body_Soul", "Leg_Soul"}), "UnknownItem"},
        {"two pilots", twoPilots, "InvalidRequest"},
        {"three parts", Kit("Juin", {"Cha_AL_PulseGun01", "Arm_Soul", "Body_Soul"}), "UnknownItem"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Refusal("GrantBasicItems", c.argument), c.code);
    }
    // The second kit is still owned: a refused choice must not take the old kit away first.
    EXPECT_EQ(Snapshot(), before);

    // Once the account is set up ("InitNewUser" wrote its read-only data) the kit is never given again.
    ASSERT_FALSE(Call("SetReadOnlyData", json{{"Data", {{"CurrentpartsetIDX", "0"}}}}).Failed());
    // The same kit that was accepted at the start of the test; only the account has changed since.
    EXPECT_EQ(Refusal("GrantBasicItems", JuinKit()), "InvalidRequest");
    EXPECT_EQ(Inventory().size(), 5u);
}

// Tells a lost answer from a lost call: the items exist after the first try, so a retry under the
// same id must return them and not make more.
TEST_F(ItemFunctionsTest, ARetriedRequestIdGetsTheFirstAnswerWithoutGrantingTwice) {
    const json argument = Push(json::array({Part("Arm_Soul")}));
    // Calls the client directly because Call takes no request id. A null JSON value for the second
    // parameter means the shared argument.
    const auto send = [&](const std::string& id, const json& what = json()) {
        return Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
            client->CallServerFunction("PushItems", what.is_null() ? argument : what, false, ok, fail, id);
        });
    };
    // The fault hits the next PushItems call alone; the retry below gets its answer.
    client->FailNext("PushItems", InjectedFault::AnswerLost);
    const auto lost = send("run-1");
    // The error is one of transport, not of the function: the caller can't know from it whether
    // the grant took place.
    ASSERT_TRUE(lost.error && lost.error->IsTransportFailure());
    EXPECT_EQ(Inventory().size(), 1u);  // the service did grant it

    const auto retried = send("run-1");
    ASSERT_TRUE(retried.value && !retried.value->Failed());
    EXPECT_TRUE(retried.value->Repeated) << "the stored answer says so";
    // The instance id shows that this is the first answer and not a new grant that looks the same.
    const auto first = retried.value->Result["ItemGrantResults"][0]["ItemInstanceId"];
    EXPECT_EQ(Inventory().size(), 1u);
    EXPECT_EQ(Inventory()[0].ItemInstanceId, first);
    // Days later the same answer; another id is another grant; the id names one function only.
    backend.Clock().Advance(std::chrono::hours(24 * 29));
    // The same name leads back to the same account, whose one item is counted below.
    client = backend.SignedIn("item-functions");
    EXPECT_EQ(send("run-1").value->Result["ItemGrantResults"][0]["ItemInstanceId"], first);
    EXPECT_EQ(Inventory().size(), 1u);
    // A new id runs the function again, so the inventory grows although the argument is the same.
    EXPECT_FALSE(send("run-2").value->Repeated);
    EXPECT_EQ(Inventory().size(), 2u);
    // "run-1" already belongs to PushItems, and using it for another function is refused rather
    // than answered with the stored grant.
    const auto misused = Await<FunctionResult>(backend.Queue(), [&](auto ok, auto fail) {
        client->CallServerFunction("ChangePartSet", json{{"CurrentpartsetIDX", "0"}}, false, ok, fail,
                                   "run-1");
    });
    EXPECT_EQ(misused.ErrorCode(), "InvalidRequest");
    // After 30 days the answer is forgotten and the id runs again.
    backend.Clock().Advance(std::chrono::hours(24 * 2));
    client = backend.SignedIn("item-functions");
    send("run-1");
    // 29 and 2 days make 31, past the 30 for which the answer is kept, so "run-1" grants a third
    // part.
    EXPECT_EQ(Inventory().size(), 3u);
}

// Loads the rules directly, without calling a function: a kit that doesn't fit the tables must
// stop the load with a message that helps to find it.
TEST(ItemRules, TheKitsMustNamePilotsAndPartsOfTheTables) {
    TestBackend backend{TransportKind::InProcess, false, UseShippedContent};
    const ItemTable table = LoadItemTable(DefaultTablesFolder(backend.ContentFolder()));
    // The shipped rules have to be read before the loop, which writes over grants.json in this
    // content folder.
    EXPECT_EQ(LoadGrantRules(backend.ContentFolder(), table).BasicKits.size(), 2u);
    const struct {
        const char* what;
        const char* kits;
        const char* fault;
    } cases[] = {
        {"an unknown pilot",
         R"([{"Pilot": "Nobody", "Parts": ["Itm_Wp_N_PGun", "Itm_HD_N_Soul", "Itm_BD_N_Soul", "Itm_LEG_A_Soul"]}])",
         "no pilot \"Nobody\""},
        {"a use item as a part",
         R"([{"Pilot": "Juin", "Parts": ["Itm_UP_N_Stamp", "Itm_HD_N_Soul", "Itm_BD_N_Soul", "Itm_LEG_A_Soul"]}])",
         "is no part"},
        {"three parts",
         R"([{"Pilot": "Juin", "Parts": ["Itm_HD_N_Soul", "Itm_BD_N_Soul", "Itm_LEG_A_Soul"]}])",
         "four item"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rest of the rules stays the same in each round; the kit is what changes.
        json rules =
            json::parse(R"({"PushItems": {"Parts": 1, "UseItems": {}, "Counters": {"CoreNum": 1, "GoldNum": 1,
            "Battery": 1, "PartKey_N": 1, "PartKey_R": 1, "PilotKey_N": 1, "PilotKey_R": 1, "RankingTicket": 1,
            "RankingCoin": 1}, "UserLevel": 1}})");
        rules["BasicKits"] = json::parse(c.kits);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read again.
        std::ofstream(backend.ContentFolder() + "/rules/grants.json") << rules.dump();
        try {
            LoadGrantRules(backend.ContentFolder(), table);
            // Reached only when the load didn't throw.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
            // The message must name the file as well as the fault.
            EXPECT_NE(std::string(e.what()).find("grants.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace backend::testing
