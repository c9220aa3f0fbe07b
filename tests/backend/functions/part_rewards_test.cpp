// Parts paid as rewards the server decides: a calendar day, a points-track row and a mail that name a part
// make new parts of its model and rarity, with options the server's own (seeded) source rolls, once per claim.
#include <fstream>

#include "backend/functions/daily_functions.h"
#include "backend/functions/mail_functions.h"
#include "backend/functions/shop_server_fixture.h"

namespace backend::testing {
namespace {

using nlohmann::json;

constexpr const char* kCalendarPart = "Itm_Wp_E_LGun";  // epic weapon, two of it on day 1
constexpr const char* kTrackPart = "Itm_HD_L_Soul";     // legend arm, with 100 gold on the 20-point row
constexpr const char* kMailPart = "Itm_LEG_A_Soul";     // high legs, with 30 core

// The whole file is parsed before it is opened for writing, because opening the output truncates
// it. json::parse throws on a missing or malformed file, so bad content stops the test during
// setup. The temporary output stream closes at the end of its statement, so the file is complete
// when this returns.
void Rewrite(const std::string& path, const std::function<void(json&)>& change) {
    std::ifstream in(path);
    json document = json::parse(in);
    change(document);
    std::ofstream(path) << document.dump();
}

// The shipped content with a part on day 1 of the calendar, on the 20-point row and in an open mail.
void WithPartRewards(const std::string& folder) {
    // Must come first: the rewrites below parse files that this call puts in the folder.
    UseShippedContent(folder);
    Rewrite(folder + "/game_data/DailyReward.txt", [](json& days) {
        // The row is picked by its position in the array, not by its "day" field.
        days[0]["rewardKey1"] = kCalendarPart;
        days[0]["rewardValue1"] = 2;
    });
    Rewrite(folder + "/game_data/DailyMission_Reward.txt", [](json& rows) {
        // "product" holds JSON as text inside the JSON document, hence the dump():
        // {"Itm_HD_L_Soul":1,"Value_ACC_N_Gold":100}.
        for (json& row : rows)
            if (row["point"] == 20) row["product"] = json{{kTrackPart, 1}, {"Value_ACC_N_Gold", 100}}.dump();
    });
    // Replaces the whole mail file with one mail. Its window runs from 2000 to 2100, so the mail
    // is open whatever the backend's clock says within that century.
    std::ofstream(folder + "/rules/mail.json") << json{
        {"Mails",
         {{{"MailKey", "part"}, {"Title", "t"}, {"Message", "m"}, {"From", "2000-01-01T00:00:00.000Z"},
           {"Until", "2100-01-01T00:00:00.000Z"},
           {"Rewards", {{{"ItemId", kMailPart}, {"Count", 1}}, {{"ItemId", "Itm_ACC_N_Core"}, {"Count", 30}}}}}}}}
        .dump();
}

class PartRewardTest : public ShopServerTest {
public:
    PartRewardTest() : ShopServerTest(WithPartRewards) {}

