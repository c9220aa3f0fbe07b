// The account's inventory on the in-process backend with the shipped tables,
// grant rules and catalogue: lookups, part sets, the grant payload, grants with
// their answers, retries and ordering, and the starter kit.
#include <gtest/gtest.h>

#include <algorithm>

#include "account_fixture.h"
#include "engine/core/engine.h"

namespace korvane_test {
namespace {

using namespace Infos;
using backend::InjectedFault;
using nlohmann::json;
using Items = std::vector<std::shared_ptr<Item>>;

// Drives the account singleton against an in-process backend and compares both sides after each
// step: what the account holds in memory (Record(), hasItemList, currentPilot) and what the
// backend stored (PlayerData, BackendItems, Balances). Calls to the account return before their
// answers, so a test calls Settle() before it looks at results, and RunRealSeconds() where a retry
// waits on a timer. Faults queued with FailNext hit the next call of the named function, so they
// have to be armed before the action under test. The success and failure counters are never reset
// inside a test; expected values in the case tables therefore add up from row to row.
class ItemsTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        LoadShipped(Player().RoboPartInfos, "RoboPartInfos");
        LoadShipped(Player().OptionInfos, "A_Parts_06_Option");
        LoadShipped(Player().UseitemInfos, "UseitemInfos");
        LoadShipped(Player().DropItemInfo, "D_DropItemInfo");
        LoadShipped(Player().PilotInfos, "PilotInfos");
        Player().accountID = client->PlayerId();
        // Two empty sets, because the tests write to sets 0 and 1 by index without adding any
        // first.
        Record().PartSetList = {PartSet{}, PartSet{}};
        // Items the tests own from the start, granted without the rules of the game's grants.
        service->Functions().Register("GrantForTest", [](backend::ServerFunctionContext& context) {
            // The payload has the shape GetItemGrant produces, and the reply uses the key
            // "ItemGrantResults", from which OwnedStack takes the new instance id.
            const auto grants = context.Argument().at("Grants").get<std::vector<backend::ItemGrant>>();
            return json{{"ItemGrantResults", context.GrantItems("ver_0.1", grants)}};
        });
    }
    template <class T>
    static void LoadShipped(engine::Ref<T>& table, const char* name) {
        const auto file = SourceTree() / "content" / "bundles" / "local" / "Datas" / "Local" /
                          (std::string(name) + ".json");
        // A shipped file wraps its table as a record name plus "fields"; only the object under
        // "fields" goes to SetTable.
        SetTable(table, json::parse(ReadFile(file))["fields"].dump(), name);
    }

