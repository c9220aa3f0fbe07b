// Monster hits, death and drops, knockback and the elemental crowd control.
#include "game/framework/sound_manager.h"
#include "game/robot/pilot.h"
#include "game/skills/skill_ctrl.h"
#include "game/monsters/monster_fixture.h"

namespace {

using engine::Vector3;
using Infos::DamageInfoPtr;
using Infos::ObjectType;
using korvane_test::MonsterTest;
using korvane_test::TestKind;
using SoundTypes = Managers::SoundManager::SoundTypes;

class MonsterHitTest : public MonsterTest {
protected:
    // Gives a running total, so callers compare two readings instead of using one. The -1 stands
    // for "no effect player yet", which means a difference counts sounds correctly only if the
    // player exists at both readings.
    int Sounds() {
        auto* player = Managers::SoundManager::GetManager()->GetFxSoundPlayer();
        return player ? player->oneShotCount() : -1;
    }
};

// An on-kill skill that writes the killing record's damage into a list the test owns. Clone copies
// the pointer, not the list, so a cloned skill reports to the same place; the list must outlive
// the robot's skills.
class RecordingDeadAfter : public Skill_DeadAfter {
public:
    explicit RecordingDeadAfter(std::vector<float>* seen) : seen_(seen) {}
    std::shared_ptr<Skill> Clone() const override { return std::make_shared<RecordingDeadAfter>(*this); }
    void DeadAfterSkill(engine::Transform*, const DamageInfoPtr& d) override { seen_->push_back(d->Damage); }

private:
    std::vector<float>* seen_;
};

// The robot's hit of 100 asking for a head shot that always succeeds.
DamageInfoPtr HeadShotRequest() {
    auto d = MonsterTest::Record(100, ObjectType::Player);
    d->HeadShot = true;
    d->HeadShotRatio = 100;
    return d;
}

TEST_F(MonsterHitTest, HitsByTheirRules) {
    using Setup = std::function<void(MonsterHitTest&, TestKind&)>;
    // One row is one monster in a fresh world. Setup may be null and runs after the monster's
    // first frame but before the baselines are read, so a hit made in setup lowers the HP but does
    // not count towards the shown numbers or sounds. The length of hpAfter sets how many hits are
    // made.
    const struct {
        const char* what;
        float hp;
        Setup setup;
        std::function<DamageInfoPtr()> record;  // the same record is passed to every hit
        std::vector<float> hpAfter;             // after each hit
        std::vector<std::string> shown;
    } cases[] = {
        {"100 a hit on 250 HP; the 4th is ignored", 250, nullptr, [] { return Record(100); }, {150, 50, 0, 0},
         {"100", "100", "100"}},
        {"defence option 0.2", 1000, [](auto&, auto&) { RoboStatic::BattleOption_Monster_Def = 0.2f; },
         [] { return Record(100); }, {920}, {"80"}},
        {"defence option -0.2", 1000, [](auto&, auto&) { RoboStatic::BattleOption_Monster_Def = -0.2f; },
         [] { return Record(100); }, {880}, {"120"}},
        {"a ground monster takes the ground bonus", 1000,
         [](auto&, TestKind& m) { m.positionType = MonsterPositionType::Ground; },
         [] {
             // Both bonuses are filled in, with different values, so the result tells which one
             // was taken: 100 + 30 = 130 leaves 870, while the fly bonus would leave 893.
             auto d = Record(100);
             d->GroundAtk = 30;
             d->FlyAtk = 7;
             return d;
         },
         {870}, {"130"}},
        {"a flying monster takes the fly bonus", 1000, nullptr,
         [] {
             // The row has no setup because a spawned test monster takes the fly bonus by default:
             // 100 + 7 = 107 leaves 893.
             auto d = Record(100);
             d->GroundAtk = 30;
             d->FlyAtk = 7;
             return d;
         },
         {893}, {"107"}},
        {"a head shot on the first hit kills, on the second it is a plain hit", 1000, nullptr,
         HeadShotRequest,
         {0}, {"HEAD SHOT!!"}},
        {"the head-shot request on a second hit", 1000,
         [](MonsterHitTest&, TestKind& m) { m.SetHit(Record(100)); },
         HeadShotRequest,
         {800}, {"100"}},
        {"a boss never shows a head shot", 1000, [](auto&, TestKind& m) { m.BossMonster = true; },
         HeadShotRequest,
         {900}, {"100"}},
        {"the boss instant kill kills at once and shows a plain number", 1000,
         [](MonsterHitTest& t, TestKind& m) {
             // The shown number is the record's 100 even though the kill takes the full 1000 HP,
             // and no head-shot label appears for a boss.
             m.BossMonster = true;
             t.robot->Status->Op_Death_percent_boss = 100;
         },
         [] { return Record(100, ObjectType::Player); }, {0}, {"100"}},
        {"the monster instant kill works on the first hit only", 1000,
         [](MonsterHitTest& t, TestKind& m) {
             // Uses up the first hit, 1000 to 900, before the kill option is switched on. The
             // measured hit is then the second one and takes a plain 100, down to 800.
             m.SetHit(Record(100));
             t.robot->Status->Op_Death_percent_mon = 100;
         },
         [] { return Record(100, ObjectType::Player); }, {800}, {"100"}},
        {"below 10 % the low-HP kill option", 1000,
         [](MonsterHitTest& t, TestKind& m) {
             // 99 of 1000 HP is 9.9 %, just under the limit. The hit count of 1 rules out the
             // first-hit kills, and the hit of 10 alone would leave 89, so reaching 0 can only
             // come from the low-HP option.
             m.currentHp = 99;
             m.hitCount = 1;
             t.robot->Status->Op_Death_less_hp_high = 100;
         },
         [] { return Record(10, ObjectType::Player); }, {0}, {"HEAD SHOT!!"}},
        {"others' hits take no robot option", 1000,
         [](MonsterHitTest& t, TestKind&) { t.robot->Status->Op_Death_percent_mon = 100; },
         [] { return Record(100); }, {900}, {"100"}},
        {"mind control raises the robot's hits on a monster under crowd control", 1000,
         [](MonsterHitTest& t, TestKind& m) {
             // The toxic effect has no record and no cycle, so it puts the monster under crowd
             // control without hurting it. The whole loss is then the raised hit: 100 x 1.5 = 150,
             // leaving 850.
             t.robot->IsMindCtrl = true;
             t.robot->MindCtrlRatio = 0.5f;
             m.SetElementCC(ElementCC::Toxic, 10, 0, nullptr, -1);
         },
         [] { return Record(100, ObjectType::Player); }, {850}, {"150"}},
        {"mind control needs crowd control", 1000,
         [](MonsterHitTest& t, TestKind&) {
             t.robot->IsMindCtrl = true;
             t.robot->MindCtrlRatio = 0.5f;
         },
         [] { return Record(100, ObjectType::Player); }, {900}, {"100"}},
        {"a stopped monster takes the pilot's stop passive", 1000,
         [](MonsterHitTest&, TestKind& m) {
             // Puts a one-pilot table into the account and makes that pilot the current one. The
             // account is shared by the whole process; TearDown forgets it, so the passive does
             // not leak into later rows.
             Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
             korvane_test::SetTable(account.PilotInfos, R"({"pilotDatas": [{"pilotName": "Stopper",
                 "PassiveSkill_lv1": {"passiveType": "AddStopMonster", "data": 0.5}}]})");
             account.currentPilot = Infos::Pilot::Create(account.PilotInfos->FindPilotInfo("Stopper"),
                                                         account.PilotInfos->passiveSkill1, 0,
                                                         Infos::PilotRank::C_Rank, std::nullopt, "p");
             // The stun needs a frame to take hold, and its 5 s keep the monster stopped well past
             // the hit.
             m.SetStun(5);
             Frames(1);
         },
         [] {
             // The basic attack differs from the damage to show which of them the passive scales:
             // 100 + 0.5 x 40 = 120. Scaling the damage itself would give 150.
             auto d = Record(100);
             d->BasicAtk = 40;
             return d;
         },
         {880}, {"120"}},
        {"an untargetable monster ignores hits", 1000, [](auto&, TestKind& m) { m.ignoreTarget = true; },
         [] { return Record(100); }, {1000}, {}},
        {"an invulnerable monster ignores hits", 1000, [](auto&, TestKind& m) { m.monsterPower = true; },
         [] { return Record(100); }, {1000}, {}},
        {"damage over time with defence deals the same each tick", 1000,
         [](auto&, auto&) { RoboStatic::BattleOption_Monster_Def = 0.2f; }, [] { return Record(100); },
         {920, 840, 760}, {"80", "80", "80"}},
        {"the ground bonus is not added again on the next pass", 1000,
         [](auto&, TestKind& m) { m.positionType = MonsterPositionType::Ground; },
         [] {
             // The bonus must go into a working value and not into the record. If it were written
             // back, the second pass would start from 130 and deal 160 instead of taking 870 to
             // 740.
             auto d = Record(100);
             d->GroundAtk = 30;
             return d;
         },
         {870, 740}, {"130", "130"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework has already run SetUp once, so each row first closes that world and
        // opens its own; the framework's final TearDown then closes the last one. This resets the
        // static battle options and replaces battle and robot, so rows must reach them through the
        // fixture when they run and not keep old pointers.
        TearDown();
        SetUp();
        TestKind* m = Spawn(c.hp);
        if (c.setup) c.setup(*this, *m);
        // Both baselines are read after setup so that its own hits are left out of the comparison.
        const int soundsBefore = Sounds();
        const int shownBefore = static_cast<int>(Shown().size());
        const DamageInfoPtr record = c.record();
        // A copy by value, since the hits work on the object behind the shared pointer and could
        // otherwise change both sides of the comparison.
        const Infos::DamageInfo original = *record;
        int applied = 0;
        for (float hpAfter : c.hpAfter) {
            // Read before the hit, because the hit itself may kill. In the 250 HP row the third
            // hit still counts as applied and the fourth does not, giving three sounds for four
            // calls.
            const bool alive = !m->destroyed && !m->ignoreTarget && !m->monsterPower;
            m->SetHit(record);
            if (alive) ++applied;
            EXPECT_FLOAT_EQ(m->currentHp, hpAfter);
            // A monster killed by this hit is left out; the wobble is expected only of one that
            // lives on.
            if (alive && !m->destroyed) {
                EXPECT_TRUE(m->hitMotion) << "the wobble runs";
            }
        }
        // Shown keeps adding to one list over the whole row, so the part from the baseline onwards
        // belongs to the measured hits.
        const std::vector<std::string>& all = Shown();
        EXPECT_EQ(std::vector<std::string>(all.begin() + shownBefore, all.end()), c.shown);
        EXPECT_EQ(m->destroyed, m->currentHp == 0);
        EXPECT_EQ(Sounds() - soundsBefore, applied) << "\"Hit_1\" once a hit";
        // The caller's record goes on as it came.
        EXPECT_EQ(record->Damage, original.Damage);
        EXPECT_EQ(record->HeadShot, original.HeadShot);
        // Holds for the head-shot and instant-kill rows too: a kill leaves nothing in the record
        // that the next target could be hit with.
        EXPECT_EQ(record->GetHeadShotMaxHP(), 0);
        EXPECT_EQ(record->Critical, original.Critical);
    }
}

