// The robot's stat model: sums and derivations, part sets, part options, rebuilds, the skills that read
// missing hit points and the rolls. The robot is a recording double of the members the model reaches.
#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics.h"
#include "game/battle/play_manager.h"
#include "game/data/table_fixtures.h"
#include "game/robot/robo_status.h"
#include "support/engine_fixture.h"

namespace korvane_test {
namespace {

using namespace Infos;

class RecordingWeapon : public Weapon {
    KORVANE_COMPONENT(RecordingWeapon, Weapon)

public:
    // The first entry is the rate told while the model is built, the last one the current rate.
    void SetUpAttackSpeedAnimator(float atkSpd) override { rates.push_back(atkSpd); }
    std::vector<float> rates;
};

// Notes every call; a routine counts as running from its start to the next stop.
class RecordingRobot : public RoboPlayer {
    KORVANE_COMPONENT(RecordingRobot, RoboPlayer)

public:
    // Counts the call instead of touching a bar, since this robot has none on screen.
    void ResetHpBar() override { ++hpBarResets; }
    void Option_Barrier_None_Hit(float value) override { barriers.push_back(value); }
    void Option_Start_powerover_second(float value) override { powerovers.push_back(value); }
    // Clearing both lists makes them stand for what runs now, not for everything ever started; the
    // rebuild test relies on this.
    void StopOptionRoutines() override {
        barriers.clear();
        powerovers.clear();
    }
    // Records the delay only. No clone appears and IsCanClone stays as the model set it.
    void StartShadowClone(float delayTime) override { clones.push_back(delayTime); }
    // A fixed quarter, which shows up in a ranked shot as a factor of 1.25.
    float AddElementRatio(ElementType element) override {
        elementAsked.push_back(element);
        return 0.25f;
    }

    int hpBarResets = 0;
    std::vector<float> barriers;    // running routines of option 325
    std::vector<float> powerovers;  // running routines of option 329
    std::vector<float> clones;
    std::vector<ElementType> elementAsked;
};

// One part-set row for soul; the body's set rows only exist for soul.
const char* kSetTable = R"({
  "datas": {
    "Entities_PartSetInfos": [
      {"partsetType": "soul", "commonStatUp": 10, "effect1_PilotName": "Juin", "effect1_Value": 20,
       "effect1_Type": "Atk", "effect2_Value": 50, "effect2_Type": "Def_melee"}
    ]
  }
})";

// Every number the model adds up or derives: the option sums, the derived stats and the base values.
std::vector<float> Numbers(const RoboStatus& s) {
    // The list is kept by hand and compared exactly. A stat added to the model is not covered by
    // the rebuild and inert-option tests until it is added here. Names that differ only in the
    // first letter's case are separate fields: the derived stat and its base value.
    return {s.Op_Atk,
            s.Op_RageAtk,
            s.Op_FlyAtk,
            s.Op_GroundAtk,
            s.Op_ActiveSkillAfterAtk,
            s.Op_ContinuitykillAtk,
            s.Op_AtkSpd,
            s.Op_Stage_Start_AtkSpd,
            s.Op_ContinuitykillAtkSpd,
            s.Op_Critical,
            s.Op_EnemyLowHPCritical,
            s.Op_BattleLvCritical,
            s.Op_Health,
            s.Op_HealingHeart,
            s.Op_KillMonsterRecovery,
            s.Op_DefMelee,
            s.Op_DefRanged,
            s.Op_MoveSpeed,
            s.Op_NoneDmgMoveSpeed,
            s.Op_Evasion,
            s.Op_BossKillEvasion,
            s.Op_SteamPack_Atk_Spd,
            s.Op_Drain_health,
            s.Op_Shield_attack,
            s.Op_Floorfree_attack,
            s.Op_Wallfree_def_ranged,
            s.Op_Machinegun_def_melee,
            s.Op_Laser_def_ranged,
            s.Op_Awake_attack,
            s.Op_Berserker_evasion,
            s.Op_Concentration_attack,
            s.Op_Mindctrl_attack,
            s.Op_Clone_health,
            s.Op_Levelup_attack,
            s.Op_Levelup_def_melee,
            s.Op_Levelup_def_ranged,
            s.Op_Fire_damage,
            s.Op_Toxic_damage,
            s.Op_Thunder_damage,
            s.Op_Ice_damage,
            s.Op_Death_less_hp_low,
            s.Op_Death_less_hp_high,
            s.Op_Death_percent_mon,
            s.Op_Death_percent_boss,
            s.Op_Barrier_none_hit,
            s.Op_Clear_more_coin,
            s.Op_Start_powerover_second,
            s.Op_Revival_chance,
            s.Op_Skiil_more_exp,
            s.Op_Start_cwal,
            static_cast<float>(s.Is_Op_Trap_free),
            s.Atk,
            s.Atk_spd,
            s.Critical,
            s.CriticalDamage,
            s.Full_hp,
            s.Hp,
            s.Evasion,
            s.Def_melee,
            s.Def_ranged,
            s.Recovery,
            s.Recovery_and_lv_up,
            s.Buff_parts,
            s.Move_spd,
            s.atk_spd_Precent,
            s.critical,
            s.criticalDamage,
            s.def_ranged,
            s.evasion,
            s.move_spd,
            s.full_hp,
            s.hp,
            s.atk,
            s.atk_spd,
            s.recovery,
            s.def_melee,
            s.recovery_and_lv_up,
            s.buff_parts};
}

