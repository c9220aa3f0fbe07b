// The monster base: first-frame set-up, the state loop, the monster clock and its waits, pause and stun,
// movement at a paused battle, aggro and the record a layout writes into a placed monster.
#include <cmath>

#include "game/data/stage_infos.h"
#include "game/monsters/monster_fixture.h"

namespace {

using engine::Vector3;
using korvane_test::MonsterTest;
using korvane_test::TestKind;

class MonsterBaseTest : public MonsterTest {};

// Seconds run by WaitTimer(time) started on the monster, in real seconds at that frame length.
float TimedWait(TestKind* m, float time, float frame) {
    // The result is real time, so a slowed monster clock shows as a longer wait: at a cooling
    // factor of 0.4, a timer of 1 s reads 1 / 0.4 = 2.5 s.
    bool done = false;
    m->StartRoutine(m->WaitTimer(time, [&done] { done = true; }), "Wait");
    return MonsterTest::RunUntil([&] { return done; }, 30, frame);
}

TEST_F(MonsterBaseTest, EdgeCasesOfTheClockThePauseAndTheSetUp) {
    const struct {
        const char* what;
        std::function<void(MonsterBaseTest&)> check;
    } cases[] = {
        {"WaitTimer of 0 and of -1 runs its action at the first step",
         [](MonsterBaseTest& t) {
             TestKind* m = t.Spawn();
             for (float time : {0.0f, -1.0f}) {
                 bool ran = false;
                 m->StartRoutine(m->WaitTimer(time, [&ran] { ran = true; }), "Wait");
                 // No frame has run since StartRoutine, so the routine must have gone through its
                 // first step, action included, inside that call.
                 EXPECT_TRUE(ran) << time;
             }
         }},
        {"the clock runs alike at 30 and 120 frames a second, stepped by frames or by physics",
         [](MonsterBaseTest& t) {
             for (float frame : {1.0f / 30, 1.0f / 120}) {
                 TestKind* m = t.Spawn();
                 EXPECT_NEAR(TimedWait(m, 1, frame), 1, 2 * frame + 1e-3f) << frame;
                 float stepped = 0;
                 // The monster and the sum are parameters and not captures. A coroutine copies its
                 // parameters into its own frame, while captures stay in the lambda object, which
                 // is gone at the end of this statement, long before the first physics step
                 // resumes the routine.
                 m->StartRoutine(
                     [](TestKind* self, float* sum) -> engine::Routine {
                         for (int i = 0; i < 50; ++i) {
                             co_await engine::WaitForPhysicsStep();
                             *sum += self->GetDeltaTime();
                         }
                     }(m, &stepped),
                     "Steps");
                 // 1.2 s of frames, about 36 or 144 of them, leaves a margin over the 50 steps,
                 // which need 1 s.
                 Frames(static_cast<int>(std::ceil(1.2f / frame)), frame);
                 EXPECT_NEAR(stepped, 1, 1e-4f) << "50 physics steps are one second, at " << frame;
             }
         }},
        {"1 s left of a 2-s timer is still 1 s after a stun, which lasts its real time even when cooled",
         [](MonsterBaseTest& t) {
             TestKind* m = t.Spawn();
             bool done = false;
             m->StartRoutine(m->WaitTimer(2, [&done] { done = true; }), "Wait");
             // Sixty frames use up 1 s of the 2. The cooling that follows lasts 100 s, so both the
             // stun and the rest of the timer run under it.
             Frames(60);
             m->SetElementCC(ElementCC::Cooling, 100, 0, nullptr, -1);
             m->SetStun(3);
             const float stunned = MonsterTest::RunUntil([&] { return m->pausesEnded == 1; }, 10);
             EXPECT_NEAR(stunned, 3, 0.05f);
             EXPECT_FALSE(done);
             // Cooled, the second left takes 2.5 real seconds.
             EXPECT_NEAR(MonsterTest::RunUntil([&] { return done; }, 10), 2.5f, 0.05f);
         }},
        {"a second stun cuts the first without its end hook, frees the frame and then runs its full time",
         [](MonsterBaseTest& t) {
             TestKind* m = t.Spawn();
             m->SetStun(1);
             Frames(30);
             ASSERT_TRUE(m->isStop);
             // Half of the first stun is still to come here. It is neither kept nor added: the
             // check below finds about 1 s from the new start, not 0.5 or 1.5.
             m->SetStun(1);
             EXPECT_FALSE(m->isStop) << "free for the rest of the frame";
             EXPECT_EQ(m->animator->speed(), 1);
             Frames(1);
             EXPECT_TRUE(m->isStop);
             EXPECT_EQ(m->pausesBegun, 2);
             // The first pause was cut, so its end hook never ran; the count reaches 1 only when
             // the second one runs out.
             EXPECT_EQ(m->pausesEnded, 0);
             EXPECT_NEAR(MonsterTest::RunUntil([&] { return !m->isStop; }, 5), 1, 0.05f);
             EXPECT_EQ(m->pausesEnded, 1);
         }},
        {"cooled, a 1-s wait takes 2.5 real seconds",
         [](MonsterBaseTest& t) {
             TestKind* m = t.Spawn();
             m->SetElementCC(ElementCC::Cooling, 100, 0, nullptr, -1);
             EXPECT_NEAR(TimedWait(m, 1, 1.0f / 60), 2.5f, 0.05f);
         }},
        {"at time scale 0 the clock, the cool time and the pause count on, steps stand and nothing moves",
         [](MonsterBaseTest& t) {
             TestKind* m = t.Spawn();
             m->canAtk = false;
             m->attackCoolTime = 0.5f;
             m->attackCoolTimeCacl = 0.5f;
             m->moveDir = Vector3(1, 0, 0);
             // The movement is started while time still runs, so the later position check covers a
             // loop already under way as well as the single Moving call at the end.
             m->MovingLoop(5, false, 1);
             engine::Time::SetTimeScale(0);
             const int passes = m->normalPasses;
             bool done = false;
             m->StartRoutine(m->WaitTimer(1, [&done] { done = true; }), "Wait");
             m->SetStun(0.5f);
             // 40 frames are 0.67 s, enough for the pause of 0.5 s to end. The timer needs its own
             // 1 s plus that pause, 1.5 s in all, so about 0.83 s are left for the next wait.
             Frames(40);
             EXPECT_EQ(m->pausesEnded, 1) << "the pause counts real time";
             // The clock stood still for the pause only.
             EXPECT_NEAR(MonsterTest::RunUntil([&] { return done; }, 5) + 40 / 60.0f, 1.5f, 0.05f);
             EXPECT_TRUE(m->canAtk);
             EXPECT_LE(m->normalPasses, passes + 1) << "physics-step routines stand still";
             EXPECT_EQ(m->transform()->position(), Vector3(0, 0, 0));
             m->Moving(5, true, 1);
             EXPECT_EQ(m->transform()->position(), Vector3(0, 0, 0));
         }},
        {"monsters number themselves in the order of their first frames, and numbers are never reused",
         [](MonsterBaseTest& t) {
             TestKind* a = t.Spawn();
             TestKind* b = t.Spawn();
             EXPECT_EQ(b->monsterNumber, a->monsterNumber + 1);
             // Copied out now, because the reset below takes the monsters with it. The number
             // after the reset must still be higher, so the counter has to outlive the scene.
             const int last = b->monsterNumber;
             engine::Engine::Get().Reset();
             t.SetUp();
             EXPECT_GT(t.Spawn()->monsterNumber, last);
         }},
        {"a health option of 0.5 turns 1000 full HP into 1500 full and current",
         [](MonsterBaseTest& t) {
             // Set before the spawn, since the first frame does the scaling: 1000 * (1 + 0.5) =
             // 1500.
             RoboStatic::BattleOption_Monster_Health = 0.5f;
             TestKind* m = t.Spawn(1000);
             EXPECT_EQ(m->fullHp, 1500);
             EXPECT_EQ(m->currentHp, 1500);
             EXPECT_EQ(m->HP_PowerRatio, 1.5f);
         }},
        {"an aggro window locks only strictly below its bound, and the bound is taken from the full HP",
         [](MonsterBaseTest& t) {
             // 90 % of 1000 is 900, so 900 itself does not lock and 899.9 does. The 800 row
             // settles where the bound comes from: taken from the current HP it would be 720, and
             // 800 would not lock.
             for (const auto& [hp, locks] : {std::pair{900.0f, false}, {899.9f, true}, {800.0f, true}}) {
                 TestKind* m = t.Spawn(1000);
                 m->currentHp = hp;
                 m->aggroCheck = m->StartRoutine(m->AggroRoutine(), "Aggro");
                 Frames(3);
                 EXPECT_EQ(m->aggro, locks) << hp << ": at once, below 90 % of full";
                 // The routine's handle turns empty when the window closes. Checking aggro before
                 // and after that shows that the end of the window does not change the decision.
                 MonsterTest::RunUntil([&] { return !m->aggroCheck; }, 5);
                 EXPECT_EQ(m->aggro, locks) << hp;
                 EXPECT_FALSE(m->aggroCheck);
             }
         }},
        {"a state without a routine idles in that state, without error",
         [](MonsterBaseTest& t) {
             TestKind* m = t.Spawn();
             engine::LogCapture log;
             m->state = Monster::MonsterState::Jump;
             // A few frames let the Normal pass already under way finish, so that the count taken
             // next can be expected to stand still.
             Frames(5);
             const int passes = m->normalPasses;
             Frames(30);
             EXPECT_EQ(m->normalPasses, passes);
             EXPECT_EQ(m->state, Monster::MonsterState::Jump);
             EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
             // Leaving Jump shows that the loop was idling and had not ended: it takes up Run
             // without being started again.
             m->state = Monster::MonsterState::Run;
             Frames(10);
             EXPECT_GT(m->runPasses, 3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already called SetUp once, so each case first tears that down and
        // builds a fresh scene; the last SetUp is matched by the framework's own TearDown. An
        // ASSERT inside a case leaves only its lambda, and the remaining cases still run.
        TearDown();
        SetUp();
        c.check(*this);
    }
}

TEST_F(MonsterBaseTest, TurningWhileMovingKeepsOneTurn) {
    TestKind* m = Spawn();
    m->moveDir = Vector3(1, 0, 0);
    const size_t before = engine::RoutineScheduler::Get().runningCount();
    // Each of the five calls asks for a turn, yet only one routine more may be running afterwards;
    // a turn started per call would make it five.
    for (int i = 0; i < 5; ++i) m->Moving(5, true, 1);
    EXPECT_EQ(engine::RoutineScheduler::Get().runningCount(), before + 1);
    Frames(120);
    EXPECT_NEAR(m->transform()->forward().x, 1, 1e-3f);
}

TEST_F(MonsterBaseTest, ALayoutRecordIsWrittenBeforeTheFirstFrameScalesIt) {
    Infos::MonsterData record;
    record.Hp = 800;
    record.Damage = 40;
    record.MoveSpeed = 3;
    record.MoveCoolTime = 2;
    record.AttackRange = 7;
    record.AttackCoolTime = 4;
    record.PlayerRealizeRange = 12;
    record.Defence = 5;
    // The fraction shows that the coin count reaches the monster unrounded.
    record.CoinCount = 7.9f;
    record.Exp = 2;
    record.GlobalBattleScore = 30;
    Infos::MonsterData boss = record;
    boss.BossMonster = true;
    boss.Boss_ATK_Ratio = 2;
    boss.Boss_Hp_Ratio = 3;
    boss.patternIdx = 1;

    auto place = [&](const Infos::MonsterData& r) {
        engine::SceneObject* o = engine::SceneObject::Create("Placed");
        o->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller_);
        auto* m = o->AddComponent<TestKind>();
        // A value of its own, unlike the record's 800, tells who wins: an ordinary monster ends
        // with 800, a boss with 500 * 3 = 1500.
        m->fullHp = 500;
        // The record has to be written before the first frame, because that frame's set-up takes
        // the current HP from fullHp and applies the boss ratios.
        r.SetMonster(*m);
        Frames(1);
        return m;
    };
    TestKind* m = place(record);
    EXPECT_EQ(m->fullHp, 800);
    EXPECT_EQ(m->currentHp, 800);
    EXPECT_EQ(m->damage, 40);
    EXPECT_EQ(m->moveSpeed, 3);
    EXPECT_EQ(m->moveCoolTimeCacl, 2);
    EXPECT_EQ(m->attackRange, 7);
    EXPECT_EQ(m->attackCoolTimeCacl, 4);
    EXPECT_EQ(m->playerRealizeRange, 12);
    EXPECT_EQ(m->monsterDef, 5);
    EXPECT_EQ(m->coinCnt, 7.9f);
    EXPECT_EQ(m->battleExp, 2);
    EXPECT_EQ(m->GlobalBattleScore, 30);
    EXPECT_FALSE(m->BossMonster);

    TestKind* b = place(boss);
    EXPECT_TRUE(b->BossMonster);
    EXPECT_EQ(b->fullHp, 1500) << "the boss keeps its own HP, scaled by the record's ratio";
    // The boss keeps its own damage too: the record's 40 at a ratio of 2 would give 80, while 200
    // comes from 100.
    EXPECT_EQ(b->damage, 200);
    EXPECT_EQ(b->Boss_PatternIdx, 1);
    EXPECT_EQ(b->coinCnt, 7.9f);
}

}  // namespace
