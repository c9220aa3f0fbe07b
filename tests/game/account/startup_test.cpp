// The account start-up after sign-in, on the in-process backend with a fresh database and the shipped
// tables: a new account behind the nickname screen, the existing account's data, inventory and part set,
// and every read failing.
#include <gtest/gtest.h>

#include "game/account/account_fixture.h"
#include "game/content/content_fixture.h"
#include "game/data/robo_static.h"
#include "game/framework/robo_resources.h"

namespace {

using backend::InjectedFault;
using korvane_test::AccountTest;
using nlohmann::json;

// Runs the player's start-up against an in-process backend and checks what it leaves behind.
// `SetUp` installs hooks that append their names to `calls`, so a test can compare the whole
// vector and prove both which steps ran and in what order. Tests seed the account first, through
// `Grant`, `WritePlayerData` or `WriteExistingAccount`, then call `StartUp` and read the result
// from `Record()`, `Player()` and the log. `NextRun` discards the singleton but leaves the backend
// account alone, which is how one test covers several launches.
class StartUpTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        RoboResources::SetBundle("local", korvane_test::OpenShippedBundle("local"));
        Player().LoadLocalFile();
        // Test-only server functions: what the game's own grants and read-only writes would leave behind.
        service->Functions().Register("TestGrant", [](backend::ServerFunctionContext& context) {
            std::vector<backend::ItemGrant> grants = context.Argument().at("ItemGrants");
            // The grant helpers below leave `PlayerId` blank; the id of the calling player is
            // filled in here, so a grant lands on the account that asked for it.
            for (backend::ItemGrant& grant : grants) grant.PlayerId = context.PlayerId();
            return json{{"ItemGrantResults", context.GrantItems("ver_0.1", grants)}};
        });
        service->Functions().Register("TestSetReadOnly", [](backend::ServerFunctionContext& context) {
            context.SetReadOnlyData(context.Argument().at("Data").get<backend::StringMap>());
            return json();
        });
        // Seeds an account's player data as the server functions would, keys only they write included.
        service->Functions().Register("TestSetPlayerData", [](backend::ServerFunctionContext& context) {
            context.SetPlayerData(context.Argument().at("Data").get<backend::StringMap>());
            return json();
        });
        // A reference, so the assignments below change the hooks the singleton itself holds.
        Infos::PlayerInfo::Hooks& hooks = Player().hooks;
        hooks.RegisterForPush = [this] { calls.push_back("RegisterForPush"); };
        // Takes the place of the nickname screen: it fills in a name and one default part set,
        // then continues at once. Without the call to `after` a new account would never get past
        // this step.
        hooks.SelectNickName = [this](Infos::User* user, Infos::PlayerInfo::Action after) {
            calls.push_back("SelectNickName");
            user->Nickname = "Ace";
            user->PartSetList = {Infos::PartSet{}};
            after();
        };
        // The continuation is dropped on purpose: this is the last entry a completed start-up adds
        // to `calls`, and nothing runs behind it.
        hooks.GetTitleContentData = [this](Infos::PlayerInfo::Action) {
            calls.push_back("GetTitleContentData");
        };
        // Adds one entry per part, not per call, so the tests can count rolled parts. The parts
        // themselves stay unchanged.
        hooks.RerollPart = [this](const std::vector<std::shared_ptr<Infos::RoboPart>>& parts) {
            for (const auto& part : parts) calls.push_back("RerollPart " + part->instanceID);
        };
        // Does not run its continuation either, so a start-up that still reaches `after` has not
        // waited for the achievement update.
        hooks.UpdateAchievements = [this](Infos::AchievementsType type, Infos::PlayerInfo::Action) {
            calls.push_back("UpdateAchievements " + Infos::NameOf(type));
        };
        // Tests compare `calls` as a whole, so it has to be empty when the test body begins.
        calls.clear();
    }
    void TearDown() override {
        AccountTest::TearDown();
        RoboResources::UnLoadAll();
        RoboStatic::PatchNoteIdx = savedPatchNoteIdx_;  // the start-up sets the game-wide value
    }

    // One start-up: `after` notes whether the account existed on the backend by then; a failure keeps
    // its retry.
    void StartUp() {
        Player().UpdateUserData(
            client->PlayerId(),
            [this] {
                // Tells the two cases apart by the log text alone. The log must therefore hold
                // only the current run, which is why `NextRun` clears it.
                calls.push_back(LoggedText("InitNewUser Success") ? "after (new account made)" : "after");
            },
            [this](Infos::PlayerInfo::Action again) {
                // The failure is recorded before the retry is stored, so a test can check that
                // `calls` ends in "failed" before it runs `retry`.
                calls.push_back("failed");
                retry = std::move(again);
            });
        // Pending work is settled before returning, so callers can read `calls` and the record
        // straight away.
        Settle();
        Settle();
    }
    // The next run of the game: a new singleton on the same backend account.
    void NextRun() {
        // Copied by value, because the object that owns these hooks is dropped on the next line.
        // The lambdas capture the fixture, not the player, so they keep working on the new
        // singleton.
        Infos::PlayerInfo::Hooks hooks = Player().hooks;
        korvane_test::ForgetPlayerInfo();
        // The new singleton needs the same client again; this is what ties the next run to the
        // same account.
        Player().backendClient = client;
        Player().hooks = hooks;
        Player().LoadLocalFile();
        // Cleared last, so that nothing from the earlier run or from loading the tables counts
        // towards the next start-up.
        calls.clear();
        log.Clear();
    }

    // Merges into the stored data: keys not named in `data` keep their values, as the test of the
    // repeated `InitNewUser` shows with "Nickname".
    void WritePlayerData(const backend::StringMap& data) {
        EXPECT_FALSE(Call("TestSetPlayerData", {{"Data", data}}).Failed());
    }
    // Turns the asynchronous call into a blocking one by pumping until the answer arrives. A
    // function that refuses its argument still answers, and the caller sees that through
    // `Failed()`; only an error of the call itself goes to the second callback and fails the test.
    backend::FunctionResult Call(const std::string& function, const json& argument) {
        std::optional<backend::FunctionResult> answer;
        client->CallServerFunction(
            function, nlohmann::ordered_json(argument), false,
            [&](const backend::FunctionResult& result) { answer = result; },
            [&](const backend::BackendError& e) { ADD_FAILURE() << e.ErrorReport(); });
        EXPECT_TRUE(Pump([&] { return answer.has_value(); }));
        // With no answer an empty result is returned, so the test goes on to report its other
        // checks instead of throwing here.
        return answer.value_or(backend::FunctionResult{});
    }
    // Grants items and answers their instance ids in order.
    std::vector<std::string> Grant(const json& grants) {
        const backend::FunctionResult answer = Call("TestGrant", {{"ItemGrants", grants}});
        EXPECT_FALSE(answer.Failed());
        std::vector<std::string> ids;
        for (const json& item : answer.Result.at("ItemGrantResults"))
            ids.push_back(item.at("ItemInstanceId"));
        return ids;
    }
    // Custom data holds only texts, so the rank becomes "4" rather than 4, and the option list is
    // JSON inside a string. The default "[]" is a part with no options.
    static json PartGrant(const std::string& name, int rank, const std::string& options = "[]") {
        return {{"PlayerId", ""},
                {"ItemId", "RoboPart"},
                {"Annotation", name},
                {"Data",
                 {{"ItemName", name},
                  {"PartRank", std::to_string(rank)},
                  {"ItemLevel", "1"},
                  {"IsMark", "False"},
                  {"ItemOptions", options}}}};
    }
    // Pilots share the item id "Pilot"; which one it is stands only in `PilotName` within the
    // data.
    static json PilotGrant(const std::string& name, int level) {
        return {{"PlayerId", ""},
                {"ItemId", "Pilot"},
                {"Annotation", "Pilot"},
                {"Data",
                 {{"PilotName", name},
                  {"PilotLevel", std::to_string(level)},
                  {"PilotRank", "0"},
                  {"AbilityPoint", "0"},
                  {"AbilityLevel", "[0,0,0,0,0,0,0,0]"}}}};
    }
    // Every key an account keeps, as the first start-up leaves them, with these changes.
    void WriteExistingAccount(const backend::StringMap& changes = {},
                              const backend::StringMap& readOnly = {}) {
        // A complete set, so that a test sees only the effect of the keys it changes.
        backend::StringMap data = {{"Nickname", "Ace"},
                                   {"UserLevel", "120"},
                                   {"Language", "3"},
                                   {"ClearInfo", R"({"ClearNormalChapter":2})"},
                                   {"LastClickChapter", "2"},
                                   {"LastClickChapterMode", "0"},
                                   {"GlobalBattleScore", "0"},
                                   {"GlobalBattleStage", "0"},
                                   {"TimeRewardIDX", "0"},
                                   {"DailyAdmobBattery", "1"},
                                   {"IsTutorial", "1"},
                                   {"PartSetList", "[]"},
                                   {"UserAchievements", R"([{"type":"START_GAME","progressIDX":1}])"}};
        // Replaces a default or adds a new key: {"IsTutorial", "0"} overrides the "1" above, while
        // "QuitGame" is added.
        for (const auto& [key, value] : changes) data[key] = value;
        WritePlayerData(data);
        // These keys live in the read-only data, a separate store from the player data, and so
        // need their own server function.
        backend::StringMap stored = {{"UserDaily", "2"}, {"IsReceive", "1"}, {"CurrentpartsetIDX", "0"}};
        for (const auto& [key, value] : readOnly) stored[key] = value;
        EXPECT_FALSE(Call("TestSetReadOnly", {{"Data", stored}}).Failed());
    }

    // Set only when a start-up fails. Check for "failed" in `calls` before running it.
    Infos::PlayerInfo::Action retry;