// Each test starts from a reset engine, a part table with the single soul row and two pilots with
// round figures, then builds models from parts it makes itself.
class RoboStatusTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        // Also undoes changes to the layer collisions, which the wall-walking test expects to find
        // unset.
        engine::Engine::Get().Reset();
        SetTable(Player().RoboPartInfos, kSetTable, "RoboPartInfos");
        juin.pilotName = "Juin";
        juin.Health = 100;
        juin.Atk = 10;
        juin.Atk_spd = 60;
        juin.Evasion = 5;
        juin.Move_spd = 100;
        juin.Def_melee = 2;
        // Differs from Juin in name only, so any difference between models built with the two
        // comes from the set effect bound to Juin's name.
        katie = juin;
        katie.pilotName = "Katie";
    }
    void TearDown() override {
        engine::Engine::Get().Reset();
        TableTest::TearDown();
    }

    // Works on the fixture's own PilotInfo, so a test changes juin or katie before calling this.
    std::shared_ptr<Pilot> PilotOf(PilotInfo& info) {
        return Pilot::Create(&info, 1, 0, PilotRank::C_Rank, std::nullopt, "");
    }
    // A part of a definition made here, so each test names exactly the stats it needs.
    std::shared_ptr<RoboPart> MakePart(RoboPartType type, PartSetType set,
                                       std::vector<ItemOption> options = {}) {
        // A deque keeps its earlier elements in place when it grows. The part holds a pointer to
        // its definition, so a vector here would leave older parts pointing at moved data.
        RoboPartInfo& info = definitions.emplace_back();
        info.itemName = "Part" + std::to_string(definitions.size());
        info.partType = type;
        info.partsetType = set;
        auto part = std::make_shared<RoboPart>();
        // Tests change the definition through part->info() after this returns, but before they
        // build the model from it.
        part->Item::info = &info;
        part->itemName = info.itemName;
        // Each part ends with a Rank option of value 0, so even a part made without options has a
        // list.
        options.push_back(ItemOption::Create(ItemOptionKey::Rank, 0, ""));
        part->itemOptions = options;
        return part;
    }
    static ItemOption Op(ItemOptionKey key, int64_t value) { return ItemOption::Create(key, value, ""); }
    RoboParts SoulSet() {
        // Slot 0, the left arm, stays empty: a set needs only the right arm, the body and the leg.
        RoboParts parts;
        parts[1] = MakePart(RoboPartType::Arm_Right, PartSetType::soul);
        parts[2] = MakePart(RoboPartType::Body, PartSetType::soul);
        parts[3] = MakePart(RoboPartType::Leg, PartSetType::soul);
        return parts;
    }
    // A robot on an object of its own, with a base move speed of 6.
    static RecordingRobot& Robot() {
        auto* robot = engine::SceneObject::Create("Robot")->AddComponent<RecordingRobot>();
        robot->moveSpeed = 6;
        return *robot;
    }
    static bool WallPassIgnored() {
        // Reads the engine-wide switch for the two layers, not a state of one robot; a change by
        // one model is therefore seen by all.
        return engine::Physics::GetIgnoreLayerCollision(engine::LayerMask::NameToLayer("Player"),
                                                        engine::LayerMask::NameToLayer("Wall_Pass"));
    }

    PilotInfo juin, katie;
    // Must outlive the parts, which point into it.
    std::deque<RoboPartInfo> definitions;
};