    // Builds a part from its shipped row without giving it to the account. Grant tests pass an
    // empty id, since the instance id is then the backend's to assign.
    static std::shared_ptr<RoboPart> Part(const std::string& name, RoboPartRarity rarity,
                                          const std::string& id) {
        return ItemManager::RoboPart_Response(false, Player().RoboPartInfos->FindRoboPartData(name),
                                              static_cast<int>(rarity), {}, 1, id);
    }
    static std::shared_ptr<Item> Use(ItemID id, int64_t count) {
        return Player().CreateDropItem(id, static_cast<int>(count));
    }
    // Puts the item into the account's memory only; the backend knows nothing of it. That is
    // enough for lookups and part sets, while a test that compares stack counts on both sides
    // needs OwnedStack. The same pointer comes back, so tests can compare by identity.
    static std::shared_ptr<Item> Own(std::shared_ptr<Item> item, const std::string& id) {
        item->instanceID = id;
        Player().hasItemList.push_back(item);
        return item;
    }
    // A stack the backend and the account both hold.
    std::shared_ptr<Item> OwnedStack(ItemID id, int64_t count) {
        const auto item = Use(id, count);
        std::optional<backend::FunctionResult> granted;
        // The item's own grant payload is sent, so the backend's stack starts with the same count
        // as the local one. The instance id from the reply is then put on the local item; without
        // a shared id a later stack total could not be matched to the backend's stack.
        client->CallServerFunction("GrantForTest",
                                   json{{"Grants", json::array({*item->GetItemGrant(client->PlayerId())})}},
                                   false, [&](const backend::FunctionResult& r) { granted = r; }, {});
        EXPECT_TRUE(Pump([&] { return granted.has_value(); }));
        return Own(item, granted->Result["ItemGrantResults"][0]["ItemInstanceId"]);
    }
    std::shared_ptr<Pilot> OwnPilot(const std::string& name) {
        auto pilot = Pilot::Create(Player().PilotInfos->FindPilotInfo(name), 1, 1, PilotRank::C_Rank,
                                   std::nullopt, "pilot-" + name);
        Player().hasPilotList.push_back(pilot);
        return pilot;
    }
    // For lists of parts only: the result of Get<RoboPart>() is used without a check, so a use
    // item in the list would break it.
    std::vector<std::string> Names(const Items& items) {
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item->itemName + " " + NameOf(item->Get<RoboPart>()->GetRoboPartRarity()));
        return names;
    }
    std::vector<backend::ItemInstance> BackendItems() { return Combined().Inventory; }
    // Returns -1 for an instance the backend does not hold, which keeps a removed stack apart from
    // a stack of 0. The backend keeps the count as text in the custom data, hence the conversion.
    int64_t BackendCount(const std::string& instanceId) {
        for (const auto& item : BackendItems())
            if (item.ItemInstanceId == instanceId) return std::stoll(item.CustomData.at("ItemValue"));
        return -1;
    }
    // The list is stored as one JSON text. Parsing it back into PartSet lets a test compare it
    // whole with Record().PartSetList, including the difference between an empty slot and one that
    // holds "".
    std::vector<PartSet> SavedPartSets() {
        std::vector<PartSet> sets;
        for (const json& set : json::parse(PlayerData("PartSetList"))) sets.push_back(set.get<PartSet>());
        return sets;
    }
    // Frames of a quarter second of real time each, with the backend's answers
    // taken between them.
    void RunRealSeconds(float seconds) {
        // The <= adds one frame beyond the time asked for, so a timer due exactly at the end still
        // fires: 1 s runs 5 frames (1.25 s), 8 s runs 33 frames (8.25 s), and 0 s still runs one.
        for (int quarter = 0; quarter <= static_cast<int>(seconds * 4); ++quarter) {
            engine::Engine::Get().RunFrames(1, 0.25f);
            Settle();
        }
    }
};

