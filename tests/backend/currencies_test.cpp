// Currencies: recharge over (test) time up to the cap, payments and grants around the cap, and the timer the
// client shows.
#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

// The rows are one continuous story on a single account: each starts from the balance and timer
// the row before it left, so they can't be reordered or removed alone.
TEST(CurrencyRecharge, BatteryFollowsTheClockAndTheCap) {
    TestBackend backend;
    auto client = backend.SignedIn("battery-device");
    // Battery in the test content: starts full at 5, one unit per 600 s up to 5.
    const struct {
        const char* step;
        int advanceSeconds;
        const char* function;  // "PayCurrency" or "AddCurrency", or none
        int amount;
        // Checked twice when the row calls a function: in the function's own answer and in the
        // inventory read after it.
        int64_t balance;
        // Seconds until the next unit arrives, or 0 when the balance is at or above the cap and no
        // timer runs.
        int64_t secondsToRecharge;
    } steps[] = {
        {"a new account is full", 0, nullptr, 0, 5, 0},
        {"paying below the cap starts the timer", 0, "PayCurrency", 2, 3, 600},
        {"a second early nothing has arrived", 599, nullptr, 0, 3, 1},
        {"the unit arrives on time", 1, nullptr, 0, 4, 600},
        {"half way to the next", 300, nullptr, 0, 4, 300},
        {"paying below the cap keeps the interval", 0, "PayCurrency", 1, 3, 300},
        {"the interval ends", 300, nullptr, 0, 4, 600},
        {"long waits stop at the cap", 6000, nullptr, 0, 5, 0},
        {"and stay there", 6000, nullptr, 0, 5, 0},
        {"grants may pass the cap", 0, "AddCurrency", 10, 15, 0},
        {"above the cap nothing recharges", 6000, nullptr, 0, 15, 0},
        {"dropping below the cap restarts the timer", 0, "PayCurrency", 11, 4, 600},
        {"and fills up again", 600, nullptr, 0, 5, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // The clock moves before the call, so a payment meets the balance already recharged for
        // the time that passed. After 300 s of an interval, paying 1 from 4 leaves 3 with 300 s
        // still to go, not a new 600.
        backend.Clock().Advance(std::chrono::seconds(step.advanceSeconds));
        // Rows without a function only wait and read, which shows that the read itself accounts
        // for the elapsed time.
        if (step.function) {
            const FunctionResult result =
                CallFunction(backend, *client, step.function, json{{"Key", "BA"}, {"Num", step.amount}});
            ASSERT_FALSE(result.Failed()) << result.Error->Message;
            EXPECT_EQ(result.Result["Balance"], step.balance);
        }
        auto inventory = Await<InventoryResult>(backend.Queue(),
                                                [&](auto ok, auto fail) { client->ReadInventory(ok, fail); });
        ASSERT_TRUE(inventory.value);
        EXPECT_EQ(inventory.value->Currencies.at("BA"), step.balance);
        EXPECT_EQ(inventory.value->RechargeTimes.at("BA").SecondsToRecharge, step.secondsToRecharge);
        // CO doesn't recharge, so it must have no timer entry at all, rather than one that reads
        // 0.
        EXPECT_EQ(inventory.value->RechargeTimes.count("CO"), 0u);
    }
}

// Both accounts pay their battery down to 0, the second 400 s after the first, and are read at 700
// s. The early one got a unit at 600 s and is 100 s into the next, so 500 s remain; the late one
// has waited 300 s of its first 600.
TEST(CurrencyRecharge, EachPlayerRechargesOnItsOwnClock) {
    TestBackend backend;
    auto early = backend.SignedIn("early");
    ASSERT_FALSE(CallFunction(backend, *early, "PayCurrency", json{{"Key", "BA"}, {"Num", 5}}).Failed());
    backend.Clock().Advance(std::chrono::seconds(400));
    auto late = backend.SignedIn("late");
    ASSERT_FALSE(CallFunction(backend, *late, "PayCurrency", json{{"Key", "BA"}, {"Num", 5}}).Failed());
    backend.Clock().Advance(std::chrono::seconds(300));

    // Returns balance and timer as a pair, so one comparison checks both and a unit that arrived
    // can't hide a wrong remainder.
    const auto balance = [&](BackendClient& client) {
        auto inventory = Await<InventoryResult>(backend.Queue(),
                                                [&](auto ok, auto fail) { client.ReadInventory(ok, fail); });
        return std::pair(inventory.value->Currencies.at("BA"),
                         inventory.value->RechargeTimes.at("BA").SecondsToRecharge);
    };
    using BalanceAndTimer = std::pair<int64_t, int64_t>;
    EXPECT_EQ(balance(*early), BalanceAndTimer(1, 500));
    EXPECT_EQ(balance(*late), BalanceAndTimer(0, 300));
}

}  // namespace
}  // namespace backend::testing