TEST_F(RoboStatusTest, DerivationsFollowTheirFormulas) {
    engine::SceneObject* hand = engine::SceneObject::Create("Weapon");
    auto* weapon = hand->AddComponent<RecordingWeapon>();
    RecordingRobot& robot = Robot();
    robot.weapon = weapon;
    // Halves applyMoveSpeed against playerMoveSpeed, so the two can be told apart below.
    robot.applyMoveRatio = 0.5f;

    RoboParts parts;
    parts[0] = MakePart(RoboPartType::Arm_Left, PartSetType::None, {Op(ItemOptionKey::attack_speed, 20)});
    parts[0]->info()->atk = 20;
    parts[3] = MakePart(RoboPartType::Leg, PartSetType::None, {Op(ItemOptionKey::evasion, 8)});
    parts[3]->info()->evasion = 40;
    parts[3]->Rarity_Evasion = 10;  // 5 + 40 + 10 + 8 = 63
    parts[3]->info()->def_melee = 3;
    auto status = RoboStatus::Create(PilotOf(juin), &parts, &robot);

    // The sum of 63 is held at the cap of 50, while the basic stat of 55 is neither capped nor
    // counts the option: 5 + 40 + 10.
    EXPECT_EQ(status->Evasion, 50);
    EXPECT_EQ(status->GetBasicStat(StatType::Evasion), 55);
    EXPECT_EQ(status->Full_hp, 100);
    EXPECT_EQ(status->Hp, 100);

    // Set directly, so it has no effect until SetUpDamage derives the attack again; the 30 there
    // is the pilot's 10 plus the part's 20.
    status->After_Option_Atk = 4;
    status->SetUpDamage(0.5f);  // 30 + 0 + 4 + 30 × 0.5
    EXPECT_EQ(status->Atk, 49);

    status->SetUpDefMelee_Add(5);  // (2 + 3 + 5) × (0.2 + 1)
    status->SetUpDefMeleeRatio(0.2f);
    EXPECT_FLOAT_EQ(status->Def_melee, 12);

    // The move stat is a percentage of the robot's own speed: 100 leaves the 6 as it is, and a
    // debuff of 0.25 makes it 75, so 4.5, which the ratio of 0.5 turns into 2.25.
    EXPECT_EQ(status->Move_spd, 100);
    EXPECT_FLOAT_EQ(robot.playerMoveSpeed, 6);
    status->Debuff_MoveSpeed(0.25f);
    EXPECT_EQ(status->Move_spd, 75);
    EXPECT_FLOAT_EQ(robot.playerMoveSpeed, 4.5f);
    EXPECT_FLOAT_EQ(robot.applyMoveSpeed, 2.25f);

    // (60 + 20) × (1 + 50 %) × (1 + 31 % berserker at 62 % missing).
    EXPECT_EQ(status->Atk_spd, 80);
    status->SetUpCycle(50);
    EXPECT_FLOAT_EQ(status->Atk_spd, 120);
    // Writing Hp derives nothing by itself. Of the 62.5 % missing the model counts 62, and half of
    // that is the berserker's 31.
    status->Hp = 37.5f;
    status->SetUpBerserker(0.5f);
    EXPECT_EQ(status->berserkerCycle, 31);
    EXPECT_FLOAT_EQ(status->Atk_spd, 157.2f);
    EXPECT_FLOAT_EQ(weapon->rates.back(), 157.2f);
    status->ReleaseBerserker();
    EXPECT_EQ(status->berserkerCycle, 0);
    EXPECT_FLOAT_EQ(status->Atk_spd, 157.2f);  // not derived again on release
    EXPECT_EQ(weapon->rates.front(), 80);      // the build itself told the weapon

    // −1 stands for a stat without a basic value. CriticalDamage is one of them even though the
    // model holds a real 2 for it.
    EXPECT_EQ(status->GetBasicStat(StatType::CriticalDamage), -1);
    EXPECT_EQ(status->GetBasicStat(StatType::Hp), -1);
    EXPECT_EQ(status->GetBasicStat(StatType::End), -1);
    EXPECT_EQ(status->CriticalDamage, 2);
}