// The items go in unsorted, so the expected list shows the sort: by name first, then the higher
// rarity first. By rarity alone, the Rare Arm_Soul would stand before the Normal Arm_MacArthur
// parts.
TEST_F(ItemsTest, LookupsReadTheOwnedListsInTheirOrder) {
    Own(Part("Arm_Soul", RoboPartRarity::Rare, "b-rare"), "b-rare");
    Own(Part("Arm_MacArthur", RoboPartRarity::Normal, "a-normal"), "a-normal");
    Own(Part("Arm_MacArthur", RoboPartRarity::Legend, "a-legend"), "a-legend");
    Own(Part("Arm_MacArthur", RoboPartRarity::Normal, "a-normal-2"), "a-normal-2");
    // Without a stack the stamp count is 0, so callers need no check for a missing item.
    EXPECT_EQ(Player().GetHasStamp(), 0);
    const auto stamps = Own(Use(ItemID::Itm_UP_N_Stamp, 7), "stamps");

    const Items parts = Player().GetHasItems(ItemType::RoboPart);
    EXPECT_EQ(Names(parts), (std::vector<std::string>{"Arm_MacArthur Legend", "Arm_MacArthur Normal",
                                                      "Arm_MacArthur Normal", "Arm_Soul Rare"}));
    EXPECT_EQ(parts[1]->instanceID,
              "a-normal");  // equal ones keep their list order
    EXPECT_EQ(parts[2]->instanceID, "a-normal-2");
    EXPECT_EQ(Player().GetHasItems(ItemType::Use), Items{stamps});
    EXPECT_EQ(Player().GetHasStamp(), 7);
    EXPECT_EQ(Player().FindContainUseItem(ItemID::Itm_UP_N_Stamp), stamps);
    EXPECT_EQ(Player().FindContainUseItem(ItemID::Itm_UP_N_MemChip_WP), nullptr);
    EXPECT_EQ(Player().FindItemFromID("a-legend")->instanceID, "a-legend");
    EXPECT_EQ(Player().FindItemFromID(""), nullptr);
    EXPECT_EQ(Player().FindItemFromName("Arm_Soul")->instanceID, "b-rare");

    OwnPilot("Juin");
    EXPECT_TRUE(Player().IsHasPilots("Juin"));
    EXPECT_FALSE(Player().IsHasPilots("Katie"));
    // Whether a pilot is dispatched is read from the time reward records, not from the list of
    // owned pilots.
    Record().TimeRewardInfos.push_back(TimeRewardInfo::Create("Juin", "PlainArea"));
    EXPECT_TRUE(Player().IsDispatchingPilot("Juin"));
    EXPECT_FALSE(Player().IsDispatchingPilot("Katie"));
    Player().AddPackage(backend::ItemInstance{"pack-1", "Package_Start", "Package", "", {}});
    EXPECT_TRUE(Player().HasPackageCheck("Package_Start"));
    EXPECT_FALSE(Player().HasPackageCheck("Package_Other"));

    // A slot emptied by the player holds "", so a plain comparison would find the empty id in set
    // 0. The lookup has to answer false for it, and it has to find "b-rare" although only the
    // second set uses it.
    Record().PartSetList[0].PartSetArr[0] = "";
    Record().PartSetList[1].PartSetArr[2] = "b-rare";
    EXPECT_FALSE(Player().IsHasPartSet(""));
    EXPECT_TRUE(Player().IsHasPartSet("b-rare"));
    EXPECT_FALSE(Player().IsHasPartSet("a-legend"));
    EXPECT_EQ(Player().GetPartSetCount(), 2);
}

TEST_F(ItemsTest, SetPartSetChangesTheSlotAndSavesTheList) {
    const auto weapon = Own(Part("Cha_AL_PulseGun01", RoboPartRarity::Normal, "gun"), "gun");
    Own(Use(ItemID::Itm_UP_N_Stamp, 3), "stamps");
    Player().SetPartSet(0, "gun", 0, true);
    ASSERT_EQ(Player().GetCurrentPartSet()[0], weapon);
    // The rows run in order on one account and each starts from the state the row before left. The
    // return value is true only where a part went into the slot: "" and the use item both give
    // false, and the slot reads "" after either.
    const struct {
        const char* what;
        int set;
        const char* id;
        bool put;
        std::optional<std::string> stored;
        bool currentHoldsGun;
    } cases[] = {
        {"a part into a set not current", 1, "gun", true, "gun", true},
        {"\"\" on the current set", 0, "", false, "", false},
        {"a use item", 0, "stamps", false, "", false},
        {"the part back", 0, "gun", true, "gun", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Player().SetPartSet(c.set, c.id, 0, false), c.put);
        EXPECT_EQ(Record().PartSetList[static_cast<size_t>(c.set)].PartSetArr[0], c.stored);
        // The first row writes to set 1, so the current set still shows the gun that went into set
        // 0 above. From the second row on, the slot of set 0 itself decides.
        EXPECT_EQ(Player().GetCurrentPartSet()[0] == weapon, c.currentHoldsGun);
        Settle();
        EXPECT_EQ(SavedPartSets(), Record().PartSetList);
    }
}

