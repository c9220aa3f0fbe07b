// A whole first chapter, headless, from the packed bundles and the installed battle scene: the scene
// change starts the run, the drop table comes from the in-process backend, the start roulette's close
// opens the gate, the robot walks in, the fade's event loads index 1, and every later gate trip loads its
// arena and layout up to index 30 without an error. Monsters and characters are built elsewhere; a
// fixture bundle stands in for their templates.
#include "battle_fixture.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/skills/skill_rows_not_built.h"
#include "scene_run_fixture.h"

namespace {

using battle_fixture::DriverRobot;

class ChapterRunTest : public korvane_test::SceneRunTest {
protected:
    void SetUp() override {
        SceneRunTest::SetUp();
        battle_fixture::UseStandInMonsters();
    }

    engine::LogCapture log;
};

TEST_F(ChapterRunTest, TheFirstChapterLoadsEveryStageThroughTheGateAndTheFade) {
    StartFirstChapter();
    ASSERT_TRUE(RunUntil([] { return Managers::PlayManager::FindExisting() != nullptr; }, 5));
    Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    DriverRobot* robot = nullptr;
    Managers::PlayManager::Action rouletteClose;
    driver->hooks.CreateRobot = [&](engine::Transform*, const engine::Vector3&) -> RoboPlayer* {
        engine::SceneObject* body = engine::SceneObject::Create("Robot");
        body->SetTag("Player");
        body->SetLayer(engine::LayerMask::NameToLayer("Player"));
        body->AddComponent<engine::CapsuleCollider>();
        body->AddComponent<engine::Rigidbody>()->SetKinematic(true);
        robot = body->AddComponent<DriverRobot>();
        robot->Status = std::shared_ptr<RoboStatus>(RoboStatus::Create(nullptr, nullptr, nullptr).release());
        return robot;
    };
    driver->hooks.CreateBattleEvent = [&](engine::Transform*, UIBattleEvent::EventType type, RoboPlayer*,
                                          Managers::PlayManager::Action after) {
        EXPECT_EQ(type, UIBattleEvent::EventType::BattleRoulette);
        rouletteClose = std::move(after);
    };

    ASSERT_TRUE(RunUntil([&] { return driver->stage == 1; }, 10)) << "the drop table came and index 0 loaded";
    EXPECT_TRUE(driver->dropChapterDB);
    EXPECT_EQ(driver->currentStageInfo->stageType, Infos::StageType::NPC);
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(rouletteClose); }, 3)) << "the roulette is offered";
    rouletteClose();
    StageGate* gate = driver->StageSetter->gate.get();
    EXPECT_TRUE(gate->OpenGate());
    ASSERT_TRUE(RunUntil([&] { return gate->GetComponent<engine::Collider>()->enabled(); }, 2))
        << "the opening clip turns the trigger on";
    robot->transform()->SetPosition(gate->transform()->position());
    ASSERT_TRUE(RunUntil([&] { return driver->stage == 2; }, 3)) << "the robot in the gate loads index 1";
    EXPECT_TRUE(log.Contains("Stage 1 layout "));

    for (int index = 2; index <= 30; ++index) {
        SCOPED_TRACE(index);
        driver->LoadFadeStart();
        ASSERT_TRUE(RunUntil([&] { return driver->stage == index + 1; }, 3));
        ASSERT_TRUE(driver->StageSetter);
        ASSERT_NE(driver->currentStageInfo, nullptr);
        EXPECT_TRUE(log.Contains("Stage " + std::to_string(index) + " layout "));
        EXPECT_EQ(driver->StageSetter->stageScale, driver->currentStageInfo->stageScale);
    }
    // The robot double's stat model is built without a pilot and says so, and the skill registry names the
    // rows not built yet; nothing else may complain.
    for (const engine::LogLine& line : log.Lines()) {
        if (line.text != "파일럿 없음!" && !korvane_test::IsSkillRowNotBuilt(line)) {
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        }
    }
}

}  // namespace