TEST_F(RoboStatusTest, PartStatsScaleOnlyWithPositivePartBuffs) {
    struct Case {
        float pilotBuff;
        float expectedAtk;
    };
    // The parts give 15 + 5 = 20. A buff of 50 makes that 30 and leaves the pilot's 10 alone. A
    // negative buff takes nothing away, yet Buff_parts still reports it.
    const Case cases[] = {{50, 10 + 30}, {0, 10 + 20}, {-20, 10 + 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pilotBuff);
        juin.Buff_parts = c.pilotBuff;
        RoboParts parts;
        parts[0] = MakePart(RoboPartType::Arm_Left, PartSetType::None);
        parts[0]->info()->atk = 15;
        parts[0]->Rarity_Atk = 5;
        auto status = RoboStatus::Create(PilotOf(juin), &parts, nullptr);
        EXPECT_FLOAT_EQ(status->Atk, c.expectedAtk);
        EXPECT_FLOAT_EQ(status->Buff_parts, c.pilotBuff);
    }
}

TEST_F(RoboStatusTest, PartSetBonusAndItsEffects) {
    RoboParts parts = SoulSet();
    parts[1]->info()->atk = 10;
    parts[2]->info()->def_melee = 10;
    // commonStatUp 10 scales the parts: atk 10 + (10 + 1) = 21, × 1.2 for Juin; def 2 + 11 = 13, × 1.5.
    auto withJuin = RoboStatus::Create(PilotOf(juin), &parts, nullptr);
    // The set's common bonus arrives as a part buff, so it scales only what the parts give, while
    // the two set effects multiply the whole stat.
    EXPECT_FLOAT_EQ(withJuin->Buff_parts, 10);
    EXPECT_FLOAT_EQ(withJuin->Atk, 21 * 1.2f);
    EXPECT_FLOAT_EQ(withJuin->Def_melee, 13 * 1.5f);
    auto withKatie = RoboStatus::Create(PilotOf(katie), &parts, nullptr);
    // The attack effect names Juin, so Katie goes without it. The defence effect names no pilot
    // and works for both.
    EXPECT_FLOAT_EQ(withKatie->Atk, 21);
    EXPECT_FLOAT_EQ(withKatie->Def_melee, 13 * 1.5f);

    // A set effect on Hp changes nothing.
    auto status = RoboStatus::Create(PilotOf(katie), &parts, nullptr);
    status->PartSet_StatUp(StatType::Hp, 50);
    // The effect is only noted by the call above; deriving everything again is what would bring
    // out a change.
    status->Refresh_Status();
    EXPECT_EQ(status->Full_hp, withKatie->Full_hp);
    EXPECT_EQ(status->Hp, withKatie->Hp);
}

