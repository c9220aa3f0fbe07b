// The account's server functions on a fresh service: what each writes and answers, what each refuses
// (changing nothing), and the rule file they follow.
#include "backend/functions/account_functions.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "backend/backend_test_support.h"
#include "backend/functions/game_functions.h"
#include "engine/core/log.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Creates the parent folders first, because an output file stream creates a file but not the
// folders above it. The stream is a temporary that closes at the end of its statement, so the text
// is on disk when this returns; an existing file is replaced.
void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << text;
}

// The test service (CO and GD start at 1000, BA at 5 recharging every 600 s) with the shipped rules.
class AccountFunctionsTest : public ::testing::Test {
protected:
    // The functions are registered before the sign-in, and googletest builds a new fixture for
    // each test, so a balance changed in one test is not seen by the next.
    void SetUp() override {
        RegisterAccountFunctions(backend.Service().Functions(),
                                 LoadAccountRules(SourceFolder() + "/content/backend"));
        client = backend.SignedIn("account-functions");
    }

    // A refusal comes back inside the result rather than as an exception, so callers check
    // Failed() themselves. Leaving the argument out sends none at all, which is not the same as an
    // empty object: SubtractJoinedBattery accepts the first and refuses the second.
    FunctionResult Call(const std::string& name, const std::optional<json>& argument = std::nullopt) {
        return CallFunction(backend, *client, name, argument);
    }

    // Everything of the player's account a function could touch.
    json Snapshot(BackendClient& who) {
        // Two reads are needed because the combined record carries balances, player data and
        // inventory while read-only data has its own request. Both go into one json value, so a
        // single comparison shows whether anything changed.
        CombinedInfoRequest request;
        request.PlayerId = who.PlayerId();
        auto combined = Await<CombinedInfo>(backend.Queue(),
                                            [&](auto ok, auto fail) { who.ReadCombined(request, ok, fail); });
        auto readOnly = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
            who.ReadReadOnlyData(who.PlayerId(), std::nullopt, ok, fail);
        });
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The value_or calls below then supply empty records, so a failed read
        // fails the test without touching an empty optional.
        EXPECT_TRUE(combined.value && readOnly.value);
        return json{{"Combined", combined.value.value_or(CombinedInfo{})},
                    {"ReadOnly", readOnly.value.value_or(StringMap{})}};
    }
    // Takes a whole new snapshot for one number. A code the account lacks reads as null, and
    // converting null to an integer throws.
    int64_t Balance(const std::string& code) { return Snapshot(*client)["Combined"]["Currencies"][code]; }

    // Grants one part and returns the instance id the server gave it. ItemLevel is there beside
    // IsMark so that a test can see whether changing the mark disturbs its neighbour.
    std::string GrantPart() {
        const FunctionResult granted =
            Call("GrantItems",
                 json{{"CatalogVersion", "ver_0.1"},
                      {"ItemGrants", json::array({ItemGrant{client->PlayerId(),
                                                            "RoboPart",
                                                            "Cha_AL_Gun",
                                                            {{"IsMark", "True"}, {"ItemLevel", "4"}}}})}});
        EXPECT_FALSE(granted.Failed());
        return granted.Result["ItemGrantResults"][0]["ItemInstanceId"];
    }

    // Declared before the client and so destroyed after it: the client's destructor still finds
    // its backend alive.
    TestBackend backend;
    std::unique_ptr<BackendClient> client;
};

TEST_F(AccountFunctionsTest, CurrenciesAreAddedAndPaid) {
    // Success is answered with null, so the effect has to be read from the balance: 1000 + 25 =
    // 1025.
    EXPECT_TRUE(Call("GetCurrency", json{{"Key", "CO"}, {"Num", 25}}).Result.is_null());
    EXPECT_EQ(Balance("CO"), 1025);
    // Paying exactly the whole balance is allowed, 1000 - 1000 = 0; the refusal starts at one more
    // than the balance.
    EXPECT_TRUE(Call("PayCurrency", json{{"Key", "GD"}, {"Num", 1000}}).Result.is_null());  // all of it
    EXPECT_EQ(Balance("GD"), 0);
    // A grant may go above a recharge cap; a zero amount changes nothing.
    ASSERT_FALSE(Call("GetCurrency", json{{"Key", "BA"}, {"Num", 2}}).Failed());
    ASSERT_FALSE(Call("PayCurrency", json{{"Key", "CO"}, {"Num", 0}}).Failed());
    // 5 at the start plus 2 granted. The clock has not been moved, so none of the 7 comes from
    // recharging.
    EXPECT_EQ(Balance("BA"), 7);
    EXPECT_EQ(Balance("CO"), 1025);
}