private:
    // Read when the fixture is constructed, before `SetUp` or any start-up can change the value.
    int savedPatchNoteIdx_ = RoboStatic::PatchNoteIdx;
};

TEST_F(StartUpTest, ANewAccountIsMadeOnTheBackendBeforeTheLobbyAndStartsAsAnExistingOneNextTime) {
    StartUp();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"RegisterForPush", "SelectNickName", "UpdateAchievements START_GAME",
                                        "after (new account made)", "GetTitleContentData"}));
    EXPECT_EQ(Record().AchievementsInfos.size(), 2u);
    EXPECT_EQ(Record().Pilot_Admob, 3);
    EXPECT_EQ(PlayerData("Nickname"), "Ace");
    // The one default part set from the `SelectNickName` hook, as stored: no pilot name and six
    // empty slots.
    EXPECT_EQ(PlayerData("PartSetList"),
              R"([{"pilotName":"","PartSetArr":[null,null,null,null,null,null]}])");
    EXPECT_EQ(ReadOnlyData().at("CurrentpartsetIDX"), "0");

    NextRun();
    StartUp();
    // Neither the nickname screen nor the achievement update appears this time, because the
    // account is now found on the backend.
    EXPECT_EQ(calls, (std::vector<std::string>{"RegisterForPush", "after", "GetTitleContentData"}));
    EXPECT_FALSE(LoggedText("is missing")) << "every key the account needs was made";
    EXPECT_EQ(Record().Nickname, "Ace");
    EXPECT_TRUE(Record().IsTutorial);
    // `at` throws for an absent key, so this checks that the entry exists as well as that its
    // progress is 0.
    EXPECT_EQ(Record().AchievementsInfos.at(Infos::AchievementsType::PART_LEVELUP_1), 0);
    ASSERT_EQ(Player().CloudData.DailyRewards.size(), 1u);
    EXPECT_EQ(Player().CloudData.DailyRewards[0].RewardKey1, Infos::ItemID::Itm_UP_N_Stamp);
    EXPECT_EQ(RoboStatic::PatchNoteIdx, 4);
}

