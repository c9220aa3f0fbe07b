// The defence, movement and other spells on the battle's robot among shipped monsters: the switches a
// last stack ends, the shields' hits, the grenades' rhythm and record, the barrier, the walkers' layer
// pairs and the part options spent once.
#include <functional>

#include "engine/core/engine.h"
#include "game/combat/projectile.h"
#include "game/monsters/ranged_monster.h"
#include "game/skills/defence_spells.h"
#include "game/skills/skill_shield.h"
#include "game/skills/spell_fight_fixture.h"

namespace {

using Infos::OverlapType;
using korvane_test::SkillRow;

class DefenceSpellsTest : public korvane_test::SpellFightTest {
protected:
    size_t LiveShields() const {
        size_t live = 0;
        if (Skill_Spell::shieldSkills)
            for (const engine::Ref<SkillShield>& s : *Skill_Spell::shieldSkills) live += SkillOrbit::Gone(s.get()) ? 0 : 1;
        return live;
    }
    // The grenades in flight.
    int Grenades() const {
        int count = 0;
        engine::Transform* parent = battle->bulletParent.get();
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::SceneObject* o = parent->GetChild(i)->sceneObject();
            if (o->GetComponent<Bullet>() && o->name().starts_with("A_Bullet_Grenade_1") && !o->IsDestroying()) ++count;
        }
        return count;
    }
    Infos::DamageInfoPtr Hit(float damage, Infos::DamageType type = Infos::DamageType::Basic) {
        Infos::DamageInfoPtr hit = Infos::DamageInfo::Create();
        hit->Damage = damage;
        hit->BasicAtk = damage;
        hit->DmgType = type;
        hit->Atker = Infos::ObjectType::Monster;
        return hit;
    }
};

