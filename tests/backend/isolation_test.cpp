// Two players never see or change each other's account: data, read-only data, items and currencies all follow
// the session, and requests naming the other player are refused without changing anything.
#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

class IsolationTest : public ::testing::TestWithParam<TransportKind> {
protected:
    void SetUp() override {
        alice = backend.SignedIn("alice-device");
        bob = backend.SignedIn("bob-device");
        ASSERT_NE(alice->PlayerId(), bob->PlayerId());
    }

    CombinedInfo Combined(BackendClient& client) {
        auto outcome = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
            client.ReadCombined(CombinedInfoRequest{client.PlayerId()}, ok, fail);
        });
        EXPECT_TRUE(outcome.value);
        return outcome.value.value_or(CombinedInfo{});
    }

    TestBackend backend{GetParam()};
    std::unique_ptr<BackendClient> alice;
    std::unique_ptr<BackendClient> bob;
};

TEST_P(IsolationTest, EachPlayerReadsOnlyWhatItWrote) {
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    alice->WritePlayerData({{"Nickname", "Alice"}, {"UserLevel", "7"}}, ok, fail);
                }).value);
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    bob->WritePlayerData({{"Nickname", "Bob"}}, ok, fail);
                }).value);
    EXPECT_FALSE(
        CallFunction(backend, *alice, "SetReadOnlyData", json{{"Data", {{"UserDaily", "3"}}}}).Failed());
    EXPECT_FALSE(CallFunction(backend, *alice, "AddCurrency", json{{"Key", "GD"}, {"Num", 250}}).Failed());

    const CombinedInfo a = Combined(*alice);
    const CombinedInfo b = Combined(*bob);
    EXPECT_EQ(a.PlayerData, (StringMap{{"Nickname", "Alice"}, {"UserLevel", "7"}}));
    EXPECT_EQ(b.PlayerData, (StringMap{{"Nickname", "Bob"}}));
    EXPECT_EQ(a.Currencies.at("GD"), 1250);
    EXPECT_EQ(b.Currencies.at("GD"), 1000);
    auto bobReadOnly = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
        bob->ReadReadOnlyData(bob->PlayerId(), std::nullopt, ok, fail);
    });
    ASSERT_TRUE(bobReadOnly.value);
    EXPECT_TRUE(bobReadOnly.value->empty());
}

TEST_P(IsolationTest, NamingTheOtherPlayerIsRefused) {
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    alice->WritePlayerData({{"Nickname", "Alice"}}, ok, fail);
                }).value);
    auto combined = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
        bob->ReadCombined(CombinedInfoRequest{alice->PlayerId()}, ok, fail);
    });
    EXPECT_EQ(combined.ErrorCode(), "NotAuthorized");
    EXPECT_EQ(combined.error->HttpStatus, 403);
    auto readOnly = Await<StringMap>(backend.Queue(), [&](auto ok, auto fail) {
        bob->ReadReadOnlyData(alice->PlayerId(), std::nullopt, ok, fail);
    });
    EXPECT_EQ(readOnly.ErrorCode(), "NotAuthorized");

    // A grant record for Alice sent with Bob's session creates nothing for either of them.
    const json grants{{"CatalogVersion", "ver_0.1"},
                      {"ItemGrants", json::array({ItemGrant{alice->PlayerId(), "Itm_UP_N_Stamp", "", {}}})}};
    const FunctionResult grant = CallFunction(backend, *bob, "GrantItems", grants);
    ASSERT_TRUE(grant.Failed());
    EXPECT_EQ(grant.Error->Error, "NotAuthorized");
    EXPECT_TRUE(Combined(*alice).Inventory.empty());
    EXPECT_TRUE(Combined(*bob).Inventory.empty());
}

TEST_P(IsolationTest, AnotherPlayersItemsCannotBeChangedOrRevoked) {
    const json grants{
        {"CatalogVersion", "ver_0.1"},
        {"ItemGrants",
         json::array({ItemGrant{
             alice->PlayerId(), "RoboPart", "Itm_Wp_N_LGun", {{"ItemLevel", "1"}, {"IsMark", "True"}}}})}};
    const FunctionResult granted = CallFunction(backend, *alice, "GrantItems", grants);
    ASSERT_FALSE(granted.Failed());
    const std::string instanceId = granted.Result["ItemGrantResults"][0]["ItemInstanceId"].get<std::string>();

    const FunctionResult modify =
        CallFunction(backend, *bob, "UpdateItemCustomData",
                     json{{"ItemInstanceId", instanceId}, {"Data", {{"ItemLevel", "99"}}}});
    ASSERT_TRUE(modify.Failed());
    EXPECT_EQ(modify.Error->Error, "ItemNotFound");
    const FunctionResult revoke =
        CallFunction(backend, *bob, "RevokeItem", json{{"ItemInstanceId", instanceId}});
    ASSERT_TRUE(revoke.Failed());
    EXPECT_EQ(revoke.Error->Error, "ItemNotFound");

    const auto inventory = Combined(*alice).Inventory;
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0].ItemInstanceId, instanceId);
    EXPECT_EQ(inventory[0].CustomData.at("ItemLevel"), "1");
}

INSTANTIATE_TEST_SUITE_P(BothTransports, IsolationTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), TransportName);

}  // namespace
}  // namespace backend::testing