TEST_F(StartUpTest, ARepeatedInitNewUserOnlyAddsMissingKeysAndAnswersTheStoredProgress) {
    const json first = {{"Nickname", "Ace"}, {"Language", 1}, {"PartSetList", "[]"}};
    ASSERT_FALSE(Call("InitNewUser", first).Failed());
    // Moves the account on between the two calls, so that stored values can be told from the
    // starting values `InitNewUser` would write.
    WritePlayerData(
        {{"UserAchievements", R"([{"type":"START_GAME","progressIDX":3}])"}, {"UserLevel", "77"}});
    const backend::FunctionResult again =
        Call("InitNewUser", {{"Nickname", "Other"}, {"Language", 2}, {"PartSetList", "[]"}});
    ASSERT_FALSE(again.Failed());
    // The answer carries the stored progress 3, so a client repeating the call continues from the
    // real state.
    EXPECT_EQ(again.Result.at("result"), json::parse(R"([{"type":"START_GAME","progressIDX":3}])"));
    EXPECT_EQ(PlayerData("UserLevel"), "77");
    EXPECT_EQ(PlayerData("Nickname"), "Ace");
}

TEST_F(StartUpTest, InitNewUserRefusesArgumentsThatAreNoAccountAndWritesNothing) {
    // The part is really owned, so the last case can fail only because of its pilot. A grant goes
    // to the inventory and leaves the player data empty, which the check in the loop depends on.
    const std::string part = Grant(json::array({PartGrant("Cha_AL_Mark01", 0)})).at(0);
    struct Case {
        const char* what;
        json argument;
    };
    // Each record below breaks one rule and is otherwise acceptable, so a refusal points to that
    // rule.
    const Case cases[] = {
        {"no argument record", json()},
        {"an empty nickname", {{"Nickname", ""}, {"Language", 1}, {"PartSetList", "[]"}}},
        {"language 19", {{"Nickname", "Ace"}, {"Language", 19}, {"PartSetList", "[]"}}},
        {"part sets that are no JSON", {{"Nickname", "Ace"}, {"Language", 1}, {"PartSetList", "[{"}}},
        {"five slots",
         {{"Nickname", "Ace"},
          {"Language", 1},
          {"PartSetList", R"([{"pilotName":"","PartSetArr":[null,null,null,null,null]}])"}}},
        {"a part the player does not own",
         {{"Nickname", "Ace"},
          {"Language", 1},
          {"PartSetList", R"([{"pilotName":"","PartSetArr":["someone-else",null,null,null,null,null]}])"}}},
        {"a pilot the player does not own",
         {{"Nickname", "Ace"},
          {"Language", 1},
          {"PartSetList",
           R"([{"pilotName":"Juin","PartSetArr":[")" + part + R"(",null,null,null,null,null]}])"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Call("InitNewUser", c.argument).Failed());
        // Checked after each case, so a partial write is reported under the case that caused it.
        EXPECT_TRUE(Combined().PlayerData.empty());
    }
}

TEST_F(StartUpTest, AnExistingAccountsEdgeCasesKeepTheRecordSound) {
    struct Case {
        const char* what;
        backend::StringMap playerData;
        backend::StringMap readOnly;
        std::function<void(const Infos::User&)> check;
    };
    // Player data carries over from case to case. `WriteExistingAccount` resets its own default
    // keys each time, but an extra key such as "QuitGame" stays stored until a later case
    // overwrites it, so a check should look only at keys its own case or the defaults set.
    const Case cases[] = {
        {"flags 0",
         {{"IsTutorial", "0"}, {"IsShowPopup", "0"}},
         {{"RankTier_Changed", "1"}, {"IsReceive", "0"}},
         [](const Infos::User& u) {
             // The two player data flags read inverted: "0" gives true and "1" gives false. The
             // read-only flags "RankTier_Changed" and "IsReceive" read the plain way, "1" being
             // true.
             EXPECT_TRUE(u.IsTutorial);
             EXPECT_TRUE(u.IsShowPopup);
             EXPECT_TRUE(u.RankTier_Changed);
             EXPECT_FALSE(u.IsTodayReceive);
         }},
        {"flags 1",
         {{"IsTutorial", "1"}, {"IsShowPopup", "1"}},
         {{"RankTier_Changed", "0"}, {"IsReceive", "1"}},
         [](const Infos::User& u) {
             EXPECT_FALSE(u.IsTutorial);
             EXPECT_FALSE(u.IsShowPopup);
             EXPECT_FALSE(u.RankTier_Changed);
             EXPECT_TRUE(u.IsTodayReceive);
         }},
        {"hero coins",
         {},
         {{"HeroCoin_Gold", "1"}, {"HeroCoin_Silver", "2"}, {"HeroCoin_Bronze", "3"}},
         [](const Infos::User& u) {
             EXPECT_EQ(u.HeroCoin_Gold, 1);
             EXPECT_EQ(u.HeroCoin_Silver, 2);
             EXPECT_EQ(u.HeroCoin_Bronze, 3);
         }},
        {"an empty interrupted run",
         {{"QuitGame", ""}},
         {},
         [](const Infos::User& u) { EXPECT_FALSE(u.QuitGame); }},
        {"an interrupted run",
         {{"QuitGame", R"({"PlayType":0,"Chapter":2,"Stage":5,"Level":3,"Skills":[],"DropSkills":[],"Exp":40})"}},
         {},
         [](const Infos::User& u) {
             // Stops this lambda before the pointer is used; the loop still goes on to the next
             // case.
             ASSERT_TRUE(u.QuitGame);
             EXPECT_EQ(u.QuitGame->Stage, 5);
         }},
        {"numbers that do not read",
         {{"UserLevel", "lots"}, {"Language", "40"}},
         {{"UserDaily", "x"}},
         [](const Infos::User& u) {
             // "lots" and "x" are no numbers at all, while "40" is a number that `Language` does
             // not accept. All of them end as 0 instead of failing the start-up.
             EXPECT_EQ(u.UserLevel, 0);
             EXPECT_EQ(u.Language, 0);
             EXPECT_EQ(u.DailyToday, 0);
         }},
        {"broken JSON",
         {{"ClearInfo", "{"}, {"PartSetList", "[1]"}, {"UserAchievements", R"([{"type":"NOPE"}])"},
          {"TimeRewardInfos", R"([{"pilotName": 7, "fieldName": "PlainArea"}])"}},
         {},
         [](const Infos::User& u) {
             // Damage is contained at different depths: the cut-off "{" gives a default
             // `ClearInfo`, "[1]" is valid JSON whose element is no part set and leaves the list
             // empty, and the unknown type "NOPE" adds no achievement.
             EXPECT_EQ(u.ClearInfo, Infos::ClearInfo{});
             EXPECT_TRUE(u.PartSetList.empty());
             EXPECT_TRUE(u.AchievementsInfos.empty());
             ASSERT_EQ(u.TimeRewardInfos.size(), 1u) << "a member that is not a text reads as none";
             EXPECT_EQ(u.TimeRewardInfos[0].pilotName, "");
             EXPECT_EQ(u.TimeRewardInfos[0].fieldName, "PlainArea");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NextRun();
        WriteExistingAccount(c.playerData, c.readOnly);
        StartUp();
        // The same three steps for every case: bad stored data neither fails the start-up nor
        // sends the player back to the nickname screen.
        EXPECT_EQ(calls, (std::vector<std::string>{"RegisterForPush", "after", "GetTitleContentData"}));
        c.check(Record());
    }
}

TEST_F(StartUpTest, OneKeyOfAnyNameIsAnExistingAccountWhoseMissingKeysAreNamed) {
    // A single unrelated key is enough: whether an account is new depends on its having any player
    // data, not on a particular key.
    WritePlayerData({{"Anything", "x"}});
    StartUp();
    EXPECT_EQ(calls, (std::vector<std::string>{"RegisterForPush", "after", "GetTitleContentData"}));
    // The list spans both stores; "UserDaily" and "CurrentpartsetIDX" belong to the read-only
    // data.
    for (const char* key : {"Nickname", "UserLevel", "ClearInfo", "IsTutorial", "PartSetList",
                            "UserAchievements", "UserDaily", "CurrentpartsetIDX"})
        EXPECT_TRUE(Logged(engine::LogLevel::Warning, std::string("\"") + key + "\" is missing")) << key;
    EXPECT_TRUE(Record().IsReName);
    EXPECT_EQ(Player().currentPilot, nullptr);
}

TEST_F(StartUpTest, TheInventoryAndTheCurrentPartSetComeFromTheOwnedItems) {
    // Order matters, as `ids` follows it: `ids[0]` is the plain part, `ids[1]` the part whose
    // option value is 0, and `ids[2]` the same part with value 7.
    const std::vector<std::string> ids = Grant(json::array(
        {PartGrant("Cha_AL_Mark01", 0),
         PartGrant("Leg_Soul", 4, R"([{"k":101,"v":0}])"),
         PartGrant("Leg_Soul", 4, R"([{"k":101,"v":7}])"),
         PilotGrant("Juin", 20),
         {{"PlayerId", ""},
          {"ItemId", "Itm_UP_N_Stamp"},
          {"Annotation", "Stamp"},
          {"Data", {{"IsMark", "True"}, {"ItemValue", "6"}}}},
         {{"PlayerId", ""}, {"ItemId", "Itm_UP_N_Stamp"}, {"Annotation", "Stamp"}, {"Data", json::object()}},
         {{"PlayerId", ""},
          {"ItemId", "Package_Start"},
          {"Annotation", "Package"},
          {"Data", json::object()}}}));
    // The first set is a decoy for a wrong index. The second, chosen by "CurrentpartsetIDX" 1,
    // mixes the kinds of slot: owned, empty text, unknown id, owned, null, null.
    const std::string sets = R"([{"pilotName":"Katie","PartSetArr":[null,"","x","y",null,null]},)"
                             R"({"pilotName":"Juin","PartSetArr":[")" +
                             ids[0] + R"(","","not-owned",")" + ids[1] + R"(",null,null]}])";
    WriteExistingAccount({{"PartSetList", sets}}, {{"CurrentpartsetIDX", "1"}});
    StartUp();

    // Seven grants give 4 + 1 + 1 entries; the stamp granted with an empty data record is the one
    // that appears in no list.
    EXPECT_EQ(Player().hasItemList.size(), 4u) << "three parts and the stamps with their data";
    EXPECT_EQ(Player().hasPilotList.size(), 1u);
    EXPECT_EQ(Player().hasPackageList.size(), 1u);
    EXPECT_EQ(Player().currentPartSets[0]->instanceID, ids[0]);
    // An empty text and an id that is not owned both end as an empty slot, and the slots after
    // them keep their positions.
    EXPECT_EQ(Player().currentPartSets[1], nullptr);
    EXPECT_EQ(Player().currentPartSets[2], nullptr);
    EXPECT_EQ(Player().currentPartSets[3]->instanceID, ids[1]);
    ASSERT_NE(Player().currentPilot, nullptr);
    EXPECT_EQ(Player().currentPilot->PilotName(), "Juin");
    // Only the Legend part with an option that never got its value is rolled again.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RerollPart " + ids[1]), calls.end());
    // The count rules out a roll of `ids[2]`, which has its value, and a second roll of `ids[1]`.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.starts_with("Reroll"); }),
              1);
}