TEST_F(RoboStatusTest, SetDetection) {
    struct Case {
        const char* what;
        PartSetType arm, body, leg;
        bool emptyArm;
        bool isSet;
        PartSetType written;
    };
    // The type handed back is the right arm's, even when the answer is no, so it says nothing
    // about a set without the result. With an empty slot it is not written at all.
    const Case cases[] = {
        {"one set with a row", PartSetType::soul, PartSetType::soul, PartSetType::soul, false, true,
         PartSetType::soul},
        {"mixed types", PartSetType::zichfreet, PartSetType::soul, PartSetType::soul, false, false,
         PartSetType::zichfreet},
        {"no row for the body's set", PartSetType::lionheart, PartSetType::lionheart, PartSetType::lionheart,
         false, false, PartSetType::lionheart},
        {"an empty slot", PartSetType::soul, PartSetType::soul, PartSetType::soul, true, false,
         PartSetType::End},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoboParts parts;
        // Leaving the slot unfilled is how a missing part looks to the model.
        if (!c.emptyArm) parts[1] = MakePart(RoboPartType::Arm_Right, c.arm);
        parts[2] = MakePart(RoboPartType::Body, c.body);
        parts[3] = MakePart(RoboPartType::Leg, c.leg);
        // Starts at a value no part here carries, so an output left untouched can be seen.
        PartSetType written = PartSetType::End;
        EXPECT_EQ(RoboStatus::IsSet(parts, written), c.isSet);
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(RoboStatus::IsSet(parts), c.isSet);
    }
}

TEST_F(RoboStatusTest, PartOptionsAddToTheirSums) {
    RecordingRobot& robot = Robot();
    RoboParts parts;
    parts[0] =
        MakePart(RoboPartType::Arm_Left, PartSetType::None,
                 {Op(ItemOptionKey::death_percent_mon, 5), Op(ItemOptionKey::barrier_none_hit, 10),
                  Op(ItemOptionKey::clear_more_coin, 20), Op(ItemOptionKey::start_powerover_second, 3)});
    parts[2] = MakePart(RoboPartType::Body, PartSetType::None,
                        {Op(ItemOptionKey::death_percent_mon, 7), Op(ItemOptionKey::barrier_none_hit, 20),
                         Op(ItemOptionKey::trap_free, 1), Op(ItemOptionKey::start_powerover_second, 4)});
    // Pet options are the pets' own: a pet slot adds nothing, whatever it carries.
    parts[4] = MakePart(RoboPartType::Pet1, PartSetType::None, {Op(ItemOptionKey::damage, 99)});
    auto status = RoboStatus::Create(PilotOf(juin), &parts, &robot);

    // The values of this option are tenths of a percent: 5 + 7 = 12 gives 1.2. The coin option
    // counts in hundredths, so 20 gives 0.2.
    EXPECT_FLOAT_EQ(status->Op_Death_percent_mon, 1.2f);
    EXPECT_FLOAT_EQ(status->Op_Clear_more_coin, 0.2f);
    EXPECT_TRUE(status->Is_Op_Trap_free);
    EXPECT_EQ(status->Op_Atk, 0);
    // Each further part starts the routine again with the sum so far: 10, then 10 + 20.
    EXPECT_EQ(robot.barriers, (std::vector<float>{10, 30}));  // the running sum
    EXPECT_EQ(robot.powerovers, (std::vector<float>{3, 4}));  // each option's own value

    // The roll holds only for r in {0, 1}: replay each seed's draw against the roll.
    std::set<int> seen;
    for (uint64_t seed = 0; seed < 2000; ++seed) {
        engine::Random::Game().Seed(seed);
        const int r = engine::Random::Game().Range(0, 100);
        // Seeding again makes the roll draw the very number just read into r. This works only
        // while the roll takes a single Range(0, 100) as its first draw.
        engine::Random::Game().Seed(seed);
        EXPECT_EQ(status->IsOption_Death_mon(), r <= 1) << "r = " << r;
        seen.insert(r);
    }
    // Makes sure the seeds reached both sides of the border: 0 and 1 lie under 1.2 and must
    // succeed, 2 lies above and must fail.
    EXPECT_TRUE(seen.contains(0) && seen.contains(1) && seen.contains(2));

    // Options that change nothing: 316, 333 and the pet keys 122 to 124.
    const ItemOptionKey inert[] = {ItemOptionKey::battle_levelup_recovery,
                                   ItemOptionKey::identity_hit_more_damage, ItemOptionKey::pet_damage,
                                   ItemOptionKey::pet_attack_speed, ItemOptionKey::pet_critical};
    RoboParts plain;
    // Has the same slot filled as the compared models, so the option is the one thing that
    // differs.
    plain[0] = MakePart(RoboPartType::Arm_Left, PartSetType::None);
    auto reference = RoboStatus::Create(PilotOf(juin), &plain, nullptr);
    for (ItemOptionKey key : inert) {
        SCOPED_TRACE(static_cast<int>(key));
        RoboParts withInert;
        // 40 is large enough to show in whichever sum it would be added to.
        withInert[0] = MakePart(RoboPartType::Arm_Left, PartSetType::None, {Op(key, 40)});
        auto changed = RoboStatus::Create(PilotOf(juin), &withInert, nullptr);
        EXPECT_EQ(Numbers(*changed), Numbers(*reference));
    }
}