    struct Claim {
        const char* function;
        json argument;  // null: none
        const char* part;
        size_t count;
    };
    // DayCount is worked out from the backend's own clock and daily rules, so the track claim
    // names the period the server is in. The counts add up to four parts: 2 + 1 + 1.
    std::vector<Claim> Claims() {
        const int64_t period = DailyMissionDayCount(LoadDailyRules(backend.ContentFolder()), backend.Clock().Now());
        return {{"ReceiveDailyReward", nullptr, kCalendarPart, 2},
                {"DailyMissionReward", {{"MissionPoint", 20}, {"BattlePass", 0}, {"DayCount", period}}, kTrackPart, 1},
                {"ReceiveMailReward", {{"MailIdx", 1}}, kMailPart, 1}};
    }
    FunctionResult Take(const Claim& claim) {
        return Call(claim.function, claim.argument.is_null() ? std::nullopt : std::optional<json>(claim.argument));
    }
    // Has to run before Take: the track claim needs the 20 points of its row, and GetMailData is
    // called before the mail with index 1 is claimed. A failed ASSERT here leaves this helper but
    // not the calling test.
    void ReadyTheClaims() {
        SetReadOnly({{"DailyMissionPoint", "20"}});
        ASSERT_FALSE(Call("GetMailData").Failed());
    }
    // Reads the account again on each call, so two calls around a claim show what that claim
    // changed.
    std::vector<ItemInstance> Parts() {
        std::vector<ItemInstance> owned;
        for (const ItemInstance& item : Combined().Inventory)
            if (item.ItemClass == "RoboPart") owned.push_back(item);
        return owned;
    }
};

TEST_F(PartRewardTest, EachClaimMakesNewPartsWithRolledOptionsOnce) {
    ReadyTheClaims();
    // Taken before the three claims and compared after them, so the totals also show that no other
    // claim paid gold or core: 100 comes from the track row and 30 from the mail.
    const int64_t gold = Balance("GD"), core = Balance("CO");
    for (const Claim& claim : Claims()) {
        SCOPED_TRACE(claim.function);
        // Counted afresh for each claim, since the earlier claims have already added parts.
        const size_t before = Parts().size();
        const FunctionResult paid = Take(claim);
        ASSERT_FALSE(paid.Failed()) << paid.Error->Message;
        std::vector<std::string> made;
        for (const json& instance : paid.Result["ItemGrantResults"])
            if (instance["ItemClass"] == "RoboPart") made.push_back(instance["ItemInstanceId"]);
        ASSERT_EQ(made.size(), claim.count) << paid.Result.dump();
        for (const std::string& instanceId : made) ExpectNewPart(instanceId, claim.part);
        // The reply named the new parts; this counts the inventory too, so a part made but not
        // reported would show.
        EXPECT_EQ(Parts().size(), before + claim.count);

        const FunctionResult again = Take(claim);
        // A repeat may be refused or may answer {"result": false}, depending on the function. Both
        // pass, and the part count below must hold either way.
        EXPECT_TRUE(again.Failed() || again.Result == json({{"result", false}})) << again.Result.dump();
        EXPECT_EQ(Parts().size(), before + claim.count) << "a repeat makes no part";
    }
    EXPECT_EQ(Balance("GD"), gold + 100) << "the row's other line is paid beside the part";
    EXPECT_EQ(Balance("CO"), core + 30);
}

TEST_F(PartRewardTest, TheSameSeedRollsTheSameOptions) {
    // The options of every part the claims make, in order: a second service of the same seed rolls the same.
    const auto rolled = [](PartRewardTest& test) {
        test.ReadyTheClaims();
        std::vector<std::string> options;
        for (const Claim& claim : test.Claims()) {
            const FunctionResult paid = test.Take(claim);
            EXPECT_FALSE(paid.Failed()) << claim.function;
            // A part without options adds an empty string, so the list keeps one entry per part
            // and the positions stay comparable.
            for (const json& instance : paid.Result["ItemGrantResults"])
                if (instance["ItemClass"] == "RoboPart") options.push_back(instance["CustomData"].value("ItemOptions", ""));
        }
        return options;
    };
    // A second fixture with its own backend, alive beside the running one. TestBody is pure
    // virtual in the gtest base and needs a body before an object can be made, and the using line
    // makes SetUp callable from outside.
    class Second : public PartRewardTest {
    public:
        using PartRewardTest::SetUp;
        void TestBody() override {}
    } second;
    // gtest calls SetUp just for the fixture it runs itself, so this one is set up by hand before
    // it takes a claim.
    second.SetUp();
    const std::vector<std::string> first = rolled(*this);
    // Two from the calendar, one from the track and one from the mail. Without this check two
    // empty lists would also compare equal.
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(rolled(second), first);
}

TEST_F(PartRewardTest, AClaimWhosePartsCannotBePaidKeepsNothing) {
    ReadyTheClaims();
    const json before = Snapshot();
    const struct {
        const char* why;
        json day;
    } faulty[] = {
        {"more parts than one reward makes",
         {{"day", 1}, {"rewardKey1", kCalendarPart}, {"rewardValue1", kMaxRewardParts + 1}}},
        {"a pilot package", {{"day", 1}, {"rewardKey1", "Package_Pilot_Juin"}, {"rewardValue1", 1}}},
    };
    for (const auto& c : faulty) {
        SCOPED_TRACE(c.why);
        // Replaces the calendar with a single row. The table travels as JSON text in "Value", and
        // json::array keeps that one row wrapped in an array.
        ASSERT_FALSE(Call("SetGameData", json{{"Key", "DailyReward"}, {"Value", json::array({c.day}).dump()}})
                         .Failed());
        EXPECT_EQ(Refusal("ReceiveDailyReward"), "FunctionFailed");
    }
    EXPECT_EQ(Snapshot(), before) << "the day stays untaken and no part is made";
}

TEST(PartRewardRules, AMailMayPayAPartUpToTheLimit) {
    TestBackend backend{TransportKind::InProcess, false, UseShippedContent};
    const ItemTable table = LoadItemTable(DefaultTablesFolder(backend.ContentFolder()));
    // Writes mail.json anew and loads it, so each result depends on the two arguments alone.
    const auto mailOf = [&](const std::string& itemId, int64_t count) {
        std::ofstream(backend.ContentFolder() + "/rules/mail.json") << json{
            {"Mails",
             {{{"MailKey", "k"}, {"Title", "t"}, {"Message", "m"}, {"From", "2026-01-01T00:00:00.000Z"},
               {"Until", "2026-01-02T00:00:00.000Z"}, {"Rewards", {{{"ItemId", itemId}, {"Count", count}}}}}}}}
            .dump();
        return LoadMailRules(backend.ContentFolder(), table);
    };
    const auto mails = mailOf(kMailPart, kMaxRewardParts);
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].mail.Rewards, (RewardLines{{kMailPart, kMaxRewardParts}}));
    // The limit is inclusive: kMaxRewardParts loads and one more throws. For a mail this is
    // decided when the rules load, whereas the calendar row above is refused when it is claimed.
    EXPECT_THROW(mailOf(kMailPart, kMaxRewardParts + 1), std::runtime_error);
}

}  // namespace
}  // namespace backend::testing