TEST_F(StartUpTest, APartSetIndexOutsideTheListUsesTheFirstSetAndAnUnownedPilotLeavesNone) {
    const std::vector<std::string> ids = Grant(json::array({PartGrant("Cha_AL_Mark01", 0)}));
    // The list has one set, so index 5 points past its end and falls back to 0. "Nana" was never
    // granted, yet the parts of the set are still put in place.
    WriteExistingAccount({{"PartSetList", R"([{"pilotName":"Nana","PartSetArr":[")" + ids[0] +
                                              R"(",null,null,null,null,null]}])"}},
                         {{"CurrentpartsetIDX", "5"}});
    StartUp();
    EXPECT_TRUE(Logged(engine::LogLevel::Warning, "\"CurrentpartsetIDX\" is 5"));
    EXPECT_EQ(Record().CurrentpartsetIDX, 0);
    ASSERT_NE(Player().currentPartSets[0], nullptr);
    EXPECT_EQ(Player().currentPilot, nullptr);
}

TEST_F(StartUpTest, ALegendPartWithoutItsValuesIsRolledAgainAtEachStartUntilTheBackendKeepsIt) {
    // Swaps the recording hook for the game's own, so the roll really reaches the backend.
    // `NextRun` copies the hooks, so the second start uses it too.
    Player().hooks.RerollPart = Infos::PlayerInfo::DefaultHooks().RerollPart;
    const std::string unrolled = R"([{"k":101,"v":0}])";
    const std::vector<std::string> ids = Grant(json::array({PartGrant("Leg_Soul", 4, unrolled)}));
    WriteExistingAccount();
    // Asks the backend directly instead of the player object, so the two sides can be compared.
    // Answers a null JSON value if the part is not found.
    const auto stored = [&] {
        std::optional<backend::CombinedInfo> read;
        backend::CombinedInfoRequest request;
        request.PlayerId = client->PlayerId();
        client->ReadCombined(request, [&](const backend::CombinedInfo& info) { read = info; },
                             [](const backend::BackendError& e) { ADD_FAILURE() << e.ErrorReport(); });
        EXPECT_TRUE(Pump([&] { return read.has_value(); }));
        for (const auto& instance : read ? read->Inventory : std::vector<backend::ItemInstance>{})
            if (instance.ItemInstanceId == ids[0]) return json::parse(instance.CustomData.at("ItemOptions"));
        return json();
    };
    // The same options as the running game holds them. Both sides are parsed, so differences in
    // spacing do not count.
    const auto owned = [&] {
        auto part = std::dynamic_pointer_cast<Infos::RoboPart>(Player().FindItemFromID(ids[0]));
        return part ? json::parse(part->GetPartOptionJson()) : json();
    };

    // The backend refuses the new options: the part keeps what it holds and the game goes on.
    client->FailNext("UpdateUserItemCustomData", InjectedFault::FunctionError);
    StartUp();
    EXPECT_EQ(stored(), json::parse(unrolled));
    EXPECT_EQ(owned(), json::parse(unrolled)) << "given back";
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "RerollPart Error"));
    // The refused roll is only logged; no error is raised to the player.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateError"), 0);

    // The next start rolls it again, and the backend keeps it.
    NextRun();
    StartUp();
    EXPECT_NE(stored(), json::parse(unrolled));
    // The new values are random, so the test checks only that they changed and that game and
    // backend agree on them.
    EXPECT_EQ(stored(), owned());
    // The spelling has to match the logged text exactly.
    EXPECT_TRUE(LoggedText("Reroll Sucess , itemId :" + ids[0]));
}

