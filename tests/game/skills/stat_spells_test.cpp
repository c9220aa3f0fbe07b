// The stat and healing spells taken, stacked and released on a bare robot: what each stack gives and what
// a release takes back.
#include <functional>

#include "game/robot/weapon.h"
#include "game/skills/skill_fixture.h"
#include "game/skills/stat_spells.h"

namespace {

using Infos::OverlapType;
using Infos::StatType;

// The robot, its ctrl, the log and the helpers Register, Row and Held are used by every test below
// without being set up here, so they belong to the base fixture. A test that replaces
// robot->skillCtrl must also set ctrl again.
class StatSpellsTest : public korvane_test::SkillTest {
protected:
    RoboStatus& S() { return *robot->Status; }
};

// Per-stack spells: each stack adds its share, each release takes one share back.
TEST_F(StatSpellsTest, PerStackSpellsAddAndTakeBackOneShareEach) {
    struct Case {
        const char* name;
        std::vector<float> data;
        std::function<float(const RoboStatus&)> read;
        // The expected change in the unit of the stat that is read, which need not be the unit of
        // data: 0.25 for Skill_AttackCycleUp reads back as 25, while 0.3 for Skill_AttackBooster
        // stays 0.3. Skill_CriticalMaster_S takes 5 as it stands where Skill_CriticalMaster turns
        // 0.1 into 10.
        float perStack;
    };
    auto ratio = [](StatType stat) {
        // The stat is captured by value because the returned reader outlives this call.
        return [stat](const RoboStatus& s) { return s.Stat_AbiltyRatios[static_cast<int>(stat)]; };
    };
    // A skill that changes two stats has a case for each, so that both are measured.
    const Case cases[] = {
        {"Skill_AttackBooster", {0.3f}, ratio(StatType::Atk), 0.3f},
        {"Skill_AttackBooster_S", {0.15f}, ratio(StatType::Atk), 0.15f},
        {"Skill_AttackCycleUp", {0.25f}, [](const RoboStatus& s) { return s.atk_spd_Precent; }, 25},
        {"Skill_AttackCycleUp_S", {0.125f}, [](const RoboStatus& s) { return s.atk_spd_Precent; }, 12.5f},
        {"Skill_CriticalMaster", {0.1f, 0.2f}, ratio(StatType::Critical), 10},
        {"Skill_CriticalMaster", {0.1f, 0.2f}, ratio(StatType::CriticalDamage), 0.2f},
        {"Skill_CriticalMaster_S", {5, 0.1f}, ratio(StatType::Critical), 5},
        {"Skill_HealingBooster", {0.2f, 0.02f}, ratio(StatType::Recovery), 20},
        {"Skill_HealingBooster", {0.2f, 0.02f}, [](const RoboStatus& s) { return s.HealingHeartDropRatio; }, 2},
        {"Skill_HpBooster", {0.2f}, ratio(StatType::Full_hp), 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller for each case starts with no stacks held. The robot's status is not
        // replaced, so a share left behind by one case would stay in it.
        robot->skillCtrl = SkillCtrl::Create(robot);
        ctrl = robot->skillCtrl.get();
        Register({Row(c.name, OverlapType::Counting, 5, c.data)});
        // The start is read for each case, because the tests compare changes and not absolute
        // values. For Skill_AttackCycleUp the change must go 50, 25, 0.
        const float start = c.read(S());
        ctrl->AddSkill(c.name);
        ctrl->AddSkill(c.name);
        EXPECT_NEAR(c.read(S()) - start, 2 * c.perStack, 1e-4f);
        ctrl->ReleaseSkill(c.name);
        EXPECT_NEAR(c.read(S()) - start, c.perStack, 1e-4f);
        EXPECT_EQ(Held(c.name), 1);
        ctrl->ReleaseSkill(c.name);
        EXPECT_NEAR(c.read(S()), start, 1e-4f);
        EXPECT_EQ(ctrl->FindHasSkill(c.name), nullptr);
    }
    // Skill_CriticalMaster's 0.2 damage would also come out of a short data list, as the last test
    // shows, so matching values alone do not prove that the rows were read.
    EXPECT_FALSE(log.Contains("_Data 없음"));
}

// Switches: a further stack changes nothing, and only the last release turns them off.
TEST_F(StatSpellsTest, SwitchesEndOnlyWithTheLastStack) {
    struct Case {
        const char* name;
        // The stats among these are compared with exactly 10, so a second stack that added its
        // share again would make the check false.
        std::function<bool(const RoboStatus&)> on;
    };
    const Case cases[] = {
        {"Skill_HeadShot", [](const RoboStatus& s) { return s.IsHeadShot && s.HeadShotRatio == 10; }},
        {"Skill_HealingFever", [](const RoboStatus& s) { return s.isHealingFever; }},
        {"Skill_Concentration", [](const RoboStatus& s) { return s.isConcentration; }},
        {"Skill_Berserker", [](const RoboStatus& s) { return s.isBerserker; }},
        {"Skill_SteamPack", [](const RoboStatus& s) { return s.IsSteamPack; }},
        {"Skill_EvasionMaster", [](const RoboStatus& s) { return s.Stat_AbiltyRatios[static_cast<int>(StatType::Evasion)] == 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        robot->skillCtrl = SkillCtrl::Create(robot);
        ctrl = robot->skillCtrl.get();
        Register({Row(c.name, OverlapType::Counting, 2, {0.1f})});
        ctrl->AddSkill(c.name);
        ctrl->AddSkill(c.name);
        EXPECT_TRUE(c.on(S()));
        ctrl->ReleaseSkill(c.name);
        EXPECT_TRUE(c.on(S()));
        EXPECT_EQ(Held(c.name), 1);
        ctrl->ReleaseSkill(c.name);
        EXPECT_FALSE(c.on(S()));
        EXPECT_EQ(ctrl->FindHasSkill(c.name), nullptr);
    }
    // The loop only showed that evasion is no longer 10. This shows that nothing of it is left.
    EXPECT_NEAR(S().Stat_AbiltyRatios[static_cast<int>(StatType::Evasion)], 0, 1e-5f);  // back to its start
}

// An option moves into the plain stat when its skill is taken and stays there after the release,
// while the option field drops to 0.
TEST_F(StatSpellsTest, PartOptionsHeldForASkillCountOnceWhenItIsTaken) {
    Register({Row("Skill_Concentration", OverlapType::OnlyOne, 1, {0.3f}), Row("Skill_Berserker", OverlapType::OnlyOne, 1, {0.4f}),
              Row("Skill_SteamPack", OverlapType::OnlyOne, 1, {0.8f})});
    S().Op_Concentration_attack = 12;
    S().Op_Berserker_evasion = 7;
    S().Op_SteamPack_Atk_Spd = 15;
    const float atk = S().atk, evasion = S().evasion, cycle = S().atk_spd_Precent;
    // The second round finds the options used up. Counted again they would give 24, 14 and 30.
    for (int round = 0; round < 2; ++round)
        for (const char* name : {"Skill_Concentration", "Skill_Berserker", "Skill_SteamPack"}) {
            ctrl->AddSkill(name);
            ctrl->ReleaseSkill(name);
        }
    EXPECT_FLOAT_EQ(S().atk - atk, 12);
    EXPECT_FLOAT_EQ(S().evasion - evasion, 7);
    EXPECT_FLOAT_EQ(S().atk_spd_Precent - cycle, 15);
    EXPECT_EQ(S().Op_Concentration_attack, 0);
}

TEST_F(StatSpellsTest, MultishotAddsAShotPerStackAndReleaseRecomputesForOneFewer) {
    // The skill's shot count and damage ratio are read from the robot's weapon, so one is attached
    // before the first stack.
    engine::SceneObject* gun = engine::SceneObject::Create("Gun");
    gun->transform()->SetParent(robot->transform());
    robot->weapon = gun->AddComponent<Weapon>();
    Register({Row("Skill_MultiShot", OverlapType::Counting, 3, {0.5f, 0.1f})});
    const float cycle = S().atk_spd_Precent;
    // The steps build on one another, and each holds the state after it, with the cycle measured
    // from the start. The damage ratio of 0.5 applies to exactly one stack and is 0 from two on,
    // so going from two back to one must bring it back, which plain subtraction would not do.
    struct Step {
        bool take;
        int shots;
        float damage;
        float cyclePercent;
    } steps[] = {{true, 1, 0.5f, -10}, {true, 2, 0, -20}, {true, 3, 0, -30}, {false, 2, 0, -20}, {false, 1, 0.5f, -10}};
    for (const Step& step : steps) {
        if (step.take)
            ctrl->AddSkill("Skill_MultiShot");
        else
            ctrl->ReleaseSkill("Skill_MultiShot");
        EXPECT_EQ(robot->weapon->multishotCnt, step.shots);
        EXPECT_NEAR(robot->weapon->multishotDmgRatio, step.damage, 1e-5f) << step.shots;
        EXPECT_NEAR(S().atk_spd_Precent - cycle, step.cyclePercent, 1e-4f) << step.shots;
    }
}

TEST_F(StatSpellsTest, HpBoosterRaisesMaximumAndHitPointsByOneFactorCapped) {
    S().full_hp = 100;
    // Full_hp is worked out from full_hp, so this has to follow the assignment for the booster to
    // start from 100.
    S().SetUpAbiltyStat(StatType::Full_hp);
    S().Hp = 50;
    Register({Row("Skill_HpBooster", OverlapType::Counting, 3, {0.2f})});
    ctrl->AddSkill("Skill_HpBooster");
    EXPECT_NEAR(S().Full_hp, 120, 1e-3f);
    EXPECT_NEAR(S().Hp, 60, 1e-3f);
    // Hit points do not return to where they were: 50 × 1.2 = 60, then 60 × 0.8 = 48, although the
    // maximum is back at 100.
    ctrl->ReleaseSkill("Skill_HpBooster");
    EXPECT_NEAR(S().Full_hp, 100, 1e-3f);
    EXPECT_NEAR(S().Hp, 48, 1e-3f);  // × 0.8 on release
    // From full hit points, 100 × 1.2 lands exactly on the raised maximum of 120, not on the old
    // one of 100.
    S().Hp = 100;
    ctrl->AddSkill("Skill_HpBooster");
    EXPECT_NEAR(S().Hp, 120, 1e-3f);
}

TEST_F(StatSpellsTest, AShortDataListIsLoggedAndKeepsTheDefaults) {
    // One value where the skill reads two. The skill is still taken, and its second value comes
    // out as 0.2.
    Register({Row("Skill_CriticalMaster", OverlapType::Counting, 3, {0.2f})});
    ctrl->AddSkill("Skill_CriticalMaster");
    auto held = std::dynamic_pointer_cast<Skill_CriticalMaster>(ctrl->FindHasSkill("Skill_CriticalMaster"));
    ASSERT_NE(held, nullptr);
    EXPECT_FLOAT_EQ(held->percent, 20);
    EXPECT_FLOAT_EQ(held->damagePercent, 0.2f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Skill_CriticalMaster_Data 없음"));
}

}  // namespace