// The stored step is an index into the price list 80, 160, 300, 400. An entry pays the price at
// its step and answers the next index, which is held at 3 once the last price is reached.
TEST_F(AccountFunctionsTest, RankedEntriesClimbThePriceStepsAndStayOnTheLast) {
    const struct {
        int price;
        int nextStep;
    } entries[] = {{80, 1}, {160, 2}, {300, 3}, {400, 3}};
    // The extra 1000 is needed: the four entries and the one after the loop cost 80 + 160 + 300 +
    // 400 + 400 = 1340, more than the starting balance.
    int64_t core = 1000 + 1000;
    ASSERT_FALSE(Call("GetCurrency", json{{"Key", "CO"}, {"Num", 1000}}).Failed());
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.price);
        const FunctionResult paid =
            Call("SubtractGlobalBattleCost", json{{"PayCode", "CO"}, {"PayValue", entry.price}});
        ASSERT_FALSE(paid.Failed()) << paid.Error->Message;
        // The parentheses around the json value keep the preprocessor from taking the comma inside
        // the braces as a separator between macro arguments.
        EXPECT_EQ(paid.Result, (json{{"result", entry.nextStep}}));
        core -= entry.price;
        const json state = Snapshot(*client);
        EXPECT_EQ(state["Combined"]["Currencies"]["CO"], core);
        // Read-only data holds text, so the step is compared as a string although the function
        // answers it as a number.
        EXPECT_EQ(state["ReadOnly"]["RankingTicket_Cost"], std::to_string(entry.nextStep));
    }
    // A stored step past the list pays the last price.
    ASSERT_FALSE(Call("SetReadOnlyData", json{{"Data", {{"RankingTicket_Cost", "7"}}}}).Failed());
    // Step 7 lies beyond index 3, so the price asked is that of the last entry, 400, and the
    // answer falls back to 3 instead of counting on to 8.
    EXPECT_EQ(Call("SubtractGlobalBattleCost", json{{"PayCode", "CO"}, {"PayValue", 400}}).Result["result"],
              3);
}

TEST_F(AccountFunctionsTest, AChapterEntryTakesOneBatteryAndAnswersTheBalance) {
    // The account starts with 5 batteries and an entry costs 1, so five entries succeed with 4, 3,
    // 2, 1 and 0 left, and the sixth below finds nothing to take.
    for (int64_t left = 4; left >= 0; --left) {
        const FunctionResult entry = Call("SubtractJoinedBattery");
        ASSERT_FALSE(entry.Failed()) << entry.Error->Message;
        EXPECT_EQ(entry.Result, (json{{"result", {{"VirtualCurrency", "BA"}, {"Balance", left}}}}));
    }
    const FunctionResult empty = Call("SubtractJoinedBattery");
    ASSERT_TRUE(empty.Failed());
    EXPECT_EQ(empty.Error->Error, "InsufficientFunds");
    // The backend recharges on its own.
    backend.Clock().Advance(std::chrono::seconds(600));
    // 600 seconds bring back one battery and this entry takes it at once, hence a balance of 0 and
    // not 1.
    EXPECT_EQ(Call("SubtractJoinedBattery").Result["result"]["Balance"], 0);
}