TEST_F(StartUpTest, EachFailedStepIsReportedAndItsRetryCompletesTheStartUpOnce) {
    struct Case {
        const char* target;
        bool newAccount;
        const char* logged;
    };
    // The fresh account is new for the first case and exists from then on.
    const Case cases[] = {
        {"InitNewUser", true, "InitNewUser Error"},
        {"ReadCombined", false, "Got error retrieving user data:"},
        {"ReadReadOnlyData", false, "got error readOnlyData"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        NextRun();
        // The first case must find no player data, or `InitNewUser` would not be called and the
        // injected fault would never fire.
        if (!c.newAccount) WriteExistingAccount();
        client->FailNext(c.target, InjectedFault::TransportFailure, "cable cut");
        StartUp();
        EXPECT_TRUE(Logged(engine::LogLevel::Error, c.logged));
        // An assertion that ends the test, because `retry` below is only valid after a failure.
        ASSERT_EQ(calls.back(), "failed");
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "GetTitleContentData"), 0) << "nothing went on";
        // Cleared so that the counts below cover the retry alone.
        calls.clear();
        retry();
        Settle();
        Settle();
        // Matches by prefix, since the first case ends in "after (new account made)" and the
        // others in plain "after".
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                                [](const std::string& s) { return s.starts_with("after"); }),
                  1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "failed"), 0);
    }
}