TEST_F(RoboStatusTest, WallWalkingOptionTouchesPhysicsOnlyForARobot) {
    // The later checks mean something only if the collision starts out switched on.
    ASSERT_FALSE(WallPassIgnored());
    RoboParts parts;
    parts[3] = MakePart(RoboPartType::Leg, PartSetType::None, {Op(ItemOptionKey::collider_free, 1)});

    // A model without a robot serves for display. It must leave the switch alone, because it would
    // change the walls for a battle going on at the same time.
    auto display = RoboStatus::Create(PilotOf(juin), &parts, nullptr);
    EXPECT_FALSE(WallPassIgnored());

    RecordingRobot& robot = Robot();
    auto status = RoboStatus::Create(PilotOf(juin), &parts, &robot);
    {
        EXPECT_TRUE(robot.WallWalker());
        EXPECT_TRUE(WallPassIgnored());

        // The wall-walker skill holds the same place: a rebuild without the option keeps it while the skill
        // holds.
        robot.SetWallWalker(RoboPlayer::WallWalkerReason::Skill, true);
        RoboParts without;
        without[3] = MakePart(RoboPartType::Leg, PartSetType::None);
        // Drops the option's reason only. Were there one plain flag, this rebuild would end the
        // running skill.
        status->ResetStatus(PilotOf(juin), &without);
        EXPECT_TRUE(WallPassIgnored());
        robot.SetWallWalker(RoboPlayer::WallWalkerReason::Skill, false);
        EXPECT_FALSE(WallPassIgnored());
        EXPECT_FALSE(robot.WallWalker());

        // Takes the option's hold again, so the robot is still a wall walker when it is destroyed
        // below.
        status->ResetStatus(PilotOf(juin), &parts);
        EXPECT_TRUE(WallPassIgnored());
    }
    // The battle robot is destroyed: the collision is back.
    engine::Destroy(robot.sceneObject());
    // The destruction is carried out within a frame, so one has to run before the switch is read.
    engine::Engine::Get().RunFrames(1, 1.0f / 60.0f);
    EXPECT_FALSE(WallPassIgnored());
}

TEST_F(RoboStatusTest, RebuildWithTheSamePartsEqualsANewModel) {
    RecordingRobot& built = Robot();
    // Each model gets a robot of its own, so the routines recorded for the two can be compared.
    RecordingRobot& rebuilt = Robot();
    RoboParts parts = SoulSet();
    // Goes in front of the Rank option that MakePart put last.
    parts[1]->itemOptions->insert(parts[1]->itemOptions->begin(),
                                  {Op(ItemOptionKey::damage, 12), Op(ItemOptionKey::barrier_none_hit, 10),
                                   Op(ItemOptionKey::start_powerover_second, 5),
                                   Op(ItemOptionKey::trap_free, 1), Op(ItemOptionKey::revival_chance, 100)});
    parts[2]->info()->hp = 500;
    auto fresh = RoboStatus::Create(PilotOf(juin), &parts, &built);
    auto status = RoboStatus::Create(PilotOf(juin), &parts, &rebuilt);
    // Uses the revival up before the rebuilds, so the end of the test can see whether they give it
    // back.
    EXPECT_TRUE(status->IsRevivechance());
    // A low value shows that the rebuild fills the hit points up again instead of keeping them.
    status->Hp = 10;
    // Two rebuilds with the same parts: a sum not cleared first would keep growing, and Op_Atk
    // would read 36 instead of 12.
    status->ResetStatus(PilotOf(juin), &parts);
    status->ResetStatus(PilotOf(juin), &parts);

    EXPECT_EQ(Numbers(*status), Numbers(*fresh));
    EXPECT_EQ(status->Op_Atk, 12);
    EXPECT_EQ(status->Atk, fresh->Atk);
    EXPECT_EQ(status->Full_hp, fresh->Full_hp);
    EXPECT_EQ(status->Hp, fresh->Full_hp);
    // Equal lists show that the rebuild stops the old routines before it starts new ones;
    // otherwise each would run three times.
    EXPECT_EQ(rebuilt.barriers, built.barriers);
    EXPECT_EQ(rebuilt.powerovers, built.powerovers);
    // The revival stays used across rebuilds.
    EXPECT_TRUE(status->is_Op_Revival_chance);
    EXPECT_FALSE(status->IsRevivechance());
}

