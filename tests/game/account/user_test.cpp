// The account record's currency table and defaults, the JSON forms of the records stored with it, and the
// wire records the account sends.
#include "game/account/user.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

#include "engine/core/log.h"
#include "game/account/backend_protocol.h"

namespace korvane_test {
namespace {

using namespace Infos;
using nlohmann::json;

// A fresh record takes the same set, subtract and add steps for each row of the table. "CO" goes
// 3, 2, 12, -8, while "BA" counts in units of five and goes 15, 10, 60, -40.
TEST(UserRecord, CurrencyOperationsChangeTheirOwnFieldAndTheBatteryByFive) {
    struct Case {
        const char* code;
        // The accessors return int64_t so that balances of different widths share one table. The
        // brace form int64_t{...} compiles only for a lossless conversion, so it also guards
        // against a field growing past that type.
        std::function<int64_t(const User&)> field;
    };
    // A currency added to this table gets both checks at once: its own arithmetic, and that
    // operations on the other codes leave it alone.
    const Case codes[] = {
        {"CO", [](const User& u) { return u.Core; }},
        {"GD", [](const User& u) { return u.Gold; }},
        {"PC", [](const User& u) { return int64_t{u.PaperCount}; }},
        {"RN", [](const User& u) { return int64_t{u.RoboPartKey_Normal}; }},
        {"RR", [](const User& u) { return int64_t{u.RoboPartKey_Rare}; }},
        {"PN", [](const User& u) { return int64_t{u.PilotKey_Normal}; }},
        {"PR", [](const User& u) { return int64_t{u.PilotKey_Rare}; }},
        {"RC", [](const User& u) { return int64_t{u.RankingCoin}; }},
        {"RT", [](const User& u) { return int64_t{u.RankingTicket}; }},
        {"BA", [](const User& u) { return u.Battery; }},
    };
    for (const Case& c : codes) {
        SCOPED_TRACE(c.code);
        // The std::string makes this a comparison of text; == on two const char* would compare
        // addresses.
        const int64_t scale = std::string(c.code) == "BA" ? 5 : 1;
        // The record is made anew for each code because the inner loop expects the other balances
        // still at 0, which a record used by an earlier code would no longer satisfy.
        User user;
        user.SetCurrency(c.code, 3);
        EXPECT_EQ(c.field(user), 3 * scale);
        user.SubtractCurrency(c.code, 1);
        EXPECT_EQ(c.field(user), 2 * scale);
        user.AddCurrency(c.code, 10);
        EXPECT_EQ(c.field(user), 12 * scale);
        user.SubtractCurrency(c.code, 20);  // no clamp at 0
        EXPECT_EQ(c.field(user), -8 * scale);
        // Every other balance stays where it was.
        for (const Case& other : codes) {
            // Both references point into the same array, so comparing addresses tells whether they
            // are the same row. The std::function members could not be compared with each other.
            if (&other != &c) {
                EXPECT_EQ(other.field(user), 0) << other.code;
            }
        }
    }
}

TEST(UserRecord, TheBalanceEdgeCases) {
    User user;
    // The amount is a number of units, not the stored value: setting 3 stores 15, and taking 1
    // away removes 5 and leaves 10.
    user.SetCurrency("BA", 3);
    EXPECT_EQ(user.Battery, 15);
    user.SubtractCurrency("BA", 1);
    EXPECT_EQ(user.Battery, 10);
    user.AddCurrency("CO", 100);
    EXPECT_EQ(user.Core, 100);
    user.Gold = 5;
    user.SubtractCurrency("GD", 10);
    EXPECT_EQ(user.Gold, -5);

    // The 32-bit balances keep the result in their own width.
    user.PaperCount = INT_MAX;
    // The sum wraps from the largest int to the smallest. Signed int overflow is undefined in C++,
    // so an implementation has to form the sum in a wider or unsigned type and then bring it back
    // to 32 bits.
    user.AddCurrency("PC", 1);
    EXPECT_EQ(user.PaperCount, INT_MIN);
}

TEST(UserRecord, EndAndUnknownCodesChangeNothing) {
    engine::LogCapture log;
    User user;
    // Starting from 7 makes a stray write visible: a wrongly accepted add of 5 would give 12, and
    // a wrongly accepted set would give 5.
    user.Core = 7;
    // "End" is the name of the enum's closing value, "XX" is unknown, "co" shows that case
    // matters, and the empty text must be refused like the rest.
    for (const char* code : {"End", "XX", "co", ""}) {
        user.AddCurrency(code, 5);
        user.SetCurrency(code, 5);
    }
    EXPECT_EQ(user.Core, 7);
    EXPECT_EQ(user.Battery, 0);
    // Both searches include the quotation marks, so they look for the code as the message quotes
    // it. "End" is ignored silently, whereas an unknown code leaves a warning.
    EXPECT_FALSE(log.Contains(engine::LogLevel::Warning, "\"End\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "\"XX\" is no currency code"));
}

TEST(UserRecord, ANewRecordHasItsDefaults) {
    const User user;
    EXPECT_TRUE(user.IsTutorial);
    EXPECT_TRUE(user.IsShowPopup);
    EXPECT_EQ(user.GlobalBattlePosition, -1);
    EXPECT_EQ(user.RankLocationPosition, -1);
    EXPECT_EQ(user.ClearInfo, ClearInfo{});
    EXPECT_EQ(user.ClearInfo.ClearHardStage, 0);
    // The parentheses around the array are needed: the preprocessor would otherwise split the
    // macro's arguments at the comma in std::array<int, 6>.
    EXPECT_EQ(user.DailyShopInfo.count_cores, (std::array<int, 6>{}));
    EXPECT_EQ(user.DailyShopInfo.count_admobs, (std::array<int, 6>{}));
    EXPECT_TRUE(user.PartSetList.empty() && user.TimeRewardInfos.empty() && user.AchievementsInfos.empty());
    EXPECT_FALSE(user.QuitGame.has_value());
    EXPECT_FALSE(user.GlobalRecordDatas.has_value());
    EXPECT_FALSE(user.GlobalBattleLocation.has_value());
    EXPECT_EQ(user.HasBattlePass, UserResult::NotUpdate);
    EXPECT_EQ(user.BatteryTimer, engine::TimeSpan());
}

TEST(StoredRecords, JsonTextsKeepTheFieldOrderAndReadBack) {
    // Four different numbers are used so that two swapped fields cannot cancel out in the text or
    // in the record read back.
    ClearInfo clear{3, 12, 1, 4};
    // The text is compared exactly because key order is part of the result. A plain nlohmann::json
    // object sorts its keys and would put ClearHardChapter first, and comparing parsed objects
    // would not notice the difference.
    EXPECT_EQ(ToJsonText(clear),
              R"({"ClearNormalChapter":3,"ClearNormalStage":12,"ClearHardChapter":1,"ClearHardStage":4})");
    EXPECT_EQ(json::parse(ToJsonText(clear)).get<ClearInfo>(), clear);

    DailyShopInfo shop;
    // Entries at index 2 and at the last index, 5, show that positions are kept and that the
    // unused slots are still written as 0.
    shop.count_cores[2] = 1;
    shop.count_admobs[5] = 3;
    EXPECT_EQ(ToJsonText(shop), R"({"count_cores":[0,0,1,0,0,0],"count_admobs":[0,0,0,0,0,3]})");
    EXPECT_EQ(json::parse(ToJsonText(shop)).get<DailyShopInfo>(), shop);

    PartSet set;
    set.pilotName = "Juin";
    set.PartSetArr[0] = "a1";
    // An empty text and a slot without a value are different states. Slot 3 is written as "" and
    // the untouched slots as null, and reading back has to keep them apart.
    set.PartSetArr[3] = "";
    EXPECT_EQ(ToJsonText(set), R"({"pilotName":"Juin","PartSetArr":["a1",null,null,"",null,null]})");
    EXPECT_EQ(json::parse(ToJsonText(set)).get<PartSet>(), set);
}

TEST(StoredRecords, ReadingKeepsDefaultsForWhatIsMissingAndRefusesWrongTypes) {
    EXPECT_EQ(json::parse(R"({"ClearHardChapter": 2})").get<ClearInfo>(), (ClearInfo{0, 0, 2, 0}));

    // Short lists fill the first slots; extra slots are ignored rather than written past the six.
    const auto shop = json::parse(R"({"count_cores": [4, 5], "count_admobs": [1, 1, 1, 1, 1, 1, 9, 9]})")
                          .get<DailyShopInfo>();
    EXPECT_EQ(shop.count_cores, (std::array<int, 6>{4, 5, 0, 0, 0, 0}));
    // Eight numbers were given, so the two 9s fall beyond the array and must be dropped without an
    // error.
    EXPECT_EQ(shop.count_admobs, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));

