// The play loop one physics step at a time (frames of 0.02 s): the kill-streak and no-hit bonuses, the
// boss-kill evasion, the death decision and its popups, the released stick, the start roulette, the kill
// counts, auto-targeting with real physics and the camera's bounds.
#include "battle_fixture.h"
#include "engine/physics/collider.h"
#include "engine/render/screen.h"

namespace {

using battle_fixture::BattleTest;
using battle_fixture::DriverMonster;
using engine::Vector3;

// Tests put the driver in a known state and read the outcome from its fields, the robot's status
// and the call lists kept by the fixture. Those about timing or decisions first start the driver's
// DelayPlay routine and then count frames, 50 to a second; those about kills and monster queries
// call the driver directly. The stick, the pop-up answers and the robot's hit flag are shared with
// the running routine, so a test changes them between frames and sees the effect after the frames
// that follow.
constexpr float kStep = 0.02f;

class PlayLoopTest : public BattleTest {
protected:
    // MakeRobot comes before the driver is given the robot and before its status is fetched, since
    // both need it to exist. Tests that want another revive count or a pending roulette set their
    // own values.
    void SetUp() override {
        BattleTest::SetUp();
        MakeRobot();
        driver->RoboPlayer = robot;
        driver->updateInit = true;  // the roulette has its own test
        driver->reviveCount = 1;
        status = robot->Status.get();
    }
    // The handle goes into the driver's own playRoutine, so a test that starts the loop again can
    // stop the running one first; two loops at once would both act on the same robot.
    void StartLoop(bool tutorial = false) {
        driver->playRoutine = driver->StartRoutine(driver->DelayPlay(0, tutorial), "DelayPlay");
    }
    static void Steps(int count) { Frames(count, kStep); }
    // The monster hangs under monsterParent, where the driver's queries look for it. Without a
    // collider no ray can meet it, which the targeting test uses to tell a ray hit from a plain
    // distance search. The scene object owns the returned component.
    DriverMonster* AddMonster(const Vector3& at, bool collider = true, const std::string& name = "Monster") {
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetTag("Monsters");
        object->transform()->SetParent(driver->monsterParent.get(), false);
        object->transform()->SetPosition(at);
        if (collider) object->AddComponent<engine::SphereCollider>()->SetRadius(0.5f);
        return object->AddComponent<DriverMonster>();
    }
    RoboStatus* status = nullptr;
};

// Kills 1.5 s apart stay inside the two-second window, so the count grows: five leave the bonus
// off, the sixth turns it on. The end is bracketed from the seventh kill, with 90 frames (1.8 s)
// still on and 110 frames (2.2 s) off, when both added values are taken back to 0.
TEST_F(PlayLoopTest, TheKillStreakComesWithTheSixthQuickKillAndEndsTwoSecondsAfterTheLast) {
    status->Op_ContinuitykillAtk = 10;
    status->Op_ContinuitykillAtkSpd = 5;
    StartLoop();
    Steps(2);
    for (int kill = 1; kill <= 5; ++kill) {
        driver->MonsterDieCheck(false);
        Steps(75);  // 1.5 s between kills
    }
    EXPECT_FALSE(status->Is_Op_ContinuitykillAtk);
    driver->MonsterDieCheck(false);
    EXPECT_TRUE(status->Is_Op_ContinuitykillAtk);
    EXPECT_TRUE(status->Is_Op_ContinuitykillAtkSpd);
    EXPECT_FLOAT_EQ(status->After_Option_Atk, 10);
    EXPECT_FLOAT_EQ(status->After_Option_AtkSpd, 5);
    driver->MonsterDieCheck(false);  // a seventh kill does not stack it
    EXPECT_FLOAT_EQ(status->After_Option_Atk, 10);
    Steps(90);
    EXPECT_TRUE(status->Is_Op_ContinuitykillAtk) << "1.8 s after the last kill";
    Steps(20);
    EXPECT_FALSE(status->Is_Op_ContinuitykillAtk);
    EXPECT_FLOAT_EQ(status->After_Option_Atk, 0);
    EXPECT_FLOAT_EQ(status->After_Option_AtkSpd, 0);
    // MonsterDieCheck feeds the streak but leaves this total alone; a monster's own Kill raises
    // it, as the kill count test shows.
    EXPECT_EQ(driver->deadMonsterCount, 0);
}

// A gap of 2.1 s is longer than the window, so even eight kills, two more than a streak needs,
// leave the bonus off.
TEST_F(PlayLoopTest, ASlowStreakNeverStarts) {
    status->Op_ContinuitykillAtk = 10;
    StartLoop();
    for (int kill = 1; kill <= 8; ++kill) {
        driver->MonsterDieCheck(false);
        Steps(105);  // 2.1 s between kills
    }
    EXPECT_FALSE(status->Is_Op_ContinuitykillAtk);
    EXPECT_FLOAT_EQ(status->After_Option_Atk, 0);
}

// The start is bracketed by 490 frames (9.8 s) without the bonus and 510 (10.2 s) with it. The
// flag marks it as given, so the 100 further frames leave the speed at 20 instead of adding to it.
TEST_F(PlayLoopTest, TheNoHitBonusStartsAfterTenSecondsAndEndsAtAHit) {
    status->Op_NoneDmgMoveSpeed = 20;
    StartLoop();
    Steps(490);
    EXPECT_FALSE(status->Is_Op_NoneDmgMoveSpeed);
    Steps(20);
    EXPECT_TRUE(status->Is_Op_NoneDmgMoveSpeed);
    EXPECT_FLOAT_EQ(status->After_Option_MoveSpd, 20);
    Steps(100);
    EXPECT_FLOAT_EQ(status->After_Option_MoveSpd, 20) << "not added again";
    // The flag stands for a hit. The loop reads it once a frame, takes the bonus back and clears
    // it, so a single step is enough.
    robot->HitPlayer = true;
    Steps(1);
    EXPECT_FALSE(status->Is_Op_NoneDmgMoveSpeed);
    EXPECT_FLOAT_EQ(status->After_Option_MoveSpd, 0);
    EXPECT_FALSE(robot->HitPlayer) << "the driver took the hit in";
}

// No loop is started: the evasion is added inside MonsterDieCheck itself. With 5 per boss the sum
// goes 5, 10 and then stays at 10, and an ordinary kill adds nothing.
TEST_F(PlayLoopTest, OnlyTheFirstTwoBossKillsAddEvasion) {
    status->Op_BossKillEvasion = 5;
    for (float expected : {5.0f, 10.0f, 10.0f}) {
        driver->MonsterDieCheck(true);
        EXPECT_FLOAT_EQ(status->After_Option_Evasion, expected);
    }
    driver->MonsterDieCheck(false);
    EXPECT_FLOAT_EQ(status->After_Option_Evasion, 10);
}

TEST_F(PlayLoopTest, KillsAreCountedOnceByTheDyingMonster) {
    std::vector<DriverMonster*> monsters;
    for (int i = 0; i < 4; ++i) monsters.push_back(AddMonster({static_cast<float>(i), 0, 5}));
    // The boss mark is set before Kill because it decides which counter rises. Three ordinary
    // monsters and one boss give 3 and 1, while deadMonsterCount takes in all four.
    monsters[3]->BossMonster = true;
    for (DriverMonster* monster : monsters) monster->Kill();
    EXPECT_EQ(driver->KillMonsterCount, 3);
    EXPECT_EQ(driver->KillBossCount, 1);
    EXPECT_EQ(driver->deadMonsterCount, 4);
}

TEST_F(PlayLoopTest, TheDeathDecision) {
    // One death and what must follow. The expected list mixes the robot's calls with those of the
    // driver's surroundings; the last two fields tell which kind of revive was used up.
    struct Case {
        const char* what;
        float revivalChance;
        bool extraLife;
        int reviveCount;
        Managers::PlayType mode;
        bool answerOk;  // for the popup
        std::vector<std::string> expected;
        int reviveCountAfter;
        bool extraLifeAfter;
    };
    // The cases fix the order of the choices: the revival chance is tried first and keeps the
    // extra life, then the extra life is spent, then the paid revive is offered while one is left,
    // and otherwise the run is lost. In the results, chapter 2 and stage 4 appear as 2 and 3, the
    // stage as its index.
    const std::vector<Case> cases = {
        {"free revive", 100, true, 1, Managers::PlayType::BasicNormalMode, false, {"Die", "Revive"}, 1, true},
        {"extra life", 0, true, 1, Managers::PlayType::BasicNormalMode, false,
         {"Die", "Revive", "Release Skill_ExtraLife"}, 1, false},
        {"paid revive taken", 0, false, 1, Managers::PlayType::BasicNormalMode, true,
         {"Die", "RayCast off", "RevivePopUp", "RayCast on", "Revive"}, 0, false},
        {"paid revive declined", 0, false, 1, Managers::PlayType::BasicHardMode, false,
         {"Die", "RayCast off", "RevivePopUp", "Fade lost", "Result 2 3 1 lost"}, 1, false},
        {"no revive left", 0, false, 0, Managers::PlayType::BasicNormalMode, false,
         {"Die", "Fade lost", "Result 2 3 0 lost"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop sees the robot alive once between deaths, as after any revive.
        robot->destroyed = false;
        robot->state.clear();
        if (driver->playRoutine) driver->StopRoutine(driver->playRoutine);
        StartLoop();
        Steps(2);
        // Both lists are emptied after the living frames, so what is compared below comes from
        // this death alone.
        calls.clear();
        robot->calls.clear();
        robot->destroyed = true;
        robot->state.clear();
        robot->ExtraLife = c.extraLife;
        status->Op_Revival_chance = c.revivalChance;
        // Cleared for each case, so that a free revive in one cannot influence the next.
        status->is_Op_Revival_chance = false;
        driver->reviveCount = c.reviveCount;
        driver->CurrentPlayType = c.mode;
        driver->chapter = 2;
        driver->stage = 4;
        if (driver->playRoutine) driver->StopRoutine(driver->playRoutine);
        StartLoop();
        Steps(110);  // the 2-second wait after the death
        // A callback is present just when the pop-up was opened. Both are dropped after the
        // answer, or a later case without a pop-up would answer this one again.
        if (popUpOk) {
            if (c.answerOk)
                popUpOk();
            else
                popUpCancel();
            popUpOk = nullptr;
            popUpCancel = nullptr;
        }
        // The robot's animation leaves the die state while the run is over: no second decision.
        if (robot->destroyed) robot->state = "Idle";
        // Four more seconds of frames leave room for the fade and the result, and for a repeated
        // decision to show up as extra entries.
        Steps(200);
        // The two lists carry no common order, so only the order within each can be checked.
        std::vector<std::string> seen;
        for (const std::string& call : robot->calls)
            if (call == "Die" || call == "Revive") seen.push_back(call);
        for (const std::string& call : calls) seen.push_back(call);
        // The robot's calls come first in this listing; order the expectations the same way.
        std::vector<std::string> expected;
        // The paid revive, for example, becomes Die, Revive, RayCast off, RevivePopUp, RayCast on.
        for (const std::string& call : c.expected)
            if (call == "Die" || call == "Revive") expected.push_back(call);
        for (const std::string& call : c.expected)
            if (call != "Die" && call != "Revive") expected.push_back(call);
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(driver->reviveCount, c.reviveCountAfter);
        EXPECT_EQ(robot->ExtraLife, c.extraLifeAfter);
        // A run's end or an open pop-up may leave time stopped, which would hold up the next case.
        engine::Time::SetTimeScale(1);
    }
}

// The half second is bracketed by 20 frames (0.4 s) and 30 frames (0.6 s).
TEST_F(PlayLoopTest, AReleasedStickStopsInputAfterHalfASecondAndFiresAtTheTarget) {
    DriverMonster* target = AddMonster({3, 0, 4});
    StartLoop();
    Steps(20);
    EXPECT_FALSE(driver->PlayerInputStop);
    Steps(10);
    EXPECT_TRUE(driver->PlayerInputStop);
    EXPECT_EQ(driver->playerAttackTarget.get(), target);
    ASSERT_FALSE(robot->shots.empty());
    // The target at (3, 0, 4) is 5 away, so the shot's direction is 3/5 and 4/5, with the ground's
    // z stored as y.
    EXPECT_NEAR(robot->shots.back().x, 0.6f, 1e-4f);
    EXPECT_NEAR(robot->shots.back().y, 0.8f, 1e-4f);
    // One frame of a pushed stick gives control back and restarts the release clock from 0.
    stick = {0, 1};
    Steps(1);
    EXPECT_FALSE(driver->PlayerInputStop);
    EXPECT_FLOAT_EQ(driver->accTime, 0);
    EXPECT_EQ(robot->moves.size(), 1u);
    stick = {};
    driver->PlayerFire = false;
    Steps(1);
    EXPECT_EQ(robot->calls.back(), "Ani Normal") << "without firing the robot stands";
}

// Each case loads twice and the offers are summed over both, so 1 means that the second load kept
// quiet.
TEST_F(PlayLoopTest, TheStartRouletteIsOfferedOnceAndOnlyToNewChapterRuns) {
    struct Case {
        const char* what;
        Managers::PlayType mode;
        bool resumed;
        bool tutorial;
        int offers;
    };
    for (const Case& c : {Case{"new run", Managers::PlayType::BasicNormalMode, false, false, 1},
                          Case{"resumed run", Managers::PlayType::BasicNormalMode, true, false, 0},
                          Case{"ranked", Managers::PlayType::GlobalBattle, false, false, 0},
                          Case{"tutorial", Managers::PlayType::BasicNormalMode, false, true, 0}}) {
        SCOPED_TRACE(c.what);
        calls.clear();
        // Cleared once for each case and not for each load, since the first load has to leave it
        // set for the second.
        driver->updateInit = false;
        driver->CurrentPlayType = c.mode;
        driver->quitGame = c.resumed;
        for (int load = 0; load < 2; ++load) {
            if (driver->playRoutine) driver->StopRoutine(driver->playRoutine);
            StartLoop(c.tutorial);
            Steps(5);
            // The open event holds play until it is closed, so its callback is run as the player's
            // closing would.
            if (eventClose) {
                eventClose();
                eventClose = nullptr;
            }
            Steps(5);
        }
        EXPECT_EQ(Count("Event 6"), c.offers);
        // Resumed and ranked runs set the flag without an offer; the tutorial leaves it unset.
        EXPECT_EQ(driver->updateInit, !c.tutorial);
        engine::Time::SetTimeScale(1);
    }
}

// The wall fills z 2.5 to 3.5 and x -5 to 5, squarely between the origin and the monster at z 6,
// which is still chosen.
TEST_F(PlayLoopTest, TheAutoTargetSeesThroughWallsAndPrefersMonstersARayMeets) {
    engine::SceneObject* wall = engine::SceneObject::Create("Wall");
    wall->SetTag("Wall");
    wall->SetLayer(engine::LayerMask::NameToLayer("Wall"));
    wall->transform()->SetPosition({0, 0, 3});
    wall->AddComponent<engine::BoxCollider>()->SetSize({10, 4, 1});
    struct Case {
        const char* what;
        std::vector<std::pair<Vector3, bool>> monsters;  // position, has a collider
        int expected;                                     // index, -1 for none
    };
    const std::vector<Case> cases = {
        {"behind the wall", {{{0, 0, 6}, true}}, 0},
        {"the nearest without a body is passed over", {{{1, 0, 2}, false}, {{0, 0, 7}, true}}, 1},
        {"no ray meets any: the nearest", {{{0, 0, 9}, false}, {{1, 0, 2}, false}}, 1},
        {"straight above the point", {{{0, 4, 0}, false}, {{0, 0, 6}, true}}, 0},
        {"none", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop ends when the child count reaches 0, so each monster must be gone at once; a
        // removal put off to the frame's end would keep it going forever.
        while (driver->monsterParent->childCount() > 0)
            engine::DestroyImmediate(driver->monsterParent->GetChild(0)->sceneObject());
        std::vector<Monster*> placed;
        for (const auto& [at, body] : c.monsters) placed.push_back(AddMonster(at, body));
        Frames(1);
        // Seen from just above the origin: from the origin itself the list keeps child order.
        Monster* chosen = driver->GetTargetMonster({0, 0.1f, 0});
        EXPECT_EQ(chosen, c.expected < 0 ? nullptr : placed[static_cast<size_t>(c.expected)]);
    }
}

// The child is taken out of monsterParent and can be reached through Far's list alone. Without a
// point it stands just ahead of its parent.
TEST_F(PlayLoopTest, MonsterQueriesListChildrenFirstAndSkipTheDead) {
    DriverMonster* near = AddMonster({0, 0, 2}, false, "Near");
    DriverMonster* far = AddMonster({0, 0, 9}, false, "Far");
    DriverMonster* dead = AddMonster({0, 0, 1}, false, "Dead");
    dead->destroyed = true;
    DriverMonster* child = AddMonster({0, 0, 5}, false, "Child");
    child->transform()->SetParent(nullptr, true);
    far->ChildMonsters.push_back(child);
    far->ignoreTarget = true;
    EXPECT_EQ(driver->GetMonsters(), (std::vector<Monster*>{near, child, far}));
    // With a point the list is sorted by distance: from z 10, Far is 1 away, the child 5 and Near
    // 8.
    EXPECT_EQ(driver->GetMonsters(Vector3(0, 0, 10)), (std::vector<Monster*>{far, child, near}));
    // The range is applied to each monster by itself: Far at 9 drops out, yet its child at 5
    // stays.
    EXPECT_EQ(driver->GetMonsters(Vector3(0, 0, 0), 6), (std::vector<Monster*>{near, child}));
    EXPECT_EQ(driver->GetTargetMonsters(), (std::vector<Monster*>{near})) << "an untargetable parent hides its children";
}

TEST_F(PlayLoopTest, TheCameraFollowsTheRobotInsideTheArenasBounds) {
    const auto* arena = RoboResources::Load<engine::TemplateAsset>("Prefabs/Stage/Chapter1_BG_Stage_A_S", "stage");
    ASSERT_NE(arena, nullptr);
    engine::SceneObject* stage = engine::Instantiate(arena->root(), driver->stageParent.get(), false);
    driver->StageSetter = stage->GetComponent<StageSetter>();
    driver->cameraOffsetZ = -8;
    engine::Camera* camera = engine::Camera::main();
    // The margin the camera keeps from the arena's ends in z. On a screen of 1080 by 1920 it would
    // be 4 * 1920 / 1080, about 7.11, letting the followed point run from 7.11 to 8.89.
    const float v = 8 * 0.5f * static_cast<float>(engine::Screen::height()) / static_cast<float>(engine::Screen::width());
    struct Case {
        Vector3 robot;
        float x, z;
    };
    // Sideways the followed point stops at 2 either way, so a robot at x 10 gives 2. The camera's
    // own z lies 8 behind that point, hence the subtraction below.
    for (const Case& c : {Case{{0, 0, 8}, 0, 8}, Case{{10, 0, 8}, 2, 8}, Case{{-10, 0, 8}, -2, 8},
                          Case{{0, 0, -5}, 0, v}, Case{{1, 0, 40}, 1, 16 - v}}) {
        robot->transform()->SetLocalPosition(c.robot);
        Frames(1);
        const Vector3 at = camera->transform()->localPosition();
        EXPECT_NEAR(at.x, c.x, 1e-4f) << c.robot.x << " " << c.robot.z;
        EXPECT_NEAR(at.z, c.z - 8, 1e-4f) << c.robot.x << " " << c.robot.z;
        EXPECT_FLOAT_EQ(at.y, 12);
    }
    // The last case left the camera at x 1; the robot moves to x 0, and the camera staying at 1
    // shows that it no longer follows.
    driver->IsFocusPlayer = false;
    robot->transform()->SetLocalPosition({0, 0, 8});
    Frames(1);
    EXPECT_NEAR(camera->transform()->localPosition().x, 1, 1e-4f) << "not followed";
}

}  // namespace
