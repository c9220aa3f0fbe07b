// The robot in play on a headless scene (1/60 s frames, 0.02 s physics steps): how a hit lands, is
// blocked, evaded or ignored; the protection after a hit; the ranked penalty; the dash, the slow beam and
// what monsters aim at. The robot is a bare object with a stat model whose figures each case sets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/battle_ui/ui_damage.h"
#include "game/content/content_fixture.h"
#include "game/framework/robo_resources.h"
#include "game/ranked/global_battle_play.h"
#include "game/ranked/guard_object.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_shadow_clone.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using Infos::AtkType;
using Infos::DamageType;

// The ranked cycle, writing down the score changes it is asked for.
class TallyRanked : public GlobalBattlePlay {
    KORVANE_COMPONENT(TallyRanked, GlobalBattlePlay)

public:
    // Only notes the delta and never calls the base version, so a test reads the asked-for changes
    // in the order they came.
    void SetGlobalBattleScore(int delta) override { deltas.push_back(delta); }
    std::vector<int> deltas;
};

// Builds one bare robot per SetUp. Tests with a case table call TearDown and SetUp themselves, so
// both must stay fit to run several times within one test.
class RoboPlayerPlayTest : public korvane_test::BattleUiTest {
protected:
    void SetUp() override {
        BattleUiTest::SetUp();
        // Comes after the base set-up; TearDown unloads the bundles again, so each SetUp has to
        // set this one anew.
        RoboResources::SetBundle("effect", korvane_test::OpenShippedBundle("effect"));
        // The fixed seed makes the draws of a test the same on each run, whatever test ran before
        // it.
        engine::Random::Game().Seed(5);
        SceneObject* o = SceneObject::Create("Robot");
        robot = o->AddComponent<RoboPlayer>();
        robot->abilitys = SceneObject::Create("Abilitys")->transform();
        robot->abilitys->SetParent(o->transform());
        // With no pilot and no parts the model has no figures of its own, so the lines below must
        // fill them in after it is created.
        robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
        RoboStatus& s = *robot->Status;
        // Full_hp and Hp start equal at 100, which lets a case state its result as 100 minus the
        // damage taken.
        s.Full_hp = s.Hp = 100;
        s.Def_melee = 6;
        s.Def_ranged = 4;
        s.Evasion = 0;
        // SetHit ignores a robot that is not in play, so without this the landing cases would show
        // no damage.
        robot->play = true;
        Frames(1);  // the start step
    }
    void TearDown() override {
        // Puts the time scale back before the base teardown, so a changed one does not reach the
        // next test.
        engine::Time::SetTimeScale(1);
        BattleUiTest::TearDown();
        RoboResources::UnLoadAll();
    }

    // Each call makes a new record and sets only these three fields; the rest keep what Create
    // gives them.
    static Infos::DamageInfoPtr Hit(AtkType atk, float damage, DamageType type = DamageType::Basic) {
        auto record = Infos::DamageInfo::Create();
        record->AtkType = atk;
        record->Damage = damage;
        record->DmgType = type;
        return record;
    }
    // Runs frames until seconds of game time have passed.
    static void RunFor(float seconds, float frame = 1.0f / 60.0f) {
        // The end is fixed in game time. The small margin in the loop keeps a float sum that lands
        // just short of it from costing one more frame.
        const float end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-5f) Frames(1, frame);
    }

    // The kinds of the damage numbers standing now, told apart by template and wording.
    std::vector<DamageType> Shown() const {
        // Keeps the order of Numbers(), so an expected list must name its kinds in that order.
        std::vector<DamageType> kinds;
        for (const UIDamage* number : Numbers()) {
            const std::string& text = number->damageText->text;
            if (number->name() == "UICritical")
                kinds.push_back(DamageType::Critical);
            else if (number->name() == "UIHeadShot")
                kinds.push_back(text == "Miss!" ? DamageType::Evasion : DamageType::Barrier);
            else
                kinds.push_back(DamageType::Basic);
        }
        return kinds;
    }

    // Points at the robot of the latest SetUp; a pointer kept from before a TearDown is stale.
    RoboPlayer* robot = nullptr;
};