// The same call is sent twice to show that it adds to the stored total instead of replacing it,
// and that the first call works with no total stored: experience 30 + 30 = 60, gold 1000 + 50 + 50
// = 1100, papers 10 - 2 - 2 = 6.
TEST_F(AccountFunctionsTest, PapersAreSpentForExperienceAndGold) {
    ASSERT_FALSE(Call("GetCurrency", json{{"Key", "PC"}, {"Num", 10}}).Failed());
    const json spend{{"CatalogVersion", "ver_0.1"}, {"UserLevel", 30}, {"GoldNum", 50}, {"PaperNum", 2}};
    ASSERT_FALSE(Call("PushPaperData", spend).Failed());
    ASSERT_FALSE(Call("PushPaperData", spend).Failed());
    const json state = Snapshot(*client);
    EXPECT_EQ(state["Combined"]["PlayerData"]["UserLevel"], "60");
    EXPECT_EQ(state["Combined"]["Currencies"]["GD"], 1100);
    EXPECT_EQ(state["Combined"]["Currencies"]["PC"], 6);
}

TEST_F(AccountFunctionsTest, AnItemsMarkIsSetAndNothingElseOfIt) {
    const std::string part = GrantPart();
    ASSERT_FALSE(
        Call("UpdateItemMark", json{{"ItemInstanceId", part}, {"Data", {{"IsMark", "False"}}}}).Failed());
    const json inventory = Snapshot(*client)["Combined"]["Inventory"];
    ASSERT_EQ(inventory.size(), 1u);
    // Comparing the whole record proves both halves: the mark changed, and ItemLevel, which the
    // call did not mention, kept its value.
    EXPECT_EQ(inventory[0]["CustomData"], (json{{"IsMark", "False"}, {"ItemLevel", "4"}}));
}