TEST_F(ItemsTest, AFailedSaveOfThePartSetsIsSentAgainWithTheListAsItIsThen) {
    Own(Part("Cha_AL_PulseGun01", RoboPartRarity::Normal, "gun"), "gun");
    Own(Part("Arm_Soul", RoboPartRarity::Normal, "arm"), "arm");
    std::vector<std::string> messages;
    Player().ShowItemMessage = [&](const std::string& text) { messages.push_back(text); };
    client->FailNext("WritePlayerData", InjectedFault::TransportFailure);
    Player().SetPartSet(0, "gun", 0, false);
    // No Settle() stands between the two calls, so the first save's failure is handled only after
    // slot 1 has changed. A retry that carried the list as it was at the first call could leave
    // the backend without the arm.
    Player().SetPartSet(0, "arm", 1, true);  // changed before the retry goes
    Settle();
    EXPECT_EQ(SavedPartSets(), Record().PartSetList);
    EXPECT_TRUE(messages.empty());

    // One fault was absorbed by the retry without a message. Two faults use up the save and its
    // retry, and only then is the player told, once.
    client->FailNext("WritePlayerData", InjectedFault::TransportFailure);
    client->FailNext("WritePlayerData", InjectedFault::TransportFailure);
    Player().SetPartSet(1, "gun", 0, false);
    Settle();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(Record().PartSetList[1].PartSetArr[0],
              "gun");  // memory keeps it for the next save
}

// Set 1 gets a mix of filled and unset slots so that the copy has something to lose. The second
// half sets pilots on the current set, which is set 0 here.
TEST_F(ItemsTest, AddPartSetCopiesTheLastSetAndSetUpPilotKeepsAnOwnedPilot) {
    OwnPilot("Juin");
    Record().PartSetList[1] = PartSet{"Juin", {"p1", "p2", "p3", "p4", std::nullopt, std::nullopt}};
    Player().AddPartSet();
    ASSERT_EQ(Player().GetPartSetCount(), 3);
    EXPECT_EQ(Record().PartSetList[2], Record().PartSetList[1]);
    // Changing the new set must not reach the one it was copied from, so each set needs its own
    // slots.
    Record().PartSetList[2].PartSetArr[0] = "p9";
    EXPECT_EQ(Record().PartSetList[1].PartSetArr[0], "p1");
    Settle();
    EXPECT_EQ(SavedPartSets().size(), 3u);

    Player().SetUpPilot("Juin", CountSuccess(), false);
    Settle();
    EXPECT_EQ(Player().currentPilot->PilotName(), "Juin");
    EXPECT_EQ(SavedPartSets()[0].pilotName, "Juin");
    EXPECT_EQ(successes, 1);
    // Clearing the log ties the error line checked below to the call for Katie.
    log.Clear();
    Player().SetUpPilot("Katie", CountSuccess(), false);
    Settle();
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "owns no pilot \"Katie\""));
    EXPECT_EQ(Player().currentPilot->PilotName(), "Juin");
    EXPECT_EQ(Record().PartSetList[0].pilotName, "Juin");
    // For a pilot the account does not own, the success action does not run, and neither the
    // current pilot nor the set's pilot name changes.
    EXPECT_EQ(successes, 1);
}

