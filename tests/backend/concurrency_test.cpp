// Many clients at once: each request is one transaction, so concurrent changes to one account all count,
// other accounts are untouched, and every granted instance gets its own id.
#include <set>

#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// Each test instance builds its own backend for the transport named by the parameter, so accounts
// and balances don't carry over from one run to the next.
class ConcurrencyTest : public ::testing::TestWithParam<TransportKind> {
protected:
    TestBackend backend{GetParam()};
};

TEST_P(ConcurrencyTest, ConcurrentClientsLoseNoUpdate) {
    constexpr int kPlayers = 6;
    constexpr int kSharedClients = 3;  // clients signed in to player 0's account
    constexpr int kIncrements = 40;
    constexpr int kGrants = 10;
    std::vector<std::unique_ptr<BackendClient>> clients;
    // Client p belongs to player p for the first kPlayers entries. The extra sign-ins to account 0
    // are appended after them, so clients[kPlayers] is the second client of player 0; the checks
    // below rely on this order.
    for (int p = 0; p < kPlayers; ++p) clients.push_back(backend.SignedIn("crowd-" + std::to_string(p)));
    for (int s = 1; s < kSharedClients; ++s) clients.push_back(backend.SignedIn("crowd-0"));
    ASSERT_EQ(clients[kPlayers]->PlayerId(), clients[0]->PlayerId());

    // Plain ints are enough here, because the callbacks run on this thread while PumpUntil drains
    // the queue.
    int answered = 0;
    int failures = 0;
    const auto count = [&](const FunctionResult& result) {
        ++answered;
        failures += result.Failed();
    };
    // A failed request counts as answered too, so the wait below ends and the failure count is
    // reported instead of a timeout.
    const auto fail = [&](const BackendError&) {
        ++answered;
        ++failures;
    };
    for (auto& client : clients) {
        const json grant{
            {"CatalogVersion", "ver_0.1"},
            {"ItemGrants", json::array({ItemGrant{client->PlayerId(), "Itm_UP_N_Stamp", "", {}}})}};
        for (int i = 0; i < kIncrements; ++i)
            client->CallServerFunction("Increment", std::nullopt, false, count, fail);
        for (int i = 0; i < kGrants; ++i) client->CallServerFunction("GrantItems", grant, false, count, fail);
    }
    // With 6 + 2 clients sending 40 + 10 calls each, this is 400.
    const int total = static_cast<int>(clients.size()) * (kIncrements + kGrants);
    ASSERT_TRUE(PumpUntil(backend.Queue(), [&] { return answered == total; }));
    EXPECT_EQ(failures, 0);

    std::set<std::string> instanceIds;
    for (int p = 0; p < kPlayers; ++p) {
        SCOPED_TRACE(p);
        auto combined = Await<CombinedInfo>(backend.Queue(), [&](auto ok, auto fail) {
            clients[p]->ReadCombined(CombinedInfoRequest{clients[p]->PlayerId()}, ok, fail);
        });
        ASSERT_TRUE(combined.value);
        // Player 0 has three clients, so its counter must reach 120, its gold 1120 and its
        // inventory 30 items; the others end at 40, 1040 and 10.
        const int share = p == 0 ? kSharedClients : 1;
        EXPECT_EQ(combined.value->PlayerData.at("Counter"), std::to_string(share * kIncrements));
        EXPECT_EQ(combined.value->Currencies.at("GD"), 1000 + share * kIncrements);
        EXPECT_EQ(combined.value->Inventory.size(), static_cast<size_t>(share * kGrants));
        for (const auto& item : combined.value->Inventory) instanceIds.insert(item.ItemInstanceId);
    }
    // 400 - 8 * 40 leaves 80 grants. An id used twice, even by two different players, would make
    // the set smaller.
    EXPECT_EQ(instanceIds.size(),
              static_cast<size_t>(total - static_cast<int>(clients.size()) * kIncrements));
}

INSTANTIATE_TEST_SUITE_P(BothTransports, ConcurrencyTest,
                         ::testing::Values(TransportKind::InProcess, TransportKind::Http), TransportName);

}  // namespace
}  // namespace backend::testing