// The setup brings the account to known small balances, so that a case can miss a limit by one.
// The cases then run in a row against one unchanged state, which is compared as a whole at the
// end.
TEST_F(AccountFunctionsTest, BadCallsAreRefusedAndChangeNothing) {
    ASSERT_FALSE(Call("PayCurrency", json{{"Key", "CO"}, {"Num", 950}}).Failed());  // 50 core left
    const std::string part = GrantPart();
    ASSERT_FALSE(Call("GetCurrency", json{{"Key", "PC"}, {"Num", 3}}).Failed());
    const auto other = backend.SignedIn("someone-else");
    // An item of another player, created by a lambda that is called on the spot. Naming it from
    // the first account must give the same ItemNotFound as an id that does not exist.
    const std::string theirs = [&] {
        // Goes through CallFunction directly because the fixture's Call speaks for the first
        // client only.
        const FunctionResult granted = CallFunction(
            backend, *other, "GrantItems",
            json{{"CatalogVersion", "ver_0.1"},
                 {"ItemGrants", json::array({ItemGrant{
                                    other->PlayerId(), "RoboPart", "Cha_AL_Gun", {{"IsMark", "True"}}}})}});
        return granted.Result["ItemGrantResults"][0]["ItemInstanceId"].get<std::string>();
    }();
    // A valid request from which the PushPaperData cases are made by changing one field, so the
    // expected error can only come from that field.
    const json paper{{"CatalogVersion", "ver_0.1"}, {"UserLevel", 10}, {"GoldNum", 10}, {"PaperNum", 1}};
    // Works on its own copy of the record, leaving the original valid for the next case. A null
    // value removes the key, which is how the missing-field case is built.
    const auto with = [](json record, const char* key, json value) {
        if (value.is_null())
            record.erase(key);
        else
            record[key] = std::move(value);
        return record;
    };

    // The numbers sit next to their limits: 51 is one more than the 50 core left, and 2147483647
    // on top of the stored 5 exceeds the 32-bit range. A price of 79 gives PriceMismatch although
    // 50 core could not pay it either, so the price is compared before the funds.
    const struct {
        const char* function;
        std::optional<json> argument;
        const char* error;
    } cases[] = {
        {"GetCurrency", std::nullopt, "InvalidRequest"},
        {"GetCurrency", json::array({"CO", 5}), "InvalidRequest"},
        {"GetCurrency", json{{"Key", "XX"}, {"Num", 5}}, "UnknownCurrency"},
        {"GetCurrency", json{{"Key", "End"}, {"Num", 5}}, "UnknownCurrency"},
        {"GetCurrency", json{{"Key", "CO"}, {"Num", -5}}, "InvalidAmount"},
        {"GetCurrency", json{{"Key", "CO"}, {"Num", 3000000000LL}}, "InvalidAmount"},
        {"GetCurrency", json{{"Key", "CO"}, {"Num", "5"}}, "InvalidRequest"},
        {"GetCurrency", json{{"Key", "CO"}, {"Num", 1.5}}, "InvalidRequest"},
        {"GetCurrency", json{{"Num", 5}}, "InvalidRequest"},
        {"PayCurrency", json{{"Key", "CO"}, {"Num", 51}}, "InsufficientFunds"},
        {"PayCurrency", json{{"Key", "CO"}, {"Num", -1}}, "InvalidAmount"},
        {"SubtractGlobalBattleCost", json{{"PayCode", "GD"}, {"PayValue", 80}}, "InvalidRequest"},
        {"SubtractGlobalBattleCost", json{{"PayCode", "CO"}, {"PayValue", 79}}, "PriceMismatch"},
        {"SubtractGlobalBattleCost", json{{"PayCode", "CO"}, {"PayValue", 0}}, "PriceMismatch"},
        {"SubtractGlobalBattleCost", json{{"PayCode", "CO"}, {"PayValue", 80}}, "InsufficientFunds"},
        {"SubtractGlobalBattleCost", std::nullopt, "InvalidRequest"},
        {"SubtractJoinedBattery", json::object(), "InvalidRequest"},
        {"PushPaperData", with(paper, "PaperNum", 0), "InvalidAmount"},
        {"PushPaperData", with(paper, "PaperNum", 4), "InsufficientFunds"},
        {"PushPaperData", with(paper, "UserLevel", -1), "InvalidAmount"},
        {"PushPaperData", with(paper, "GoldNum", -1), "InvalidAmount"},
        {"PushPaperData", with(paper, "UserLevel", 2147483647), "InvalidAmount"},  // the stored total is 5
        {"PushPaperData", with(paper, "CatalogVersion", nullptr), "InvalidRequest"},
        {"UpdateItemMark", json{{"ItemInstanceId", "no-such-item"}, {"Data", {{"IsMark", "False"}}}},
         "ItemNotFound"},
        {"UpdateItemMark", json{{"ItemInstanceId", theirs}, {"Data", {{"IsMark", "False"}}}}, "ItemNotFound"},
        {"UpdateItemMark", json{{"ItemInstanceId", part}, {"Data", {{"ItemLevel", "99"}}}}, "InvalidRequest"},
        {"UpdateItemMark",
         json{{"ItemInstanceId", part}, {"Data", {{"IsMark", "False"}, {"ItemLevel", "99"}}}},
         "InvalidRequest"},
        {"UpdateItemMark", json{{"ItemInstanceId", part}, {"Data", {{"IsMark", "maybe"}}}}, "InvalidRequest"},
        {"UpdateItemMark", json{{"ItemInstanceId", part}, {"Data", json::object()}}, "InvalidRequest"},
    };
    // Must come before the snapshots, since it succeeds and changes the account: it stores the
    // total of 5 and spends one of the three papers, leaving 2 against the 4 that a case asks for.
    ASSERT_FALSE(Call("PushPaperData", with(paper, "UserLevel", 5)).Failed());  // a stored total of 5
    // Taken once for all the cases. A refused call that wrote something fails the comparison after
    // the loop, but that comparison does not say which case did it.
    const json before = Snapshot(*client);
    const json theirsBefore = Snapshot(*other);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + (c.argument ? c.argument->dump() : "none"));
        const FunctionResult refused = Call(c.function, c.argument);
        ASSERT_TRUE(refused.Failed());
        EXPECT_EQ(refused.Error->Error, c.error) << refused.Error->Message;
    }
    EXPECT_EQ(Snapshot(*client), before);
    EXPECT_EQ(Snapshot(*other), theirsBefore);
}

