// The chapter's drop table from the in-process backend: read into the battle's form, a missing or broken
// value reported to the caller, and a run that starts without it after two retries and takes it up from
// the next stage once a later ask gets it.
#include <thread>

#include "battle_fixture.h"
#include "game/account/cloud_data_info.h"
#include "game/account/account_fixture.h"
#include "support/test_files.h"

namespace {

using battle_fixture::LayoutJson;
using korvane_test::AccountTest;

// Two rows of different shape: stage 1 has one drop, stage 2 loops twice with none. The tests read
// the second row's loopCount by list index, and the last test needs the row for stage 1.
constexpr const char* kDropTable = R"({"chapter": 1, "dropStageInfos": [
  {"stage": 1, "loopCount": 1, "dropInfos": [{"dropItemID": "Itm_UP_N_Stamp", "dropRatio": 50}]},
  {"stage": 2, "loopCount": 2, "dropInfos": []}]})";

class DropTableTest : public AccountTest {
protected:
    void SetUp() override {
        // Chapter 1 gets a readable table and chapter 2 gets valid JSON whose chapter is a string.
        // Chapter 3 gets no file at all, and the failure cases below depend on that gap.
        korvane_test::WriteFile(folder / "content" / "game_data" / "DropTable_1_0.4.txt", kDropTable);
        korvane_test::WriteFile(folder / "content" / "game_data" / "DropTable_2_0.4.txt", R"({"chapter": "two"})");
        AccountTest::SetUp();
    }
    struct Answer {
        std::optional<Infos::DropChapterDB> table;
        bool failed = false;
    };
    // Turns the callback pair into a return value by pumping until either one has run. Both
    // callbacks write to a local by reference, so the wait has to come before the return.
    Answer Ask(int chapter) {
        Answer answer;
        Infos::CloudDataInfo::GetDropData(
            chapter, [&](Infos::DropChapterDB db) { answer.table = std::move(db); }, [&] { answer.failed = true; });
        EXPECT_TRUE(Pump([&] { return answer.table || answer.failed; }));
        return answer;
    }
    engine::LogCapture log;
};

TEST_F(DropTableTest, TheTableArrivesInTheBattlesForm) {
    const Answer answer = Ask(1);
    ASSERT_TRUE(answer.table);
    EXPECT_EQ(answer.table->Chpater, 1);
    ASSERT_EQ(answer.table->DropStageDatas.size(), 2u);
    EXPECT_EQ(answer.table->DropStageDatas[1].loopCount, 2);
    // The read fills only the list. The dictionary is still empty when the caller gets the table,
    // so a lookup there finds nothing yet.
    EXPECT_TRUE(answer.table->DicDropStageDatas.empty());
}

TEST_F(DropTableTest, AFailedReadIsReportedAndNeverAnswersWithATable) {
    struct Case {
        const char* what;
        int chapter;
        bool injectFault;
    };
    for (const Case& c : {Case{"no such value", 3, false}, Case{"not a table", 2, false},
                          Case{"no answer", 1, true}}) {
        SCOPED_TRACE(c.what);
        // The cases share one log, so without this the first case's error line would satisfy the
        // check in the later ones.
        log.Clear();
        // Chapter 1 has a good table, so only the fault can make this ask fail. A single fault is
        // enough, so the retries of the next test are the driver's and not GetDropData's.
        if (c.injectFault) client->FailNext("ReadGameData", backend::InjectedFault::TransportFailure);
        const Answer answer = Ask(c.chapter);
        EXPECT_TRUE(answer.failed);
        EXPECT_FALSE(answer.table);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "DropChapterInfo Load Feild"));
    }
}

TEST_F(DropTableTest, ARunStartsWithoutTheTableAfterTwoRetriesAndTakesItUpLater) {
    Record().IsTutorial = false;  // a new account's first stage is the tutorial's
    RoboResources::UnLoadAll();
    RoboResources::SetBundle("stage", korvane_test::MakeBundle({{"Prefabs/Stage/Chapter1_BG_Stage_A_S.template.json",
                                                                  battle_fixture::ArenaJson("Arena", 6, 16, "S")}},
                                                                "stage"));
    RoboResources::SetBundle("chapter1",
                             korvane_test::MakeBundle({{"Datas/Chapter1/Field.json", LayoutJson({"Field", "Battle", 0, 9})}},
                                                      "chapter1"));
    auto* driver = engine::SceneObject::Create("PlayManager")->AddComponent<battle_fixture::RecordingDriver>();
    for (auto parent : {&Managers::PlayManager::stageParent, &Managers::PlayManager::monsterParent,
                        &Managers::PlayManager::itemParent, &Managers::PlayManager::bulletParent})
        driver->*parent = engine::SceneObject::Create("Parent")->transform();
    // One fault for the first ask and one for each of the two retries. The fourth ask is the first
    // to reach the table.
    for (int fault = 0; fault < 3; ++fault)
        client->FailNext("ReadGameData", backend::InjectedFault::TransportFailure);
    driver->GameStart(1, 0, 31, Managers::PlayType::BasicNormalMode, std::nullopt);

    // Frames of 0.1 s, with time for the backend's worker to answer in between.
    auto runFor = [&](float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) {
            engine::Engine::Get().RunFrames(1, 0.1f);
            Settle();
            engine::MainThreadQueue::Main().RunPending();
        }
    };
    runFor(3);
    EXPECT_EQ(driver->stage, 0) << "still retrying";
    runFor(2);
    EXPECT_EQ(driver->stage, 1) << "started after the second retry";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing: the run starts without drops"));
    ASSERT_EQ(driver->clears.size(), 1u);
    EXPECT_FALSE(driver->clears[0].items) << "no table, no drops";
    EXPECT_FALSE(driver->dropChapterDB);
    runFor(6);
    ASSERT_TRUE(driver->dropChapterDB) << "asked again 5 s later";
    EXPECT_TRUE(log.Contains("it serves from the next stage"));
    // The late table leaves the stage in play alone. It takes effect with this load, which is for
    // index 1 and so matches the row for stage 1.
    driver->LoadStage(false, std::nullopt);
    ASSERT_EQ(driver->clears.size(), 2u);
    EXPECT_TRUE(driver->clears[1].items) << "stage 1 has a row";
}

}  // namespace