TEST_F(StartUpTest, ThePilotsPassiveFollowsItsLevel) {
    struct Case {
        int level;
        int passive;  // 0 none, 1 the first, 2 the second
    };
    // The levels sit on both sides of each threshold: 19 and 20 for the first passive, 39 and 40
    // for the second.
    const Case cases[] = {{1, 0}, {19, 0}, {20, 1}, {39, 1}, {40, 2}, {60, 2}};
    EXPECT_EQ(Player().GetPilotPassiveData(), nullptr) << "no current pilot";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // The pilot is set directly, without a start-up; its table entry comes from the
        // `LoadLocalFile` call in `SetUp`.
        Player().currentPilot = Infos::Pilot::Create(Player().PilotInfos->FindPilotInfo("Juin"), c.level, 0,
                                                     Infos::PilotRank::C_Rank, std::nullopt, "p");
        const Infos::PiliotPassiveData* passive = Player().GetPilotPassiveData();
        // Compared by address, so the result must be the current pilot's own passive and not an
        // equal copy.
        const Infos::PiliotPassiveData* expected = c.passive == 0   ? nullptr
                                                   : c.passive == 1 ? &Player().currentPilot->Passive1()
                                                                    : &Player().currentPilot->Passive2();
        EXPECT_EQ(passive, expected);
    }
}