TEST_F(ItemsTest, ChangePartSetSwitchesOnlyWhenTheBackendTakesIt) {
    const auto gun = Own(Part("Cha_AL_PulseGun01", RoboPartRarity::Normal, "gun"), "gun");
    OwnPilot("Juin");
    Record().PartSetList[1] =
        PartSet{"Juin", {"gun", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    Player().AddPartSet();  // three sets, saved where the backend checks the index
    Settle();
    // The error column counts up over the rows: 0, 1, 2, 2. An index equal to the count is turned
    // away without either action being run, so a caller cannot wait for a callback in that case.
    const struct {
        const char* what;
        int idx;
        std::function<void()> fault;
        int current;
        int refreshed;
        int errors;
    } cases[] = {
        {"an index equal to the count", 3, [] {}, 0, 0, 0},
        {"a function error", 1, [&] { client->FailNext("ChangePartSet", InjectedFault::FunctionError); }, 0,
         0, 1},
        {"a failed call", 1, [&] { client->FailNext("ChangePartSet", InjectedFault::TransportFailure); }, 0,
         0, 2},
        {"the second set", 1, [] {}, 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Armed right before its own call, so no earlier call of that function can use the fault
        // up.
        c.fault();
        Player().ChangePartSet(c.idx, CountSuccess(), CountFailure());
        Settle();
        EXPECT_EQ(Record().CurrentpartsetIDX, c.current);
        EXPECT_EQ(successes, c.refreshed);
        EXPECT_EQ(failures, c.errors);
    }
    // The switch also loads what the new set names: the gun in slot 0 and the pilot Juin, neither
    // of which was set directly in this test.
    EXPECT_EQ(Player().GetCurrentPartSet()[0], gun);
    EXPECT_EQ(Player().currentPilot->PilotName(), "Juin");
    EXPECT_EQ(ReadOnlyData()["CurrentpartsetIDX"], "1");
}

// SerializeItems sorts a list of items into three ways of sending them: new grants, new totals for
// stacks already owned, and plain sums for currencies. Each row shows one of these, or how a pack
// is opened.
TEST_F(ItemsTest, SerializeItemsBuildsTheGrantPayload) {
    const auto owned = Own(Use(ItemID::Itm_UP_N_Stamp, 10), "stamps");
    const struct {
        const char* what;
        Items items;
        bool ownsStamps;
        // SerializeItems extends the caller's list when it opens a pack: the pack stays as the
        // first entry and five chip entries follow, so 1 becomes 6. Only the five chips are
        // granted, each with the pack's count of 3.
        size_t entriesAfter;
        std::vector<std::string> grants;  // "<item id> <count or part name>"
        // Maps an owned stack's instance id to its new total, not to the amount added: 10 + 5 + 7
        // gives 22, and no grant is sent for it. Without an owned stack the two amounts join into
        // a single grant of 12.
        std::map<std::string, int> stacks;
        int64_t gold;
    } cases[] = {
        {"a memory pack of 3",
         {Use(ItemID::Itm_UP_N_MemChip_Pack, 3)},
         true,
         6,
         {"Itm_UP_N_MemChip_WP 3", "Itm_UP_N_MemChip_RH 3", "Itm_UP_N_MemChip_BD 3", "Itm_UP_N_MemChip_LEG 3",
          "Itm_UP_N_MemChip_PET 3"},
         {},
         0},
        {"stamps 5 and 7 onto a stack of 10",
         {Use(ItemID::Itm_UP_N_Stamp, 5), Use(ItemID::Itm_UP_N_Stamp, 7)},
         true,
         2,
         {},
         {{"stamps", 22}},
         0},
        {"stamps 5 and 7 without a stack",
         {Use(ItemID::Itm_UP_N_Stamp, 5), Use(ItemID::Itm_UP_N_Stamp, 7)},
         false,
         2,
         {"Itm_UP_N_Stamp 12"},
         {},
         0},
        {"gold 100 and 50",
         {Use(ItemID::Value_ACC_N_Gold, 100), Use(ItemID::Value_ACC_N_Gold, 50)},
         true,
         2,
         {},
         {},
         150},
        {"a part", {Part("Arm_Soul", RoboPartRarity::Rare, "")}, true, 1, {"RoboPart Arm_Soul"}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player().hasItemList = c.ownsStamps ? Items{owned} : Items{};
        // A copy, because the call may add entries to the list while the case table is const.
        Items items = c.items;
        std::vector<backend::ItemGrant> grants;
        std::map<std::string, int> stacks;
        // All start at -1, so a counter that SerializeItems fails to write shows up: it would pull
        // the sum checked at the end below 0.
        int64_t core = -1, gold = -1, paper = -1, experience = -1, battery = -1, keyN = -1, keyR = -1,
                pilotN = -1, pilotR = -1, ticket = -1, coin = -1;
        Player().SerializeItems(items, grants, stacks, core, gold, paper, experience, battery, keyN, keyR,
                                pilotN, pilotR, ticket, coin);
        EXPECT_EQ(items.size(), c.entriesAfter);
        std::vector<std::string> sent;
        // Parts share the item id "RoboPart" and carry their name in the data; use items go under
        // their own id with the count as text.
        for (const auto& grant : grants)
            sent.push_back(
                grant.ItemId + " " +
                (grant.ItemId == "RoboPart" ? grant.Data.at("ItemName") : grant.Data.at("ItemValue")));
        EXPECT_EQ(sent, c.grants);
        EXPECT_EQ(stacks, c.stacks);
        EXPECT_EQ(gold, c.gold);
        EXPECT_EQ(paper, 0);
        EXPECT_EQ(core + experience + battery + keyN + keyR + pilotN + pilotR + ticket + coin, 0);
    }
}

TEST_F(ItemsTest, UpdateItemsAppliesTheReplyByClassAndTheStackTotals) {
    // The account owns only the chips at first, so one call covers each path: the part and the
    // stamps come back as new items, the chips grow from 4 to 6 as a stack total, and the gold
    // goes in as currency.
    const auto chips = OwnedStack(ItemID::Itm_UP_N_MemChip_WP, 4);
    Items items{Part("Arm_Soul", RoboPartRarity::Rare, ""), Use(ItemID::Itm_UP_N_Stamp, 6),
                Use(ItemID::Itm_UP_N_MemChip_WP, 2), Use(ItemID::Value_ACC_N_Gold, 150)};
    Player().UpdateItems(items, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    // The chips stay first, and the new items follow in the order they were sent: the part at
    // index 1, the stamps at index 2.
    ASSERT_EQ(Player().hasItemList.size(), 3u);
    EXPECT_NE(Player().hasItemList[1]->Get<RoboPart>(), nullptr);
    EXPECT_EQ(Player().hasItemList[2]->itemValue, 6);
    EXPECT_TRUE(Player().hasItemList[2]->isMark);
    EXPECT_EQ(chips->itemValue, 6);
    EXPECT_EQ(BackendCount(chips->instanceID), 6);
    EXPECT_EQ(Record().Gold, 150);  // read back from the backend
    EXPECT_TRUE(LoggedText("Push Item Success"));

    // A stack that ends at 0 leaves the inventory.
    const auto empty = OwnedStack(ItemID::Itm_UP_N_Stamp, 0);
    Items nothing{Use(ItemID::Itm_UP_N_Stamp, 0)};
    Player().hasItemList.erase(Player().hasItemList.begin() + 2);  // the stack of 6 is not the first one
    Player().UpdateItems(nothing, {});
    Settle();
    EXPECT_EQ(Player().FindItemFromID(empty->instanceID), nullptr);
    EXPECT_EQ(BackendCount(empty->instanceID), -1);
}

TEST_F(ItemsTest, AReplyForOwnedStacksOnlyIsNotReadForGrants) {
    const auto stamps = OwnedStack(ItemID::Itm_UP_N_Stamp, 10);
    service->Functions().Register("PushItems", [](backend::ServerFunctionContext&) {
        return json{{"ItemGrantResults", json::array({backend::ItemInstance{
                                             "x", "Itm_UP_N_Stamp", "UseItem", "", {{"ItemValue", "9"}}}})}};
    });
    Items items{Use(ItemID::Itm_UP_N_Stamp, 5)};
    Player().UpdateItems(items, CountSuccess());
    Settle();
    EXPECT_EQ(Player().hasItemList.size(), 1u);
    EXPECT_EQ(stamps->itemValue, 15);
    EXPECT_EQ(successes, 1);
}

TEST_F(ItemsTest, ExperienceIsAddedEvenAtTheTopLevel) {
    // UserLevel holds the experience total and not a level. The 2000 is written to memory only, so
    // the backend starts without it and ends at 40: the amount is sent, not the account's total.
    Record().UserLevel = 2000;  // level 6, the last
    Items items{Use(ItemID::Value_ACC_N_EXP, 40)};
    Player().UpdateItems(items, CountSuccess());
    Settle();
    EXPECT_EQ(Record().UserLevel, 2040);
    EXPECT_FALSE(Player().IsShowUIUserLevelPopUp);
    EXPECT_EQ(PlayerData("UserLevel"),
              "40");  // the backend's own total grew by the same amount
}

// A stack is sent as a new total, so the second grant must be worked out after the first has
// landed: 10 + 5 = 15, then 15 + 7 = 22. Sent side by side, they would carry 15 and 17, and one of
// the two amounts would be lost.
TEST_F(ItemsTest, GrantsGoOneAtATimeSoTwoOnOneStackBothCount) {
    const auto stamps = OwnedStack(ItemID::Itm_UP_N_Stamp, 10);
    Items first{Use(ItemID::Itm_UP_N_Stamp, 5)};
    Items second{Use(ItemID::Itm_UP_N_Stamp, 7)};
    std::vector<int> finished;
    Player().UpdateItems(first, [&] { finished.push_back(1); });
    Player().UpdateItems(second, [&] { finished.push_back(2); });
    Settle();
    EXPECT_EQ(stamps->itemValue, 22);
    EXPECT_EQ(BackendCount(stamps->instanceID), 22);
    EXPECT_EQ(finished, (std::vector<int>{1, 2}));
}

TEST_F(ItemsTest, AGrantWithoutAnAnswerIsRetriedUnderOneIdAndGrantedOnce) {
    Items items{Part("Arm_Soul", RoboPartRarity::Normal, "")};
    // With this fault the backend has made the grant but the client never hears of it, so a retry
    // under a new request id would grant the part twice.
    client->FailNext("PushItems", InjectedFault::AnswerLost);
    Player().UpdateItems(items, CountSuccess(), CountFailure());
    Settle();
    // Settle() alone does not reach the retry, which waits for a second of real time; until then
    // the account shows nothing.
    EXPECT_EQ(Player().hasItemList.size(), 0u);
    RunRealSeconds(1.0f);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(Player().hasItemList.size(), 1u);
    EXPECT_EQ(BackendItems().size(), 1u);

    // Three retries after 1, 2 and 4 s; then the failure action. A function error
    // is never retried.
    const struct {
        const char* what;
        std::vector<InjectedFault> faults;
        float waited;
        int failures;
    } cases[] = {
        {"four lost calls", std::vector<InjectedFault>(4, InjectedFault::TransportFailure), 8.0f, 1},
        {"a function error", {InjectedFault::FunctionError}, 0.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (InjectedFault fault : c.faults) client->FailNext("PushItems", fault);
        Items more{Part("Arm_Soul", RoboPartRarity::Normal, "")};
        Player().UpdateItems(more, CountSuccess(), CountFailure());
        Settle();
        RunRealSeconds(c.waited);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(successes, 1);
    }
    // Still the one part from the lost answer: none of the failed calls left anything on the
    // backend.
    EXPECT_EQ(BackendItems().size(), 1u);
    // The queue goes on after a failed grant.
    Items last{Use(ItemID::Itm_UP_N_Stamp, 1)};
    Player().UpdateItems(last, CountSuccess());
    Settle();
    EXPECT_EQ(successes, 2);
}

TEST_F(ItemsTest, AFailedCurrencyReadAfterAGrantStillRunsAfter) {
    // The balances are read back after the grant. When only that read fails, the grant itself has
    // still landed, so the success action must run; reporting a failure would tell the caller that
    // nothing was granted.
    client->FailNext("ReadInventory", InjectedFault::TransportFailure);
    Items items{Use(ItemID::Value_ACC_N_Gold, 100)};
    Player().UpdateItems(items, CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(Balances()["GD"], 100);
}

TEST_F(ItemsTest, TheStarterKitBecomesTheAccountsOnlyOnceTheBackendHasIt) {
    const std::vector<ItemID> kit{ItemID::Itm_Wp_N_PGun, ItemID::Itm_HD_N_Soul, ItemID::Itm_BD_N_Soul,
                                  ItemID::Itm_LEG_A_Soul};
    // Emptied so that the sets seen at the end are known to come from the kit, and so that a
    // failed call can be shown to add none.
    Record().PartSetList.clear();
    // One fault per call is enough for the failure action to run, also for the failed transport.
    // After both, the account must look untouched: no items, pilot or part sets.
    for (auto fault : {InjectedFault::FunctionError, InjectedFault::TransportFailure}) {
        client->FailNext("GrantBasicItems", fault);
        Player().SetBasicItems(kit, "Juin", CountSuccess(), CountFailure());
        Settle();
    }
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(successes, 0);
    EXPECT_TRUE(Player().hasItemList.empty());
    EXPECT_TRUE(Player().hasPilotList.empty());
    EXPECT_EQ(Player().currentPilot, nullptr);
    EXPECT_EQ(Player().GetCurrentPartSet()[0], nullptr);
    EXPECT_TRUE(Record().PartSetList.empty());

    Player().SetBasicItems(kit, "Juin", CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 1);
    ASSERT_EQ(Player().hasItemList.size(), 4u);
    ASSERT_EQ(Record().PartSetList.size(), 2u);
    EXPECT_EQ(Record().PartSetList[0], Record().PartSetList[1]);
    EXPECT_EQ(Record().PartSetList[0].pilotName, "Juin");
    // The order of the kit decides the slots: entry k goes into slot k. The ids are the backend's,
    // so the saved sets refer to items it knows.
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(Player().GetCurrentPartSet()[k], Player().hasItemList[k]);
        EXPECT_EQ(Record().PartSetList[0].PartSetArr[k], Player().hasItemList[k]->instanceID);
        EXPECT_FALSE(Player().hasItemList[k]->instanceID.empty());
    }
    EXPECT_FALSE(Player().currentPilot->InstanceId.empty());
    // Four parts and the pilot, which the backend keeps as an item too.
    EXPECT_EQ(BackendItems().size(), 5u);

    // Chosen again before the account is set up: the backend swaps the kit, and so does the account.
    const std::vector<ItemID> other{ItemID::Itm_Wp_N_ARifle, ItemID::Itm_HD_N_MacArthur,
                                    ItemID::Itm_BD_N_MacArthur, ItemID::Itm_LEG_N_MacArthur};
    Player().SetBasicItems(other, "Katie", CountSuccess(), CountFailure());
    Settle();
    EXPECT_EQ(successes, 2);
    ASSERT_EQ(Player().hasItemList.size(), 4u);
    EXPECT_EQ(Player().hasItemList[0]->itemName, Player().GetCurrentPartSet()[0]->itemName);
    ASSERT_EQ(Player().hasPilotList.size(), 1u);
    EXPECT_EQ(Player().currentPilot->PilotName(), "Katie");
    ASSERT_EQ(Record().PartSetList.size(), 2u);
    EXPECT_EQ(Record().PartSetList[1].pilotName, "Katie");
    // Both sides are sorted because only the set of instance ids has to match, not the order. An
    // old part left behind on either side would make the lists differ.
    std::vector<std::string> owned, stored;
    for (const auto& item : Player().hasItemList) owned.push_back(item->instanceID);
    owned.push_back(Player().currentPilot->InstanceId);
    for (const auto& instance : BackendItems()) stored.push_back(instance.ItemInstanceId);
    std::sort(owned.begin(), owned.end());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(owned, stored);
    // The two sets start equal but must be separate copies, or editing one would change the other.
    Record().PartSetList[0].PartSetArr[0] = "other";
    EXPECT_NE(Record().PartSetList[1].PartSetArr[0], "other");
}

TEST_F(ItemsTest, PushRoboPartListsTheDropsOfAKindAtARarity) {
    std::vector<ItemID> parts;
    Player().PushRoboPart(RoboPartType::Pet1, RoboPartRarity::Legend, parts);
    // Needed because the loop below would pass without checking anything on an empty list.
    EXPECT_FALSE(parts.empty());
    for (ItemID id : parts) EXPECT_TRUE(NameOf(id).starts_with("Itm_PET_L_")) << NameOf(id);
}

}  // namespace
}  // namespace korvane_test