// One record strikes two monsters in turn. The second must lose just its 100, 1000 to 900,
// although the first was killed outright by the same record.
TEST_F(MonsterHitTest, AnInstantKillDoesNotTravelToTheNextTarget) {
    TestKind* first = Spawn(1000);
    TestKind* second = Spawn(1000);
    robot->Status->Op_Death_percent_mon = 100;
    DamageInfoPtr pierce = Record(100, ObjectType::Player);
    first->SetHit(pierce);
    // Collects the first label before the second hit. Shown walks one parent after the other, so a
    // single reading at the end could give the order of the parents instead of the order of the
    // hits.
    Shown();
    EXPECT_TRUE(first->destroyed);
    // With the option off, a kill of the second monster could come only from something the first
    // hit left in the record.
    robot->Status->Op_Death_percent_mon = 0;
    second->SetHit(pierce);
    EXPECT_FLOAT_EQ(second->currentHp, 900);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"HEAD SHOT!!", "100"}));
}

TEST_F(MonsterHitTest, AMonsterWithoutAnAnimatorIsUnhittableAndSaysSo) {
    TestKind* m = Spawn(1000, false);
    engine::LogCapture log;
    m->SetHit(Record(100));
    m->SetHit(Record(100));
    EXPECT_EQ(m->currentHp, 1000);
    // Two hits, one error: the message is not repeated for each hit.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "has no animator"));
    // A stun is refused as well; two frames are enough for it to have shown.
    m->SetStun(1);
    Frames(2);
    EXPECT_FALSE(m->isStop);
}