TEST_F(StartUpTest, TheSingletonIsTheSceneObjectKeptAcrossScenesAndItsCoolDownsRunDown) {
    Infos::PlayerInfo& player = Player();
    EXPECT_EQ(player.sceneObject()->name(), "PlayerInfo");
    EXPECT_EQ(&Player(), &player) << "found again, not made again";
    engine::Engine::Get().RegisterScene("Other", [](engine::Scene&) {});
    engine::Engine::Get().LoadSceneAsync("Other");
    RoboStatic::RankGlobal_RefreshTime = 1;
    RoboStatic::RankLocation_RefreshTime = 0;
    // 30 frames of 0.02 s take 0.6 s off the cool-down, so 1 becomes about 0.4; the tolerance of
    // 0.05 allows for a frame or two more or less.
    engine::Engine::Get().RunFrames(30, 0.02f);
    EXPECT_EQ(&Player(), &player) << "kept across the scene load";
    EXPECT_NEAR(RoboStatic::RankGlobal_RefreshTime, 0.4f, 0.05f);
    // A cool-down that has run out stays at exactly 0 and does not go negative.
    EXPECT_EQ(RoboStatic::RankLocation_RefreshTime, 0);
    // The value is static and outlives the test, so it is reset for those that follow.
    RoboStatic::RankGlobal_RefreshTime = 0;
}

}  // namespace
