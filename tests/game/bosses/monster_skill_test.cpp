// Boss skill objects run on the scaled frame time and their own stop flag: a wait stands still at time
// scale 0 (while a boss's own wait, on real time, goes on) and while stopped, runs its action at once for
// no time, and goes with the object, action unrun, when the skill is removed.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/bosses/boss_fixture.h"
#include "game/bosses/monster_skill.h"

namespace {

using korvane_test::BossTest;

class MonsterSkillTest : public BossTest {
public:
    MonsterSkill* Skill() {
        return engine::SceneObject::Create("Skill")->AddComponent<MonsterSkill>();
    }
};

TEST_F(MonsterSkillTest, AtTimeScaleZeroTheSkillsWaitStandsWhileTheBosssGoesOn) {
    MonsterSkill* skill = Skill();
    auto* boss = ByHand<Boss_TvGuygun>();
    boss->StopAllRoutines();
    bool skillDone = false;
    bool bossDone = false;
    skill->StartRoutine(skill->WaitTimer(0.5f, [&] { skillDone = true; }));
    boss->StartRoutine(boss->WaitTimer(0.5f, [&] { bossDone = true; }));
    engine::Time::SetTimeScale(0);
    Frames(60);
    EXPECT_FALSE(skillDone);
    EXPECT_TRUE(bossDone);
    engine::Time::SetTimeScale(1);
    Frames(40);
    EXPECT_TRUE(skillDone);
}

TEST_F(MonsterSkillTest, AStopKeepsWhatIsLeftOfTheWait) {
    MonsterSkill* skill = Skill();
    bool done = false;
    skill->StartRoutine(skill->WaitTimer(2, [&] { done = true; }));
    Frames(60);  // 1 s
    skill->SetIsStop(true);
    EXPECT_EQ(skill->GetDeltaTime(), 0);
    Frames(300);
    EXPECT_FALSE(done);
    skill->SetIsStop(false);
    Frames(55);
    EXPECT_FALSE(done) << "still about 1 s was left";
    Frames(10);
    EXPECT_TRUE(done);
}

TEST_F(MonsterSkillTest, AWaitOfNoTimeActsAtOnceAndEndsAFrameLater) {
    MonsterSkill* skill = Skill();
    bool done = false;
    engine::RoutineHandle h = skill->StartRoutine(skill->WaitTimer(0, [&] { done = true; }));
    EXPECT_TRUE(done) << "at its first step";
    EXPECT_TRUE(h.IsRunning());
    Frames(1);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(MonsterSkillTest, RemovingTheSkillMidWaitRunsNoAction) {
    engine::Ref<MonsterSkill> skill = Skill();
    bool done = false;
    skill->StartRoutine(skill->WaitTimer(1, [&] { done = true; }));
    Frames(10);
    skill->DestroySkill();
    Frames(120);
    EXPECT_FALSE(skill);
    EXPECT_FALSE(done);
}

}  // namespace