TEST_F(AccountFunctionsTest, StoredValuesThatAreNoNumberStopTheCall) {
    const struct {
        const char* what;
        // Puts the unusable value in place. It is a callable run inside the loop, so that the
        // snapshot for its row is taken after the bad value is stored.
        std::function<void()> store;
        const char* function;
        json argument;
    } cases[] = {
        {"price step",
         [&] {
             ASSERT_FALSE(Call("SetReadOnlyData", json{{"Data", {{"RankingTicket_Cost", "two"}}}}).Failed());
         },
         "SubtractGlobalBattleCost", json{{"PayCode", "CO"}, {"PayValue", 80}}},
        {"total experience",
         [&] {
             // An assertion that fails in here leaves only this lambda, not the test; the checks
             // in the loop still run afterwards.
             ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                             client->WritePlayerData({{"UserLevel", "-12"}}, ok, fail);
                         }).value);
         },
         "PushPaperData",
         json{{"CatalogVersion", "ver_0.1"}, {"UserLevel", 1}, {"GoldNum", 1}, {"PaperNum", 1}}},
    };
    // Enough papers for the second row, so its refusal cannot be a lack of funds.
    ASSERT_FALSE(Call("GetCurrency", json{{"Key", "PC"}, {"Num", 5}}).Failed());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.store();
        const json before = Snapshot(*client);
        const FunctionResult refused = Call(c.function, c.argument);
        ASSERT_TRUE(refused.Failed());
        // Both arguments are well formed, and the error code says so: the fault lies in the stored
        // value, not in the request, so it is not InvalidRequest.
        EXPECT_EQ(refused.Error->Error, "FunctionFailed");
        EXPECT_EQ(Snapshot(*client), before);
    }
}

// The fixture's tests above count on these values: one battery an entry, and the price steps of
// the ranked entries. Changing the shipped file means changing them too.
TEST(AccountRules, TheShippedRulesLoad) {
    const AccountRules rules = LoadAccountRules(SourceFolder() + "/content/backend");
    EXPECT_EQ(rules.ChapterEntryBattery, 1);
    EXPECT_EQ(rules.GlobalBattleCostCode, "CO");
    EXPECT_EQ(rules.GlobalBattleCosts, (std::vector<int64_t>{80, 160, 300, 400}));
}