TEST_F(MonsterHitTest, CrowdControl) {
    const struct {
        const char* what;
        std::function<void(MonsterHitTest&, TestKind&)> check;
    } cases[] = {
        {"toxic 3/1 and 2.5/1 tick at 1, 2 and 3 s",
         [](MonsterHitTest&, TestKind& m) {
             // The number of ticks is the total divided by the cycle, rounded up: 2.5 / 1 gives 3,
             // so the last tick comes at 3 s, after the nominal end. The second pass reuses the
             // monster, which works because the first effect has left its slot and the -1 opened
             // no immunity window.
             for (float total : {3.0f, 2.5f}) {
                 m.currentHp = m.fullHp = 1000;
                 std::vector<float> ticks;
                 float elapsed = 0;
                 m.SetElementCC(ElementCC::Toxic, total, 1, Record(10), -1);
                 // Watching for 5 s goes past the third tick, so a fourth one would be recorded
                 // and fail the size check.
                 while (elapsed < 5) {
                     const float before = m.currentHp;
                     Frames(1, 0.01f);
                     elapsed += 0.01f;
                     if (m.currentHp != before) ticks.push_back(elapsed);
                 }
                 // Must stop the check here on a mismatch, since the loop below indexes three
                 // entries.
                 ASSERT_EQ(ticks.size(), 3u) << total;
                 for (int i = 0; i < 3; ++i) EXPECT_NEAR(ticks[i], i + 1, 0.03f) << total;
                 EXPECT_FALSE(m.dotDamageRoutines[1]);
             }
         }},
        {"a second toxic is ignored, cooling runs alongside",
         [](MonsterHitTest&, TestKind& m) {
             m.SetElementCC(ElementCC::Toxic, 3, 1, Record(10), -1);
             // Had this one been taken, its ticks of 100 would show at once in the HP; the
             // expected 970 is the first effect's three ticks of 10.
             m.SetElementCC(ElementCC::Toxic, 3, 0.5f, Record(100), -1);
             m.SetElementCC(ElementCC::Cooling, 1, 0, nullptr, -1);
             // A slot belongs to a kind: 0 is cooling, 1 toxic, 2 stun. Different kinds can
             // therefore run together while a second effect of the same kind finds its slot taken.
             EXPECT_TRUE(m.dotDamageRoutines[0]);
             Frames(200, 0.02f);
             EXPECT_FLOAT_EQ(m.currentHp, 970);
         }},
        {"an immunity window refuses every new effect",
         [](MonsterHitTest&, TestKind& m) {
             // The last argument opens a 2 s window that counts from the start of the effect. The
             // 60 frames reach 1.5 s, when the cooling of 1 s has ended but new effects are still
             // refused; 30 more reach 2.25 s, and toxic is taken again.
             m.SetElementCC(ElementCC::Cooling, 1, 0, nullptr, 2);
             Frames(60, 0.025f);  // the cooling is over, the window is not
             m.SetElementCC(ElementCC::Toxic, 3, 1, Record(10), -1);
             m.SetElementCC(ElementCC::Cooling, 1, 0, nullptr, -1);
             EXPECT_FALSE(m.dotDamageRoutines[0]);
             EXPECT_FALSE(m.dotDamageRoutines[1]);
             Frames(30, 0.025f);
             m.SetElementCC(ElementCC::Toxic, 3, 1, Record(10), -1);
             EXPECT_TRUE(m.dotDamageRoutines[1]);
         }},
        {"cooling slows to 5 x 0.39999998 and gives back exactly 5, also under a rush factor",
         [](MonsterHitTest&, TestKind& m) {
             EXPECT_EQ(Monster::CoolingFactor(), 0.39999998f);
             m.SetElementCC(ElementCC::Cooling, 1, 0, nullptr, -1);
             // The speeds are compared exactly on purpose. A speed restored by dividing the factor
             // out again could be off by a rounding error and would drift with repeated coolings.
             EXPECT_EQ(m.moveSpeed, 5 * 0.39999998f);
             EXPECT_EQ(m.timeScale, 0.39999998f);
             EXPECT_EQ(m.animator->speed(), 0.39999998f);
             // The two factors start and end independently: once the cooling is over the rush
             // alone remains, 5 x 3 = 15, and the time scale is back at 1 because a rush does not
             // touch it. The returned number is the handle for removing this factor.
             const int rush = m.AddSpeedFactor(3);  // a rush begun while cooled
             Frames(60, 0.025f);
             EXPECT_EQ(m.moveSpeed, 15);
             EXPECT_EQ(m.timeScale, 1);
             m.RemoveSpeedFactor(rush);
             EXPECT_EQ(m.moveSpeed, 5);
             // The opposite nesting: the charge ends first, so the speed must fall to the cooled 5
             // x 0.39999998 and not straight back to 5.
             const int charge = m.AddSpeedFactor(5);  // a cooling begun in a charge
             m.SetElementCC(ElementCC::Cooling, 1, 0, nullptr, -1);
             m.RemoveSpeedFactor(charge);
             EXPECT_EQ(m.moveSpeed, 5 * 0.39999998f);
             Frames(60, 0.025f);
             EXPECT_EQ(m.moveSpeed, 5);
         }},
        {"at time scale 0.5 the stun slot ends with its pause",
         [](MonsterHitTest&, TestKind& m) {
             engine::Time::SetTimeScale(0.5f);
             m.SetElementCC(ElementCC::Stun, 1, 0, nullptr, -1);
             Frames(1);
             EXPECT_TRUE(m.isStop);
             // Waits for the pause itself instead of a computed time, so the slot is compared with
             // the pause at a slowed clock. One more frame lets the slot clear.
             MonsterTest::RunUntil([&] { return !m.isStop; }, 5);
             Frames(1);
             EXPECT_FALSE(m.dotDamageRoutines[2]);
             m.SetElementCC(ElementCC::Stun, 1, 0, nullptr, -1);
             Frames(1);
             EXPECT_TRUE(m.isStop) << "a new stun is taken";
         }},
        {"a record with no cycle ticks never; a kind outside the three is refused; both logged",
         [](MonsterHitTest&, TestKind& m) {
             engine::LogCapture log;
             m.SetElementCC(ElementCC::Toxic, 1, 0, Record(10), -1);
             m.SetElementCC(ElementCC::End, 1, 1, Record(10), -1);
             // 2 s of frames, twice the effect's length, so the empty slot shows that it ended by
             // time even though it never ticked.
             Frames(100, 0.02f);
             EXPECT_EQ(m.currentHp, m.fullHp);
             EXPECT_FALSE(m.dotDamageRoutines[1]) << "the slot ends after its time";
             EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.check(*this, *Spawn(1000));
    }
}

TEST_F(MonsterHitTest, DeathDropsInOrderAndRemovesTheMonster) {
    TestKind* m = Spawn(100);
    // A fraction that tells truncation from rounding: the coin count is passed on as 7.9, while
    // the gold is 7 and not 8.
    m->coinCnt = 7.9f;
    m->battleExp = 1;
    m->AddDropItem(Infos::ItemID::Itm_Wp_N_LGun);
    // Hearts of the same healing are dropped together as one entry of 3, whereas each skill added
    // below gives a drop of its own.
    for (int i = 0; i < 3; ++i) m->AddHealingHeart(300);
    m->AddDropSkill();
    m->AddDropSkill();
    int before = 0;
    bool after = false;
    m->DestoryBefore = [&] { ++before; };
    m->DeadAfter = [&] { after = true; };
    // This reference turns empty when the object is destroyed, which makes it usable as the end
    // condition; the plain pointer m must not be touched after that.
    engine::Ref<engine::SceneObject> object = m->sceneObject();
    m->SetHit(Record(100));
    EXPECT_TRUE(m->destroyed);
    MonsterTest::RunUntil([&] { return !object; }, 5);
    EXPECT_FALSE(object);
    EXPECT_EQ(battle->drops,
              (std::vector<std::string>{"item " + std::to_string(static_cast<int>(Infos::ItemID::Itm_Wp_N_LGun)),
                                        "coins 7.9 gold 7 exp 1 later", "skill", "skill", "3 hearts of 300 later",
                                        "monster died"}));
    EXPECT_EQ(battle->KillMonsterCount, 1);
    EXPECT_EQ(before, 1);
    EXPECT_TRUE(after);
}

TEST_F(MonsterHitTest, AStunnedMonsterDiesWhenItsStunHasEnded) {
    // The pause ends at the first frame end after the death and runs its end hook; only then the monster
    // plays "Die" and drops its loot.
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "Die_Immediate" : "a fatal hit");
        TestKind* m = Spawn(100);
        // Both passes share one world, so the drops are cleared here and the kill count is
        // compared with its earlier value.
        battle->drops.clear();
        // 10 s is longer than the 5 s waited below, so a pause that ends in time was ended by the
        // death and not by running out.
        m->SetStun(10);
        Frames(2);
        const int kills = battle->KillMonsterCount;
        if (immediate)
            m->Die_Immediate();
        else
            m->SetHit(Record(100));
        EXPECT_TRUE(m->isStop);
        EXPECT_EQ(battle->KillMonsterCount, kills) << "not counted while stunned";
        engine::Ref<engine::SceneObject> object = m->sceneObject();
        engine::Ref<TestKind> monster = m;
        // Stops in the frame where the end hook has run, before the death goes further. The test
        // for an empty reference keeps the condition from reading a monster that is already gone.
        MonsterTest::RunUntil([&] { return !monster || monster->pausesEnded == 1; }, 5);
        ASSERT_TRUE(monster);
        EXPECT_FALSE(monster->isStop);
        // Still empty at this moment, which proves the order: first the pause ends, then the loot
        // falls.
        EXPECT_TRUE(battle->drops.empty());
        MonsterTest::RunUntil([&] { return !object; }, 5);
        EXPECT_FALSE(object);
        EXPECT_EQ(battle->drops, std::vector<std::string>{"monster died"});
    }
}