// Two stacks of a switch: the first release leaves it on, the last turns it off.
TEST_F(DefenceSpellsTest, SwitchesEndWithTheirLastStack) {
    RoboStatus& s = *robot->Status;
    struct Case {
        const char* name;
        std::vector<float> data;
        std::function<bool()> on;
    };
    const Case cases[] = {
        {"Skill_Alchemist", {0.3f}, [&] { return robot->alchemistRatio == 0.3f; }},
        {"Skill_Awakening", {0.3f}, [&] { return battle->awakening; }},
        {"Skill_Barrier", {10, 2}, [&] { return static_cast<bool>(robot->barrierRoutine); }},
        {"Skill_ExtraLife", {0}, [&] { return robot->ExtraLife; }},
        {"Skill_FrontGrenade", {3, 10}, [&] { return static_cast<bool>(robot->grenadeRoutine); }},
        {"Skill_MindCtrl", {0.2f}, [&] { return robot->IsMindCtrl && robot->MindCtrlRatio == 0.2f; }},
        {"Skill_ShadowClone", {0.3f, 30}, [&] { return s.isShadowClone && robot->IsCanClone; }},
        {"Skill_WallWalker", {0}, [&] { return robot->WallWalker() && PairIgnored("Wall_Pass"); }},
        {"Skill_WaterWalker", {0}, [&] { return robot->WaterWalker && PairIgnored("Floor_Pass"); }},
        {"Skill_BoltColony", {1, 0.6f, 0.2f, 0.1f, 1.5f},
         [&] { return static_cast<bool>(robot->colonyRoutines[static_cast<size_t>(Infos::ElementType::Lighting)]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Register({SkillRow(c.name, OverlapType::Counting, 2, c.data)});
        ctrl->AddSkill(c.name);
        ctrl->AddSkill(c.name);
        EXPECT_TRUE(c.on());
        ctrl->ReleaseSkill(c.name);
        EXPECT_TRUE(c.on());
        ctrl->ReleaseSkill(c.name);
        EXPECT_FALSE(c.on());
        EXPECT_EQ(ctrl->FindHasSkill(c.name), nullptr);
    }
    EXPECT_FALSE(log.Contains("_Data 없음"));
}

TEST_F(DefenceSpellsTest, TheAlchemistSetsItsRatioRatherThanAddingIt) {
    Register({SkillRow("Skill_Alchemist", OverlapType::OnlyOne, 1, {0.1f})});
    robot->alchemistRatio = 0.5f;
    ctrl->AddSkill("Skill_Alchemist");
    EXPECT_FLOAT_EQ(robot->alchemistRatio, 0.1f);
    ctrl->ReleaseSkill("Skill_Alchemist");
    EXPECT_FLOAT_EQ(robot->alchemistRatio, 0);
}

// Three shields take a hit each, also two hits in one frame; the third ends the skill and the fourth
// hit lands.
TEST_F(DefenceSpellsTest, ShieldsTakeOneHitEachAndTheLastEndsTheSkill) {
    Register({SkillRow("Skill_Shield", OverlapType::OnlyOne, 1, {3})});
    ctrl->AddSkill("Skill_Shield");
    ASSERT_EQ(LiveShields(), 3u);
    // Taken while held: nothing changes.
    ctrl->AddSkill("Skill_Shield");
    EXPECT_EQ(LiveShields(), 3u);
    const float hp = robot->Status->Hp;
    struct Step {
        int hitsThisFrame;
        size_t shieldsLeft;
        bool held;
    } steps[] = {{1, 2, true}, {2, 0, false}};
    for (const Step& step : steps) {
        for (int i = 0; i < step.hitsThisFrame; ++i) robot->SetHit(Hit(10));
        Frames(1);
        EXPECT_EQ(LiveShields(), step.shieldsLeft);
        EXPECT_EQ(ctrl->FindHasSkill("Skill_Shield") != nullptr, step.held);
        EXPECT_FLOAT_EQ(robot->Status->Hp, hp);
    }
    EXPECT_FALSE(robot->ShieldAction);
    robot->SetHit(Hit(10));
    EXPECT_LT(robot->Status->Hp, hp);

    // Taken again after its shields went: a new set.
    ctrl->AddSkill("Skill_Shield");
    EXPECT_EQ(LiveShields(), 3u);
    EXPECT_TRUE(robot->ShieldAction);
}

// An action with no shield left ends the skill too: it would otherwise block every hit.
TEST_F(DefenceSpellsTest, AShieldActionWithoutShieldsEndsTheSkill) {
    Register({SkillRow("Skill_Shield", OverlapType::OnlyOne, 1, {2})});
    ctrl->AddSkill("Skill_Shield");
    for (const engine::Ref<SkillShield>& shield : *Skill_Spell::shieldSkills) engine::DestroyImmediate(shield->sceneObject());
    const float hp = robot->Status->Hp;
    robot->SetHit(Hit(10));
    EXPECT_EQ(ctrl->FindHasSkill("Skill_Shield"), nullptr);
    EXPECT_FALSE(robot->ShieldAction);
    robot->SetHit(Hit(10));
    EXPECT_LT(robot->Status->Hp, hp);
}

// At once, then every period while monsters live, with the row's period and speed and the attack of
// the moment the skill was taken.
TEST_F(DefenceSpellsTest, GrenadesFlyAtTheRowsRhythmWithTheAttackOfTheirTaking) {
    Register({SkillRow("Skill_FrontGrenade", OverlapType::OnlyOne, 1, {2, 15})});
    Monster* monster = Spawn({20, 0, -20});
    robot->Status->Atk = 40;
    ctrl->AddSkill("Skill_FrontGrenade");
    auto held = HeldAs<Skill_FrontGrenade>("Skill_FrontGrenade");
    ASSERT_NE(held, nullptr);
    EXPECT_FLOAT_EQ(held->cycle, 2);
    EXPECT_FLOAT_EQ(held->bulletSpeed, 15);
    Frames(1);
    EXPECT_EQ(Grenades(), 1);
    robot->Status->Atk = 90;
    Frames(60);
    EXPECT_EQ(Grenades(), 1);
    Frames(65);
    ASSERT_EQ(Grenades(), 2);
    engine::Transform* parent = battle->bulletParent.get();
    for (int i = 0; i < parent->childCount(); ++i)
        if (auto* grenade = parent->GetChild(i)->sceneObject()->GetComponent<Bullet>()) {
            EXPECT_FLOAT_EQ(grenade->DmgInfo->Damage, 40);
            EXPECT_FLOAT_EQ(grenade->Speed, 15);
        }
    // No monster: nothing flies, the rhythm goes on.
    engine::DestroyImmediate(monster->sceneObject());
    Frames(60 * 6);
    EXPECT_EQ(Grenades(), 0);
    EXPECT_TRUE(robot->grenadeRoutine);
}

// A copy of a held grenade skill carries its values; a copy of the registry's prototype reads the row.
TEST_F(DefenceSpellsTest, AGrenadeCopyTakesValuesOnlyFromAHeldSkill) {
    Register({SkillRow("Skill_FrontGrenade", OverlapType::OnlyOne, 1, {2, 15})});
    Skill* prototype = registry->FindSkill("Skill_FrontGrenade")->Skill;
    EXPECT_TRUE(prototype->madeFromRow);
    auto copy = std::dynamic_pointer_cast<Skill_FrontGrenade>(prototype->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->madeFromRow);
    EXPECT_FLOAT_EQ(copy->cycle, 2);
    copy->cycle = 7;
    copy->bulletSpeed = 30;
    auto again = std::dynamic_pointer_cast<Skill_FrontGrenade>(copy->Clone());
    EXPECT_FLOAT_EQ(again->cycle, 7);
    EXPECT_FLOAT_EQ(again->bulletSpeed, 30);
}

TEST_F(DefenceSpellsTest, TheBarrierStandsForItsRowsSecondsEveryPeriod) {
    Register({SkillRow("Skill_Barrier", OverlapType::OnlyOne, 1, {1, 0.5f})});
    ctrl->AddSkill("Skill_Barrier");
    struct Check {
        int frames;
        bool up;
    } checks[] = {{50, false}, {20, true}, {10, true}, {25, false}, {30, false}, {30, true}};
    for (const Check& check : checks) {
        Frames(check.frames);
        EXPECT_EQ(robot->Barrier, check.up) << check.frames;
    }
}

TEST_F(DefenceSpellsTest, AwakeningSlowsRangedBulletsByOneLessItsRatio) {
    struct Case {
        float ratio;
        float factor;
    } cases[] = {{1.0f, 0.1f}, {0.3f, 0.7f}};
    for (const Case& c : cases) {
        auto* ranged = dynamic_cast<RangedMonster*>(Spawn({0, 0, 10}));
        ASSERT_NE(ranged, nullptr);
        const float speed = ranged->bulletSpeed;
        Register({SkillRow("Skill_Awakening", OverlapType::OnlyOne, 1, {c.ratio})});
        ctrl->AddSkill("Skill_Awakening");
        EXPECT_NEAR(ranged->bulletSpeed, speed * c.factor, 1e-4f) << c.ratio;
        ctrl->ReleaseSkill("Skill_Awakening");
        engine::DestroyImmediate(ranged->sceneObject());
    }
}

// The wall walker is one reason among others for the pair; the water walker's pair comes back with
// the robot's destruction, and it makes traps harmless.
TEST_F(DefenceSpellsTest, WalkersSwitchTheirLayerPairAsOneReasonAmongOthers) {
    Register({SkillRow("Skill_WallWalker", OverlapType::OnlyOne, 1, {0}),
              SkillRow("Skill_WaterWalker", OverlapType::OnlyOne, 1, {0})});
    ASSERT_FALSE(PairIgnored("Wall_Pass"));
    ASSERT_FALSE(PairIgnored("Floor_Pass"));
    ctrl->AddSkill("Skill_WallWalker");
    EXPECT_TRUE(PairIgnored("Wall_Pass"));
    ctrl->ReleaseSkill("Skill_WallWalker");
    EXPECT_FALSE(PairIgnored("Wall_Pass"));

    // The part option's reason holds the pair through the skill's release.
    robot->SetWallWalker(RoboPlayer::WallWalkerReason::Option, true);
    ctrl->AddSkill("Skill_WallWalker");
    ctrl->ReleaseSkill("Skill_WallWalker");
    EXPECT_TRUE(PairIgnored("Wall_Pass"));
    robot->SetWallWalker(RoboPlayer::WallWalkerReason::Option, false);
    EXPECT_FALSE(PairIgnored("Wall_Pass"));

    ctrl->AddSkill("Skill_WaterWalker");
    EXPECT_TRUE(PairIgnored("Floor_Pass"));
    const float hp = robot->Status->Hp;
    robot->SetHit(Hit(10, Infos::DamageType::Trap));
    EXPECT_FLOAT_EQ(robot->Status->Hp, hp);
    ctrl->AddSkill("Skill_WallWalker");
    battle->RoboPlayer = nullptr;
    engine::DestroyImmediate(robot->sceneObject());
    robot = nullptr;
    EXPECT_FALSE(PairIgnored("Floor_Pass"));
    EXPECT_FALSE(PairIgnored("Wall_Pass"));
}

// A part option held for a spell counts once, when it is first taken.
TEST_F(DefenceSpellsTest, PartOptionsOfTheSpellsAreSpentOnce) {
    RoboStatus& s = *robot->Status;
    struct Case {
        const char* name;
        std::vector<float> data;
        float RoboStatus::* option;
        float RoboStatus::* grows;
    };
    const Case cases[] = {
        {"Skill_Awakening", {0.3f}, &RoboStatus::Op_Awake_attack, &RoboStatus::atk},
        {"Skill_MindCtrl", {0.2f}, &RoboStatus::Op_Mindctrl_attack, &RoboStatus::atk},
        {"Skill_ShadowClone", {0.3f, 30}, &RoboStatus::Op_Clone_health, &RoboStatus::full_hp},
        {"Skill_Shield", {3}, &RoboStatus::Op_Shield_attack, &RoboStatus::atk},
        {"Skill_WallWalker", {0}, &RoboStatus::Op_Wallfree_def_ranged, &RoboStatus::def_ranged},
        {"Skill_WaterWalker", {0}, &RoboStatus::Op_Floorfree_attack, &RoboStatus::atk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Register({SkillRow(c.name, OverlapType::OnlyOne, 1, c.data)});
        s.*c.option = 6;
        const float before = s.*c.grows;
        for (int round = 0; round < 2; ++round) {
            ctrl->AddSkill(c.name);
            ctrl->ReleaseSkill(c.name);
        }
        EXPECT_FLOAT_EQ(s.*c.grows - before, 6);
        EXPECT_EQ(s.*c.option, 0);
    }
}

// Values no period or count can have are logged with the skill's name; the defaults stay.
TEST_F(DefenceSpellsTest, BadPeriodsAndCountsAreLoggedAndKeepTheDefaults) {
    struct Case {
        const char* name;
        std::vector<float> data;
        std::function<bool(const Skill&)> kept;
    };
    const Case cases[] = {
        {"Skill_Barrier", {0, -1},
         [](const Skill& k) {
             auto& b = dynamic_cast<const Skill_Barrier&>(k);
             return b.cycle == 10 && b.barrierCycle == 2;
         }},
        {"Skill_FrontGrenade", {-2, 12}, [](const Skill& k) { return dynamic_cast<const Skill_FrontGrenade&>(k).cycle == 3; }},
        {"Skill_Shield", {0.5f}, [](const Skill& k) { return dynamic_cast<const Skill_Shield&>(k).shieldCnt == 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Register({SkillRow(c.name, OverlapType::OnlyOne, 1, c.data)});
        std::shared_ptr<Skill> copy = registry->FindSkill(c.name)->Skill->Clone();
        EXPECT_TRUE(c.kept(*copy));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string(c.name) + ": "));
    }
    log.Clear();
}

}  // namespace