TEST(AccountRules, MalformedRulesAreReportedWithTheirFile) {
    const struct {
        // Null stands for no file at all, which is told apart from a file whose text is not a JSON
        // object.
        const char* text;
        const char* problem;
    } cases[] = {
        {nullptr, "cannot be read"},
        {"[1, 2]", "must hold a JSON object"},
        {"{not json", "must hold a JSON object"},
        {R"({"ChapterEntryBattery": 0, "GlobalBattleCostCode": "CO", "GlobalBattleCosts": [80]})",
         "\"ChapterEntryBattery\" must be a whole number from 1"},
        {R"({"ChapterEntryBattery": 1, "GlobalBattleCostCode": "XX", "GlobalBattleCosts": [80]})",
         "\"GlobalBattleCostCode\" must be a currency code"},
        {R"({"ChapterEntryBattery": 1, "GlobalBattleCostCode": "CO", "GlobalBattleCosts": []})",
         "\"GlobalBattleCosts\" must be a list of at least one entry"},
        {R"({"ChapterEntryBattery": 1, "GlobalBattleCostCode": "CO", "GlobalBattleCosts": [80, -1]})",
         "every price of \"GlobalBattleCosts\""},
        {R"({"ChapterEntryBattery": 1, "GlobalBattleCostCode": "CO"})",
         "\"GlobalBattleCosts\" must be a list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        // A new folder for each case; otherwise the file of one case could be read by the next.
        TempFolder folder;
        if (c.text) Write(folder.File("rules/account.json"), c.text);
        try {
            LoadAccountRules(folder.Path());
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            // The message must name the file as well as the problem, since the exception text is
            // what the reader has to find the faulty rule with.
            EXPECT_NE(std::string(e.what()).find("rules/account.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
}

TEST(AccountRules, AFolderWithoutRulesServesNoAccountFunction) {
    // Has to exist before the registration below, because the warning is logged while the
    // functions are being registered.
    engine::LogCapture log;
    TestBackend backend;
    RegisterGameFunctions(backend.Service().Functions(), backend.ContentFolder());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "has no rules/account.json"));
    const auto client = backend.SignedIn("no-rules");
    const FunctionResult answer = CallFunction(backend, *client, "SubtractJoinedBattery");
    ASSERT_TRUE(answer.Failed());
    EXPECT_EQ(answer.Error->Error, "UnknownFunction");

    // With the rules in place they are served.
    Write(backend.ContentFolder() + "/rules/account.json",
          R"({"ChapterEntryBattery": 2, "GlobalBattleCostCode": "CO", "GlobalBattleCosts": [80]})");
    // Registering again on the running service adds the function for a client that is already
    // signed in. The rule's 2 batteries are taken from the starting 5, leaving 3, which shows that
    // the price came from the file.
    RegisterGameFunctions(backend.Service().Functions(), backend.ContentFolder());
    EXPECT_EQ(CallFunction(backend, *client, "SubtractJoinedBattery").Result["result"]["Balance"], 3);
}

// Today's mission counts grow by known missions only, each by 1 up to the rules' bound; a bad call
// changes nothing.
TEST_F(AccountFunctionsTest, UpdateDailyMissionCountAddsKnownMissionsWithinTheBound) {
    // The counts are JSON text stored under one read-only key. Before the first accepted call the
    // key may be missing, which reads as an empty object.
    const auto counts = [&] {
        const json readOnly = Snapshot(*client)["ReadOnly"];
        return readOnly.contains("DailyMissionInfos") ? json::parse(readOnly["DailyMissionInfos"].get<std::string>())
                                                      : json::object();
    };
    // The mission record travels as text inside the argument, so it is dumped to a string first
    // and becomes one field of the outer object.
    const auto call = [&](const json& datas) { return Call("UpdateDailyMissionCount", json{{"Datas", datas.dump()}}); };
    ASSERT_FALSE(call(json{{"KillMonster", 40}, {"ChapterClear_2", 1}}).Failed());
    // KillMonster is already at 40 and grows to 42, while KillBoss has no count yet and starts
    // from this call.
    ASSERT_FALSE(call(json{{"KillMonster", 2}, {"KillBoss", 1}}).Failed());
    EXPECT_EQ(counts(), json({{"KillMonster", 42}, {"ChapterClear_2", 1}, {"KillBoss", 1}}));

    // The unknown mission comes together with a valid KillMonster. If the function wrote entry by
    // entry, the count would be 43 after the refusal; the final check still expects 42.
    const struct {
        const char* what;
        std::optional<json> argument;
        const char* error;
    } refused[] = {
        {"no argument", std::nullopt, "InvalidRequest"},
        {"not JSON", json{{"Datas", "{"}}, "InvalidRequest"},
        {"empty", json{{"Datas", "{}"}}, "InvalidRequest"},
        {"an unknown mission", json{{"Datas", json{{"KillMonster", 1}, {"Nope", 1}}.dump()}}, "InvalidRequest"},
        {"zero", json{{"Datas", json{{"KillBoss", 0}}.dump()}}, "InvalidAmount"},
        {"negative", json{{"Datas", json{{"KillBoss", -3}}.dump()}}, "InvalidAmount"},
        {"past the bound", json{{"Datas", json{{"KillMonster", 2001}}.dump()}}, "InvalidAmount"},
        {"not a number", json{{"Datas", json{{"KillBoss", "1"}}.dump()}}, "InvalidAmount"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const FunctionResult answer = Call("UpdateDailyMissionCount", c.argument);
        ASSERT_TRUE(answer.Failed());
        EXPECT_EQ(answer.Error->Error, c.error);
    }
    EXPECT_EQ(counts(), json({{"KillMonster", 42}, {"ChapterClear_2", 1}, {"KillBoss", 1}}));
}

}  // namespace
}  // namespace backend::testing