TEST_F(MonsterHitTest, TheRobotsKillRunsItsOnKillSkillsOnce) {
    std::vector<float> seen;
    robot->skillCtrl = std::make_shared<SkillCtrl>();
    robot->skillCtrl->skillMap[SkillType::DeadAfter] = {std::make_shared<RecordingDeadAfter>(&seen),
                                                        std::make_shared<RecordingDeadAfter>(&seen)};
    TestKind* byRobot = Spawn(100);
    byRobot->SetHit(Record(150, ObjectType::Player));
    TestKind* byActive = Spawn(100);
    auto active = Record(150, ObjectType::Player);
    active->ActiveSkill = true;
    byActive->SetHit(active);
    // The two entries are the two skills, run once each by the first kill. The active-skill kill
    // adds none, or there would be four. The value is the record's 150, not the 100 HP the monster
    // had left.
    EXPECT_EQ(seen, (std::vector<float>{150, 150}));
}

TEST_F(MonsterHitTest, TheSharedBossBarOutlivesTheBossAndAMonstersOwnBarDoesNot) {
    auto* shared = engine::SceneObject::Create("BossBar")->AddComponent<UIHpBar>();
    // Must be set before the boss's first frame, in which the boss takes the shared bar as its
    // own.
    battle->bossHpbar = shared;
    // Spawn cannot be used here: it runs the first frame before returning, and the boss flag has
    // to be set by then.
    TestKind* boss = [&] {
        engine::SceneObject* o = engine::SceneObject::Create("Boss");
        o->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller_);
        auto* m = o->AddComponent<TestKind>();
        m->BossMonster = true;
        m->fullHp = 200;
        Frames(1);
        return m;
    }();
    EXPECT_EQ(boss->hpBar, shared);
    TestKind* plain = Spawn(100);
    engine::Ref<UIHpBar> own = engine::SceneObject::Create("OwnBar")->AddComponent<UIHpBar>();
    plain->hpBar = own;
    boss->SetHit(Record(50));
    boss->SetHit(Record(150));
    plain->SetHit(Record(100));
    // The boss lets go of the shared bar in the fatal hit itself, before a frame has run, so its
    // later removal cannot take the bar along.
    EXPECT_FALSE(boss->hpBar);
    Frames(120);
    EXPECT_TRUE(battle->bossHpbar) << "the shared bar stays";
    EXPECT_FALSE(own) << "a monster's own bar goes with it";
    EXPECT_EQ(battle->KillBossCount, 1);
    EXPECT_EQ(battle->KillMonsterCount, 1);
    EXPECT_EQ(battle->drops, (std::vector<std::string>{"boss died", "monster died"}));
}