TEST_F(RoboStatusTest, MissingHealthSkillsAndShadowClone) {
    RecordingRobot& robot = Robot();
    auto status = RoboStatus::Create(PilotOf(juin), nullptr, &robot);
    ASSERT_EQ(status->Full_hp, 100);
    status->Hp = 37.5f;
    status->SetUpConcentraction(0.5f);
    status->SetUpHealingFever(2);
    // The missing share is cut to whole percents before it is multiplied: 62 × 0.5 = 31 and 62 × 2
    // = 124. Multiplying the full 62.5 first would give 125 for the fever.
    EXPECT_EQ(status->concentrationEvasion, 31);
    EXPECT_EQ(status->HealingFever, 124);

    // Allows a clone once the hit points are down to 0.3 of the full ones, with a delay of 4. At
    // 37.5 of 100 that is not reached, so nothing starts yet.
    status->SetShadowClone(true, 0.3f, 4);
    EXPECT_TRUE(robot.IsCanClone);
    EXPECT_TRUE(robot.clones.empty());
    EXPECT_FALSE(status->IsCheckingShadowClone());
    // Exactly 30 of 100: the border itself counts. The change alone starts nothing;
    // Hit_AbiltySkills is what looks at it.
    status->Hp = 30;
    status->Hit_AbiltySkills();
    EXPECT_EQ(robot.clones, std::vector<float>{4});
    EXPECT_TRUE(status->IsCheckingShadowClone());

    status->SetUpHp_Add(20);
    // The 20 go to both the full and the current hit points: 100 to 120 and 30 to 50. The bar is
    // reset once, as its maximum has changed.
    EXPECT_EQ(status->Full_hp, 120);
    EXPECT_EQ(status->Hp, 50);
    EXPECT_EQ(robot.hpBarResets, 1);

    // No pilot and no parts: no full hit points, nothing missing, no clone.
    auto empty = RoboStatus::Create(nullptr, nullptr, &robot);
    // A missing pilot is logged as an error, and the model is still built, with zeros.
    EXPECT_TRUE(Logged(engine::LogLevel::Error, "파일럿 없음!"));
    EXPECT_EQ(empty->Full_hp, 0);
    empty->SetUpBerserker(0.5f);
    // A share of 1 would allow a clone at any hit points, so only the missing full hit points can
    // hold it back.
    empty->SetShadowClone(true, 1, 4);
    EXPECT_EQ(empty->berserkerCycle, 0);
    // The robot is shared with the first model, so the one entry is that model's clone.
    EXPECT_EQ(robot.clones.size(), 1u);
    EXPECT_FALSE(empty->IsCheckingShadowClone());
}