TEST_F(RoboPlayerPlayTest, EachHitLandsIsBlockedEvadedOrIgnoredAsTheRobotStands) {
    struct Case {
        const char* name;
        std::function<void(RoboPlayer&)> arrange;
        Infos::DamageInfoPtr hit;
        // Counted from the 100 hit points of SetUp: ranged 30 − 4 = 26 leaves 74.
        float hpAfter;
        std::vector<DamageType> shown;
        bool protection;  // the short protection window started
    };
    // The barrier case would add 1 and the shield case 10, so the value also tells which action
    // ran.
    int shieldCalls = 0;
    // Defence and the minimum of 5 do not apply to AtkType::Ignore: its 3 comes off whole. An
    // unknown attack kind costs no hit points but still counts as landed, with a number, the
    // protection window and a hit counted.
    const std::vector<Case> cases = {
        {"melee 7 against defence 6 takes the minimum 5", [](RoboPlayer&) {}, Hit(AtkType::Melee, 7), 95,
         {DamageType::Basic}, true},
        {"ranged 30 against defence 4", [](RoboPlayer&) {}, Hit(AtkType::Ranged, 30), 74, {DamageType::Basic}, true},
        {"defence-ignoring 3 takes 3", [](RoboPlayer&) {}, Hit(AtkType::Ignore, 3), 97, {DamageType::Basic}, true},
        {"another attack kind takes nothing", [](RoboPlayer&) {}, Hit(static_cast<AtkType>(7), 50), 100,
         {DamageType::Basic}, true},
        {"a trap on a water walker shows nothing", [](RoboPlayer& r) { r.WaterWalker = true; },
         Hit(AtkType::Ignore, 10, DamageType::Trap), 100, {}, false},
        {"a trap with the trap-free option shows nothing", [](RoboPlayer& r) { r.Status->Is_Op_Trap_free = true; },
         Hit(AtkType::Ignore, 10, DamageType::Trap), 100, {}, false},
        {"the option barrier blocks once, without protection", [](RoboPlayer& r) { r.isOpBarrier = true; },
         Hit(AtkType::Melee, 50), 100, {DamageType::Barrier}, false},
        {"a barrier blocks and leaves the shield alone",
         [&](RoboPlayer& r) {
             // Both defences are set on purpose: the barrier has to be asked first, so the shield
             // action must not run.
             r.Barrier = true;
             r.ShieldAction = [&] { ++shieldCalls; };
         },
         Hit(AtkType::Melee, 50), 100, {DamageType::Barrier}, false},
        {"a shield absorbs the hit", [&](RoboPlayer& r) { r.ShieldAction = [&] { shieldCalls += 10; }; },
         Hit(AtkType::Melee, 50), 100, {DamageType::Barrier}, false},
        {"evasion 50 with concentration 60 evades everything",
         [](RoboPlayer& r) {
             // 50 and 60 together pass 100, so the outcome does not hang on the draw; either one
             // alone would leave it to chance.
             r.Status->Evasion = 50;
             r.Status->isConcentration = true;
             r.Status->concentrationEvasion = 60;
         },
         Hit(AtkType::Melee, 50), 100, {DamageType::Evasion}, false},
        {"not in play", [](RoboPlayer& r) { r.play = false; }, Hit(AtkType::Melee, 50), 100, {}, false},
        {"invulnerable", [](RoboPlayer& r) { r.Power = true; }, Hit(AtkType::Melee, 50), 100, {}, false},
        {"inside the protection window", [](RoboPlayer& r) { r.ignoreHitAfter = true; }, Hit(AtkType::Melee, 50),
         100, {}, false},
    };
    // The framework has already run SetUp once, so that robot goes first.
    TearDown();  // each case sets up its own robot and scene
    for (const Case& c : cases) {
        SetUp();
        shieldCalls = 0;
        c.arrange(*robot);
        // Read after arrange, because one case opens the window itself; that window must not be
        // taken for one started by the hit.
        const bool windowBefore = robot->ignoreHitAfter;
        // No frame runs between the hit and the checks, so everything below has to be done within
        // SetHit itself.
        robot->SetHit(c.hit);
        EXPECT_FLOAT_EQ(robot->Status->Hp, c.hpAfter) << c.name;
        EXPECT_EQ(Shown(), c.shown) << c.name;
        EXPECT_EQ(robot->ignoreHitAfter && !windowBefore, c.protection) << c.name;
        // In these cases the hit count rises exactly when the protection window starts; blocked,
        // evaded and ignored hits leave both alone.
        EXPECT_EQ(robot->HitCount, c.protection ? 1 : 0) << c.name;
        // Matters for the option barrier case, where the hit must use the barrier up; the other
        // cases never set it.
        EXPECT_FALSE(robot->isOpBarrier) << c.name;
        // The expected value is found through the case name, so renaming the shield case without
        // "shield absorbs" breaks this check.
        EXPECT_EQ(shieldCalls, std::string(c.name).find("shield absorbs") != std::string::npos ? 10 : 0) << c.name;
        TearDown();
    }
    // Gives the framework's own final TearDown a scene to take down.
    SetUp();
}