TEST_F(MonsterHitTest, KnockbackPushesOrdinaryLivingMonstersOnly) {
    const struct {
        const char* what;
        bool boss, knockBack, dead;
        bool moves;
    } cases[] = {
        {"ordinary", false, true, false, true},
        {"boss", true, true, false, false},
        {"knockback off", false, false, false, false},
        {"dead", false, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestKind* m = Spawn();
        m->BossMonster = c.boss;
        m->isKnockBack = c.knockBack;
        // Sets the flag directly, without a fatal hit, so the row tests the knockback's own check
        // and no death sequence interferes.
        m->destroyed = c.dead;
        m->Knockback(Vector3(1, 0, 0), 0.1f);
        Frames(30);
        // Monsters start at x = 0 and the push points along x, so passing 0.1 separates a pushed
        // monster from one that stayed.
        EXPECT_EQ(m->transform()->position().x > 0.1f, c.moves);
    }
}

TEST_F(MonsterHitTest, ADeathWithoutADieStateGoesOnAfterItsWait) {
    auto noDie = engine::AnimatorController::FromJson(
        engine::Json::parse(R"({"states": [{"name": "Normal"}]})"), "no die");
    TestKind* m = Spawn(100);
    // Swapped in after the first frame; this controller has just "Normal", so the death can never
    // see its "Die" state begin.
    m->animator->SetRuntimeAnimatorController(noDie);
    engine::LogCapture log;
    engine::Ref<engine::SceneObject> object = m->sceneObject();
    m->SetHit(Record(100));
    // The 10 s limit has to stay above kDieStateWait, otherwise the loop would give up before the
    // fallback removes the monster.
    const float took = MonsterTest::RunUntil([&] { return !object; }, 10);
    EXPECT_FALSE(object);
    EXPECT_GT(took, Monster::kDieStateWait);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "never reached its \"Die\" animation state"));
    // The fallback still goes through the normal death check, so the kill is reported as usual.
    EXPECT_EQ(battle->drops, std::vector<std::string>{"monster died"});
}

}  // namespace