    const auto set = json::parse(R"({"PartSetArr": ["x", null]})").get<PartSet>();
    EXPECT_EQ(set.pilotName, "");
    EXPECT_EQ(set.PartSetArr[0], "x");
    EXPECT_FALSE(set.PartSetArr[1].has_value());

    // The cases cover a wrong type for a number, for a list and for a list entry, then numbers an
    // int cannot hold. Those last ones need a check of their own in the reader: the library's
    // get<int>() converts 3.5 to 3 by a plain cast, and it does not throw for 3000000000, which is
    // above the limit of 2147483647.
    for (const char* bad : {R"({"ClearNormalStage": "3"})", R"({"count_cores": 3})", R"({"PartSetArr": [5]})",
                            R"({"PartSetArr": "a1"})", R"({"ClearNormalStage": 2.5e101})",
                            R"({"ClearHardStage": 3.5})", R"({"ClearHardStage": 3000000000})",
                            R"({"count_cores": [1, -1e300]})"}) {
        // Parsing stays outside EXPECT_THROW. A syntax error is also a json::exception, so inside
        // the block a malformed text would pass for a refused type.
        const json parsed = json::parse(bad);
        EXPECT_THROW(
            {
                if (parsed.contains("PartSetArr"))
                    parsed.get<PartSet>();
                else if (parsed.contains("count_cores"))
                    parsed.get<DailyShopInfo>();
                else
                    parsed.get<ClearInfo>();
            },
            json::exception)
            << bad;
    }
}

TEST(WireRecords, CurrencyCodesByNameAndValue) {
    const std::pair<const char*, int> codes[] = {{"CO", 0}, {"GD", 1}, {"BA", 2}, {"PC", 3}, {"RN", 4},
                                                 {"RR", 5}, {"PN", 6}, {"PR", 7}, {"RC", 8}, {"RT", 9}};
    for (const auto& [name, value] : codes) {
        // ASSERT ends the test here when the name is not found, because dereferencing an empty
        // optional on the next line would be undefined.
        ASSERT_TRUE(ParseCurrencyCode(name).has_value()) << name;
        EXPECT_EQ(static_cast<int>(*ParseCurrencyCode(name)), value) << name;
    }
    // End stands one past RT, so its value equals the number of codes. It is still no currency,
    // and the parser turns its name down.
    EXPECT_EQ(static_cast<int>(CurrencyCode::End), 10);
    EXPECT_FALSE(ParseCurrencyCode("End").has_value());
    EXPECT_FALSE(ParseCurrencyCode("ba").has_value());
    EXPECT_EQ(GameDataKey::DropTable(3), "DropTable_3_0.4");
    EXPECT_TRUE(ItemClass::IsPackage("Package_Pilot"));
    EXPECT_FALSE(ItemClass::IsPackage("RoboPart"));
}

TEST(WireRecords, ArgumentRecordsAreWrittenWithTheirFieldsInOrder) {
    // The keys of the text that goes out, in the order they are written.
    const auto keys = [](const nlohmann::ordered_json& record) {
        std::vector<std::string> names;
        // The record is written out and parsed again as ordered_json, which keeps the keys in the
        // order of the text. Parsing into plain json would sort them and hide a changed order.
        const auto text = nlohmann::ordered_json::parse(record.dump());
        for (const auto& [key, value] : text.items()) names.push_back(key);
        return names;
    };
    using Keys = std::vector<std::string>;
    using Out = nlohmann::ordered_json;
    // The records are default-constructed, so the lists also prove that empty texts, empty lists
    // and zeros are written rather than left out.
    const std::pair<Out, Keys> cases[] = {
        {Out(InitNewUserArgs{}), Keys{"Nickname", "Language", "PartSetList"}},
        {Out(CurrencyArgs{}), Keys{"Key", "Num"}},
        {Out(GlobalBattleCostArgs{}), Keys{"PayCode", "PayValue"}},
        {Out(PushPaperDataArgs{}), Keys{"CatalogVersion", "UserLevel", "GoldNum", "PaperNum"}},
        {Out(UpdateItemMarkArgs{}), Keys{"ItemInstanceId", "Data"}},
        {Out(ReceiveMailArgs{}), Keys{"MailIdx"}},
        {Out(DailyMissionCountArgs{}), Keys{"Datas"}},
        {Out(DailyMissionPointArgs{}), Keys{"MissionIdx", "DayCount"}},
        {Out(DailyMissionRewardArgs{}), Keys{"MissionPoint", "BattlePass", "DayCount", "ViewAdmob"}},
        {Out(ChangePartSetArgs{}), Keys{"CurrentpartsetIDX"}},
        {Out(PushItemsArgs{}), Keys{"CatalogVersion", "ItemGrants", "ItemIDs", "CoreNum", "GoldNum",
                                    "PaperNum", "Battery", "PartKey_N", "PartKey_R", "PilotKey_N",
                                    "PilotKey_R", "RankingTicket", "RankingCoin", "UserLevel"}},
        {Out(GrantBasicItemsArgs{}), Keys{"CatalogVersion", "ItemGrants"}},
        {Out(PurchaseGachaArgs{}),
         Keys{"StoreVersion", "ItemGrants", "ItemIDs", "CoreNum", "GoldNum", "PaperNum", "Battery",
              "PartKey_N", "PartKey_R", "PilotKey_N", "PilotKey_R", "RankingTicket", "RankingCoin",
              "UserLevel", "ProductId", "PayCode"}},
        {Out(UpdateItemCustomDataArgs{}), Keys{"UpdateData"}},
        {Out(BuildUpPartsArgs{}), Keys{"RevokeList", "PartRank", "newItemOption", "ItemInstanceId"}},
        {Out(DecompositionArgs{}), Keys{"RevokeList"}},
        {Out(DecompositionGrantArgs{}), Keys{"RevokeList", "ItemIDs"}},
        {Out(LevelUpPartsArgs{}),
         Keys{"GoldNum", "ConsumeItemId", "ConsumeCount", "ItemLevel", "ItemInstanceId"}},
        {Out(PilotItemArgs{}), Keys{"CatalogVersion", "ItemGrants", "ItemIDs"}},
        {Out(UpgradePilotArgs{}), Keys{"CatalogVersion", "ItemInstanceId", "ItemRank", "ItemIDs"}},
        {Out(LevelUpPilotArgs{}),
         Keys{"PilotLevel", "AbilityPoint", "ItemInstanceId", "ConsumeItemId", "ConsumeCount", "GoldNum"}},
        {Out(AbilityPilotArgs{}), Keys{"AbilityPoint", "AbilityLevel", "ItemInstanceId"}},
        {Out(GlobalBattleScoreArgs{}), Keys{"Score", "GlobalBattleData", "Location"}},
        {Out(GlobalBattleLeaderBoardArgs{}), Keys{"isLocation", "Location"}},
        {Out(GlobalBattlePlayerRankArgs{}), Keys{"Location"}},
        {Out(LeaderBoardPlayerArgs{}), Keys{"StartIdx", "EndIdx", "PlayerIds"}},
    };
    for (const auto& [record, expected] : cases) EXPECT_EQ(keys(record), expected) << record.dump();

    // 5000000000 does not fit in 32 bits, so this line also holds GoldNum to a 64-bit type.
    EXPECT_EQ(Out(PushPaperDataArgs{"ver_0.1", 30, 5000000000, 2}).dump(),
              R"({"CatalogVersion":"ver_0.1","UserLevel":30,"GoldNum":5000000000,"PaperNum":2})");
    // The outer keys keep their written order, but the entries of ItemIDs come out sorted by key:
    // s2 is given first and s1 is written first.
    EXPECT_EQ(Out(UpgradePilotArgs{"ver_0.1", "p1", 3, {{"s2", 1}, {"s1", 0}}}).dump(),
              R"({"CatalogVersion":"ver_0.1","ItemInstanceId":"p1","ItemRank":3,"ItemIDs":{"s1":0,"s2":1}})");
}

TEST(WireRecords, ValuesTravelWithTheirJsonTypes) {
    PushItemsArgs items;
    items.CatalogVersion = "ver_0.1";
    items.ItemGrants.push_back(ItemGrant{"P1", "RoboPart", "Cha_AL_Gun", {{"IsMark", "True"}}});
    // The pairs become one object keyed by the stack's id. A count of 0 has to stay in it as a
    // number.
    items.ItemIDs = {{"stack-1", 0}, {"stack-2", 7}};
    items.Battery = 3;
    // Plain json is enough here, since object comparison ignores key order and this test is about
    // value types.
    const json sent = items;
    EXPECT_EQ(sent["ItemGrants"][0], json::parse(R"({"PlayerId": "P1", "ItemId": "RoboPart",
        "Annotation": "Cha_AL_Gun", "Data": {"IsMark": "True"}})"));
    EXPECT_EQ(sent["ItemIDs"], json::parse(R"({"stack-1": 0, "stack-2": 7})"));
    EXPECT_EQ(sent["Battery"], 3);

    const json user = InitNewUserArgs{"Kim", 18, "[]"};
    // PartSetList travels as a text that itself contains JSON, so "[]" must arrive as a string and
    // not as an empty array.
    EXPECT_EQ(user, json::parse(R"({"Nickname": "Kim", "Language": 18, "PartSetList": "[]"})"));
    EXPECT_EQ(json(GlobalBattleLeaderBoardArgs{true, "Europe"})["isLocation"], true);
    // The flag inside Data is the text "False", in contrast to isLocation above, which is a real
    // JSON boolean.
    EXPECT_EQ(json(UpdateItemMarkArgs{"i1", {{"IsMark", "False"}}})["Data"],
              json::parse(R"({"IsMark": "False"})"));
}

}  // namespace
}  // namespace korvane_test
