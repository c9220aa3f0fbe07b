// Statistics and leaderboards: highest value first with 0-based positions, ties to who got there first,
// boards per region, and the window around the player's own place.
#include "backend_test_support.h"

namespace backend::testing {
namespace {

using nlohmann::json;

class LeaderboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        // name, score, region; later rows reach their score later.
        const struct {
            const char* name;
            int64_t score;
            const char* region;
        } players[] = {
            {"Ann", 500, "EastAsia"}, {"Ben", 900, "Europe"},   {"Cho", 700, "EastAsia"},
            {"Dan", 700, "America"},  {"Eve", 100, "EastAsia"}, {"Fay", 300, "EastAsia"},
            {"Gus", 800, "Europe"},
        };
        for (const auto& player : players) {
            auto client = backend.SignedIn(player.name);
            ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                            client->WriteDisplayName(player.name, ok, fail);
                        }).value);
            ASSERT_TRUE(
                AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    client->UpdateStatistics({{"GlobalBattleScore", player.score}}, player.region, ok, fail);
                }).value);
            backend.Clock().Advance(std::chrono::seconds(1));
            clients[player.name] = std::move(client);
        }
    }

    std::vector<std::string> Ranks(const std::vector<LeaderboardEntry>& rows) {
        std::vector<std::string> names;
        for (const auto& row : rows) names.push_back(row.DisplayName + "@" + std::to_string(row.Position));
        return names;
    }

    std::vector<LeaderboardEntry> Top(const std::string& region, int64_t start, int64_t count) {
        auto outcome = Await<std::vector<LeaderboardEntry>>(backend.Queue(), [&](auto ok, auto fail) {
            clients["Ann"]->ReadLeaderboard("GlobalBattleScore", start, count, region, ok, fail);
        });
        EXPECT_TRUE(outcome.value) << outcome.Report();
        return outcome.value.value_or(std::vector<LeaderboardEntry>{});
    }

    std::vector<LeaderboardEntry> Around(const std::string& player, const std::string& region,
                                         int64_t count) {
        auto outcome = Await<std::vector<LeaderboardEntry>>(backend.Queue(), [&](auto ok, auto fail) {
            clients[player]->ReadLeaderboardAroundPlayer("GlobalBattleScore", count, region, ok, fail);
        });
        EXPECT_TRUE(outcome.value) << outcome.Report();
        return outcome.value.value_or(std::vector<LeaderboardEntry>{});
    }

    TestBackend backend;
    std::map<std::string, std::unique_ptr<BackendClient>> clients;
};

TEST_F(LeaderboardTest, TopBoardsGlobalAndPerRegion) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(Ranks(Top("", 0, 10)), (Names{"Ben@0", "Gus@1", "Cho@2", "Dan@3", "Ann@4", "Fay@5", "Eve@6"}));
    EXPECT_EQ(Ranks(Top("", 2, 2)), (Names{"Cho@2", "Dan@3"}));
    EXPECT_EQ(Ranks(Top("EastAsia", 0, 10)), (Names{"Cho@0", "Ann@1", "Fay@2", "Eve@3"}));
    EXPECT_TRUE(Top("SoutheastAsia", 0, 10).empty());

    const auto rows = Top("Europe", 0, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].PlayerId, clients["Ben"]->PlayerId());
    EXPECT_EQ(rows[0].StatValue, 900);
    EXPECT_EQ(rows[0].Region, "Europe");
}

TEST_F(LeaderboardTest, AroundThePlayer) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(Ranks(Around("Ann", "", 3)), (Names{"Dan@3", "Ann@4", "Fay@5"}));
    EXPECT_EQ(Ranks(Around("Ben", "", 3)), (Names{"Ben@0", "Gus@1", "Cho@2"}));
    EXPECT_EQ(Ranks(Around("Fay", "EastAsia", 3)), (Names{"Ann@1", "Fay@2", "Eve@3"}));
    // A player outside the region (or without a score) sees the top of the board.
    EXPECT_EQ(Ranks(Around("Ben", "EastAsia", 2)), (Names{"Cho@0", "Ann@1"}));
}

TEST_F(LeaderboardTest, UpdatesMoveThePlayerAndKeepItsRegion) {
    ASSERT_TRUE(AwaitDone(backend.Queue(), [&](auto ok, auto fail) {
                    clients["Eve"]->UpdateStatistics({{"GlobalBattleScore", 1000}}, "", ok, fail);
                }).value);
    // A server function updates statistics the same way.
    ASSERT_FALSE(CallFunction(backend, *clients["Ann"], "SubmitScore",
                              json{{"StatisticName", "GlobalBattleScore"}, {"Value", 50}})
                     .Failed());
    using Names = std::vector<std::string>;
    EXPECT_EQ(Ranks(Top("EastAsia", 0, 10)), (Names{"Eve@0", "Cho@1", "Fay@2", "Ann@3"}));
    EXPECT_EQ(Ranks(Top("", 0, 2)), (Names{"Eve@0", "Ben@1"}));
}

}  // namespace
}  // namespace backend::testing