TEST_F(RoboPlayerPlayTest, HitPointsBelowOneCountAsDeadAndTheWindowEndsLater) {
    robot->Status->Hp = 5.6f;
    robot->SetHit(Hit(AtkType::Melee, 10));  // 10 − 6 is below the minimum: 5 taken, 0.6 left
    // The 0.6 left is below one, so it is set to 0 and the robot is destroyed.
    EXPECT_FLOAT_EQ(robot->Status->Hp, 0);
    EXPECT_TRUE(robot->destroyed);
    // A hit on a destroyed robot is not counted, so HitCount stays at 1.
    robot->SetHit(Hit(AtkType::Melee, 10));
    EXPECT_EQ(robot->HitCount, 1);

    // Revive fills Hp up to Full_hp and opens a time of protection, held in revive_Defend, which
    // ends by itself.
    robot->Revive();
    EXPECT_FALSE(robot->destroyed);
    EXPECT_FLOAT_EQ(robot->Status->Hp, 100);
    EXPECT_TRUE(robot->revive_Defend);
    RunFor(2.1f);
    EXPECT_FALSE(robot->revive_Defend);
    EXPECT_FALSE(robot->ignoreHitAfter);
    // A defence-ignoring hit takes exactly its 10, which proves that the robot can be hurt again
    // after both protections have ended.
    robot->SetHit(Hit(AtkType::Ignore, 10));
    EXPECT_FLOAT_EQ(robot->Status->Hp, 90);
}

TEST_F(RoboPlayerPlayTest, RankedScoreDropsOnlyForLandedHits) {
    auto* driver = Managers::PlayManager::GetManager();
    // The play type and the ranked cycle are both set before the first hit, so that the hit finds
    // them.
    driver->CurrentPlayType = Managers::PlayType::GlobalBattle;
    auto* ranked = driver->sceneObject()->AddComponent<TallyRanked>();
    driver->globalBattlePlay = ranked;
    robot->SetHit(Hit(AtkType::Melee, 20));
    // Waits out the protection window of the first hit. Without it the next hits would be ignored
    // for that reason and prove nothing about barrier or evasion.
    RunFor(0.5f);
    robot->Barrier = true;
    robot->SetHit(Hit(AtkType::Melee, 20));
    robot->Barrier = false;
    robot->Status->Evasion = 100;
    robot->SetHit(Hit(AtkType::Melee, 20));
    robot->Status->Evasion = 0;
    // Follows at once, since a blocked and an evaded hit start no protection window.
    robot->SetHit(Hit(AtkType::Ignore, 20));
    // Only the first and the last of the four hits count. They take 14 and 20 hit points yet cost
    // 3 each, so the penalty does not follow the damage.
    EXPECT_EQ(ranked->deltas, (std::vector<int>{-3, -3}));
}

TEST_F(RoboPlayerPlayTest, ADashRunsOnceAtAnyFrameRateAndEndsAfterItsPause) {
    struct Case {
        float frame;
    };
    // Lives outside the loop because the two distances are compared after both scenes are gone.
    std::vector<float> distances;
    TearDown();  // each case sets up its own robot and scene
    for (const Case c : {Case{1.0f / 30}, Case{1.0f / 120}}) {
        SetUp();
        robot->applyMoveSpeed = 5;
        robot->Dash({1, 0, 0});
        robot->Dash({0, 1, 0});  // ignored: the first still runs
        EXPECT_TRUE(robot->IsDash);
        // 0.35 s is past the 0.3 s of movement but still inside the pause; the next 0.2 s carry
        // the clock past the pause too.
        RunFor(0.35f, c.frame);
        EXPECT_TRUE(robot->IsDash) << "the pause after the move still runs";
        RunFor(0.2f, c.frame);
        EXPECT_FALSE(robot->IsDash);
        distances.push_back(robot->transform()->position().x);
        EXPECT_NEAR(robot->transform()->position().z, 0, 1e-5f);
        TearDown();
    }
    SetUp();
    // 0.3 s at speed 5 × power 2, in whole physics steps.
    EXPECT_NEAR(distances[0], 3, 0.25f);
    // The move advances by physics steps, not frames, so 30 and 120 frames a second must give the
    // same distance. One step covers 5 × 2 × 0.02 = 0.2, so the margin of 0.25 above allows one
    // step more or less.
    EXPECT_FLOAT_EQ(distances[0], distances[1]);
}

