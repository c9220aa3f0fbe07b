// The pending reward record: a grant left unanswered is kept and granted once at the next start, also
// when the first had landed and only its answer was lost; a refusal is dropped; a kept chapter record
// never lowers a higher one; a kill while the record is written leaves the old record or the new.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "game/account/account_fixture.h"
#include "game/account/pending_reward.h"
#include "game/data/table_fixtures.h"

namespace {

using backend::InjectedFault;
using Infos::ItemID;
using Infos::PendingReward;
using Items = std::vector<std::shared_ptr<Infos::Item>>;

class PendingRewardTest : public korvane_test::AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        saved_ = {engine::Application::persistentDataPath(), engine::Application::temporaryCachePath(),
                  engine::Application::builtinResourcesPath()};
        engine::Application::SetPaths(folder / "data", folder / "cache", saved_[2]);
        // The shipped item tables, as the game's grants use them.
        const auto tables = korvane_test::SourceTree() / "content" / "bundles" / "local" / "Datas" / "Local";
        const auto load = [&](auto& table, const char* name) {
            korvane_test::SetTable(table, nlohmann::json::parse(korvane_test::ReadFile(tables / (std::string(name) + ".json")))["fields"].dump(), name);
        };
        load(Player().RoboPartInfos, "RoboPartInfos");
        load(Player().OptionInfos, "A_Parts_06_Option");
        load(Player().UseitemInfos, "UseitemInfos");
        load(Player().DropItemInfo, "D_DropItemInfo");
        Player().accountID = client->PlayerId();
    }
    void TearDown() override {
        AccountTest::TearDown();
        engine::Application::SetPaths(saved_[0], saved_[1], saved_[2]);
    }
    Items RunRewards() {
        return {Player().CreateDropItem(ItemID::Itm_UP_N_Stamp, 4),
                Player().CreateDropItem(ItemID::Value_ACC_N_Gold, 150)};
    }
    // Sends the run's grant with every try of it failing that way, and waits until it gives up.
    void GrantFailing(InjectedFault fault) {
        for (int i = 0; i < 4; ++i) client->FailNext("PushItems", fault, "cable cut");
        Items items = RunRewards();
        bool failed = false;
        PendingReward::SendGrant(Player(), items, [] { ADD_FAILURE() << "granted"; }, [&] { failed = true; });
        for (int i = 0; i < 200 && !failed; ++i) {
            engine::Engine::Get().RunFrames(1, 0.1f);
            engine::MainThreadQueue::Main().RunPending();
            Settle();
        }
        ASSERT_TRUE(failed);
    }
    std::optional<PendingReward> Kept() { return PendingReward::Load(client->PlayerId()); }
    std::array<std::filesystem::path, 3> saved_;
};

TEST_F(PendingRewardTest, AnUnansweredGrantIsGrantedOnceAtTheNextStart) {
    const struct {
        const char* what;
        InjectedFault fault;
        int64_t goldAfterFailure;  // on the backend
    } cases[] = {
        {"never reached the backend", InjectedFault::TransportFailure, 0},
        {"granted, its answer lost", InjectedFault::AnswerLost, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t goldBefore = Balances()["GD"];
        const int64_t stampsBefore = Player().GetHasStamp();
        GrantFailing(c.fault);
        ASSERT_TRUE(Kept().has_value());
        EXPECT_EQ(Kept()->Grants.size(), 1u);
        EXPECT_EQ(Balances()["GD"] - goldBefore, c.goldAfterFailure);

        // The next start reads the account afresh, then sends what was kept.
        const int64_t stampsRead = stampsBefore + (c.fault == InjectedFault::AnswerLost ? 4 : 0);
        if (auto stack = Player().FindContainUseItem(ItemID::Itm_UP_N_Stamp)) stack->itemValue = stampsRead;
        PendingReward::Retry(Player());
        PendingReward::Retry(Player());  // the lobby's entry right after: nothing is sent twice
        Settle();
        Settle();
        EXPECT_EQ(Balances()["GD"] - goldBefore, 150);
        EXPECT_EQ(Player().GetHasStamp(), stampsBefore + 4) << "the account shows it once";
        EXPECT_FALSE(Kept().has_value());
        PendingReward::Retry(Player());
        Settle();
        EXPECT_EQ(Balances()["GD"] - goldBefore, 150);
    }
}

TEST_F(PendingRewardTest, ARefusedGrantIsDroppedAndNotSentAgain) {
    client->FailNext("PushItems", InjectedFault::FunctionError, "no");
    Items items = RunRewards();
    int failures = 0;
    PendingReward::SendGrant(Player(), items, {}, [&] { ++failures; });
    Settle();
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(Kept().has_value());
    EXPECT_TRUE(LoggedText("its rewards are dropped"));
    PendingReward::Retry(Player());
    Settle();
    EXPECT_EQ(Balances()["GD"], 0);
}

TEST_F(PendingRewardTest, AKeptChapterRecordNeverLowersAHigherOne) {
    const struct {
        const char* what;
        Infos::ClearInfo account;  // as read at the next start
        Infos::ClearInfo after;
    } cases[] = {
        {"the account is behind", {1, 2, 0, 0}, {1, 6, 0, 0}},
        {"the account is ahead", {3, 0, 0, 0}, {3, 0, 0, 0}},
        {"the same", {1, 6, 0, 0}, {1, 6, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Record().ClearInfo = {1, 2, 0, 0};
        client->FailNext("WritePlayerData", InjectedFault::TransportFailure, "cable cut");
        PendingReward::SendClear(Player(), 0, 2, 6, false);
        Settle();
        ASSERT_TRUE(Kept().has_value());
        Record().ClearInfo = c.account;
        PendingReward::Retry(Player());
        Settle();
        EXPECT_EQ(Record().ClearInfo.ClearNormalChapter, c.after.ClearNormalChapter);
        EXPECT_EQ(Record().ClearInfo.ClearNormalStage, c.after.ClearNormalStage);
        EXPECT_FALSE(Kept().has_value());
    }
}

TEST_F(PendingRewardTest, AKillWhileWritingLeavesTheOldRecordOrTheNew) {
    PendingReward old;
    old.Grants.push_back({"PushItems-old", PendingReward::ItemsToJson(RunRewards())});
    ASSERT_TRUE(PendingReward::Store(client->PlayerId(), old));
    const std::filesystem::path path = PendingReward::PathOf(client->PlayerId());
    // The new record was being written beside it when the game was killed.
    std::ofstream(path.string() + ".new") << R"({"Grants": [{"RequestId": "PushItems-new", "It)";
    ASSERT_TRUE(Kept().has_value());
    EXPECT_EQ(Kept()->Grants.at(0).RequestId, "PushItems-old");
    // A whole write replaces it.
    PendingReward fresh;
    fresh.Clears[1] = {2, 5};
    ASSERT_TRUE(PendingReward::Store(client->PlayerId(), fresh));
    EXPECT_TRUE(Kept()->Grants.empty());
    EXPECT_EQ(Kept()->Clears.at(1), PendingReward::Progress(2, 5));
    // The items come back as they went.
    const Items back = PendingReward::ItemsFromJson(old.Grants[0].Items, Player());
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]->itemName, "Stamp");
    EXPECT_EQ(back[0]->itemValue, 4);
    EXPECT_EQ(back[1]->itemValue, 150);
    // An account id is never a path.
    EXPECT_EQ(PendingReward::PathOf("../x").parent_path(), engine::Application::persistentDataPath());
}

}  // namespace