TEST_F(RoboStatusTest, ShotRecordCarriesTheModelsStats) {
    // Set before the pilot is made from this record.
    juin.elementType = ElementType::Fire;
    RecordingRobot& robot = Robot();
    RoboParts parts;
    parts[0] = MakePart(RoboPartType::Arm_Left, PartSetType::None,
                        {Op(ItemOptionKey::range_damage, 3), Op(ItemOptionKey::fly_enemy_damage, 4),
                         Op(ItemOptionKey::ground_enemy_damage, 5), Op(ItemOptionKey::critical, 7)});
    auto status = RoboStatus::Create(PilotOf(juin), &parts, &robot);
    // Adds 0.5 to the critical damage of 2 and nothing to the chance, which stays at the 7 from
    // the option.
    status->SetUpCritical(0, 0.5f);
    status->IsHeadShot = true;
    status->HeadShotRatio = 15;

    // A chapter battle (or none at all): no element, no element ratio.
    Infos::DamageInfoPtr shot = status->GetTotalDamage(0.7f);
    EXPECT_EQ(shot->Atker, ObjectType::Player);
    EXPECT_EQ(shot->DmgType, DamageType::Basic);
    EXPECT_EQ(shot->AtkType, AtkType::Melee);
    EXPECT_EQ(shot->DmgElementType, ElementType::None);
    EXPECT_EQ(shot->BasicAtk, 10);
    // The 0.7 passed in does not lower the damage, and the bonuses against range, fliers and
    // ground targets are not in it either: they travel in fields of their own.
    EXPECT_EQ(shot->Damage, 10);
    EXPECT_TRUE(shot->HeadShot);
    EXPECT_EQ(shot->HeadShotRatio, 15);
    EXPECT_EQ(shot->AddRangeAtk, 3);
    EXPECT_EQ(shot->FlyAtk, 4);
    EXPECT_EQ(shot->GroundAtk, 5);
    EXPECT_EQ(shot->Critical, 7);
    EXPECT_EQ(shot->CriticalDamageRatio, 2.5f);
    EXPECT_NE(status->GetTotalDamage(0.7f), shot);  // a fresh record every shot
    // Outside ranked play the robot is not asked for a ratio at all; the record shows that better
    // than an unchanged damage would.
    EXPECT_TRUE(robot.elementAsked.empty());

    // The steam pack at half health: 10 + 10 × (0.8 × 0.5).
    status->IsSteamPack = true;
    status->SteamPackRatio = 0.8f;
    status->Hp = 50;
    EXPECT_FLOAT_EQ(status->GetTotalDamage(1)->Damage, 14);

    // Ranked: the pilot's element, and the robot's element ratio on top (14 × 1.25).
    Managers::PlayManager::GetManager()->CurrentPlayType = Managers::PlayType::GlobalBattle;
    shot = status->GetTotalDamage(1);
    EXPECT_EQ(shot->DmgElementType, ElementType::Fire);
    EXPECT_FLOAT_EQ(shot->Damage, 17.5f);
    // One entry means one question per ranked shot; the earlier shots asked nothing.
    EXPECT_EQ(robot.elementAsked, std::vector<ElementType>{ElementType::Fire});

    // No full hit points: no steam-pack bonus, and no NaN.
    auto empty = RoboStatus::Create(nullptr, nullptr, nullptr);
    // With 0 full hit points the missing share would be 0 divided by 0, so the bonus has to be
    // left out before that division.
    empty->IsSteamPack = true;
    empty->SteamPackRatio = 0.8f;
    EXPECT_EQ(empty->GetTotalDamage(1)->Damage, 0);
}

TEST_F(RoboStatusTest, RevivalSucceedsOncePerModel) {
    RoboParts parts;
    // A chance of 100 makes the first roll succeed whatever is drawn.
    parts[2] = MakePart(RoboPartType::Body, PartSetType::None, {Op(ItemOptionKey::revival_chance, 100)});
    auto status = RoboStatus::Create(PilotOf(juin), &parts, nullptr);
    EXPECT_TRUE(status->IsRevivechance());
    // The chance is still 100, so these fail only because the revival is already used.
    for (int death = 0; death < 20; ++death) EXPECT_FALSE(status->IsRevivechance());

    RoboParts none;
    auto without = RoboStatus::Create(PilotOf(juin), &none, nullptr);
    // Without the option the chance is 0, so repeated rolls must not bring up a single success.
    for (int death = 0; death < 20; ++death) EXPECT_FALSE(without->IsRevivechance());
}

}  // namespace
}  // namespace korvane_test