TEST_F(RoboPlayerPlayTest, ASecondSlowReplacesTheFirstAndRestartsTheTimer) {
    robot->SetSlowBeam(0.5f, 1);
    EXPECT_FLOAT_EQ(robot->Status->debuff_MoveSpeed, 0.5f);
    RunFor(0.5f);
    // The first slow would end at 1 s and this one ends at 1.5 s. The check at 1.2 s fails if the
    // first timer still runs and clears the debuff; the one at 1.6 s fails if the second never
    // ends.
    robot->SetSlowBeam(0.2f, 1);
    EXPECT_FLOAT_EQ(robot->Status->debuff_MoveSpeed, 0.2f);
    RunFor(0.7f);  // past the first slow's end
    EXPECT_FLOAT_EQ(robot->Status->debuff_MoveSpeed, 0.2f);
    RunFor(0.4f);
    EXPECT_FLOAT_EQ(robot->Status->debuff_MoveSpeed, 0);
    EXPECT_FALSE(robot->slowMoveSpeed);
}

TEST_F(RoboPlayerPlayTest, MonstersAimAtTheCloneOrANearerGuardian) {
    auto point = [](const char* name, const Vector3& at) {
        engine::Transform* t = SceneObject::Create(name)->transform();
        t->SetPosition(at);
        return t;
    };
    robot->headPoint = point("Head", {0, 2, 0});
    robot->headPoint->SetParent(robot->transform());
    engine::Transform* monster = point("Monster", {10, 0, 0});

    EXPECT_EQ(robot->GetPlayerTransform(monster, false), robot->transform());
    EXPECT_EQ(robot->GetPlayerHeadTransform(monster, false), robot->headPoint.get());

    auto* clone = point("Clone", {-5, 0, 0})->sceneObject()->AddComponent<SkillShadowClone>();
    clone->headPoint = point("CloneHead", {-5, 2, 0});
    robot->skillShadow = clone;
    // The clone is 15 away from the monster and the robot only 10, so a standing clone is chosen
    // without comparing distances.
    EXPECT_EQ(robot->GetPlayerTransform(monster, false), clone->transform());
    EXPECT_EQ(robot->GetPlayerHeadTransform(monster, false), clone->headPoint.get());

    // The guardian is 2 away from the monster, nearer than both the clone and the robot.
    auto* guardian = point("Guardian", {8, 0, 0})->sceneObject()->AddComponent<GuardObject>();
    guardian->headPoint = point("GuardianHead", {8, 2, 0});
    robot->GuardianObject = guardian;
    struct Case {
        const char* name;
        engine::Transform* dst;
        bool aggro;
        engine::Transform* body;
        engine::Transform* head;
    };
    // From here the guardian is 28 away, the clone 15 and the robot 20, so the guardian loses
    // against either of them.
    engine::Transform* farSide = point("FarSide", {-20, 0, 0});
    // With aggro the nearer guardian is passed over. Without an asker there is no place to measure
    // from, so the clone is taken. Body and head must come from the same target in each case.
    const Case cases[] = {
        {"guardian nearer", monster, false, guardian->transform(), guardian->headPoint.get()},
        {"guardian nearer, aggro", monster, true, clone->transform(), clone->headPoint.get()},
        {"guardian farther", farSide, false, clone->transform(), clone->headPoint.get()},
        {"no asker", nullptr, false, clone->transform(), clone->headPoint.get()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(robot->GetPlayerTransform(c.dst, c.aggro), c.body) << c.name;
        EXPECT_EQ(robot->GetPlayerHeadTransform(c.dst, c.aggro), c.head) << c.name;
    }
    // robot->skillShadow is not cleared here: the lookup itself has to notice that the clone is
    // gone and fall back to the robot.
    engine::DestroyImmediate(clone->sceneObject());
    EXPECT_EQ(robot->GetPlayerTransform(farSide, false), robot->transform());
}

}  // namespace
