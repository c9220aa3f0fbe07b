// Damage records: the final amount in its order (critical, head-shot bonus once, element factor in the
// ranked mode or for the active skill), the two clones and the full copy, and the seeded critical roll.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "engine/math/random.h"
#include "game/battle/play_manager.h"
#include "game/combat/damage_info.h"
#include "game/framework/utility_tool.h"
#include "support/engine_fixture.h"

namespace {

using Infos::DamageInfo;
using Infos::DamageType;
using Infos::ElementType;
using Managers::PlayManager;
using Managers::PlayType;

// Each test builds DamageInfo records by hand and checks the numbers or flags they give back. A
// record moves through three stages: its fields are set, CheckingCritical may mark it critical,
// and GetResultDmg turns Damage into a final amount for a target element. That order matters,
// because the roll reads Critical and IgnoreCritical as they stand when it is made, and the first
// reading of the result can use up the head-shot bonus. The copying tests start from records with
// marked fields, so a field that is kept can be told from one that is reset.
class DamageInfoTest : public korvane_test::EngineTest {};

// A critical record of 10 damage with a pending head-shot bonus of 500.
DamageInfo CriticalWithHeadShot() {
    // Critical has to be 100 before the roll, which then cannot fail. The roll only marks the
    // record: Damage stays 10, and the default ratio of 2 is applied when the result is read,
    // giving 10 * 2 + 500 = 520.
    DamageInfo info;
    info.Damage = 10;
    info.Critical = 100;
    info.CheckingCritical();
    info.SetHeadShotMaxHP(500);
    return info;
}

// Every row reads the result twice from one record, because the first reading may change it. With
// the bonus pending, the first call gives 520 and the second 20, since the bonus is spent but the
// critical factor stays.
TEST_F(DamageInfoTest, ResultDamageCases) {
    struct Case {
        std::string name;
        std::function<void(DamageInfo&)> setUp;
        std::optional<PlayType> battle;  // none: no battle driver at all
        ElementType target;
        float first;
        float second;
    };
    // The factor comes from the game's own table, so the rows follow it if it is retuned. It must
    // differ from 1, or the rows that apply it would expect the same 100 as the rows that don't.
    const float iceOnFire = UtilityTool::Get().GetElementDmg(ElementType::Fire, ElementType::Ice);
    ASSERT_NE(iceOnFire, 1.0f);
    // In the rows built on CriticalWithHeadShot the assignment replaces the whole record, so any
    // other flag must be set after it. IgnoreCritical set there comes too late to stop the roll,
    // yet still removes the factor on reading: 10 + 500 = 510, then 10.
    const Case cases[] = {
        {"a new record", [](DamageInfo&) {}, PlayType::BasicNormalMode, ElementType::None, 0, 0},
        {"ignored element keeps the bonus pending",
         [](DamageInfo& d) { d = CriticalWithHeadShot(); d.ignoreElement = true; }, PlayType::BasicNormalMode,
         ElementType::None, 20, 20},
        {"the bonus is added once", [](DamageInfo& d) { d = CriticalWithHeadShot(); }, PlayType::BasicNormalMode,
         ElementType::None, 520, 20},
        {"IgnoreCritical drops the factor",
         [](DamageInfo& d) { d = CriticalWithHeadShot(); d.IgnoreCritical = true; }, PlayType::BasicNormalMode,
         ElementType::None, 510, 10},
        {"ranked fire on no element",
         [](DamageInfo& d) { d.Damage = 100; d.DmgElementType = ElementType::Fire; }, PlayType::GlobalBattle,
         ElementType::None, 100, 100},
        {"ranked fire on ice", [](DamageInfo& d) { d.Damage = 100; d.DmgElementType = ElementType::Fire; },
         PlayType::GlobalBattle, ElementType::Ice, 100 * iceOnFire, 100 * iceOnFire},
        {"chapter fire on ice", [](DamageInfo& d) { d.Damage = 100; d.DmgElementType = ElementType::Fire; },
         PlayType::BasicHardMode, ElementType::Ice, 100, 100},
        {"no battle: the chapter rule", [](DamageInfo& d) { d.Damage = 100; d.DmgElementType = ElementType::Fire; },
         std::nullopt, ElementType::Ice, 100, 100},
        {"active skill in a chapter",
         [](DamageInfo& d) { d.Damage = 100; d.DmgElementType = ElementType::Fire; d.ActiveSkill = true; },
         PlayType::BasicNormalMode, ElementType::Ice, 100 * iceOnFire, 100 * iceOnFire},
        {"active skill overrides ignoreElement",
         [](DamageInfo& d) {
             // Both flags are set, and the expected amount still carries the factor, so
             // ActiveSkill is the stronger of the two.
             d.Damage = 100; d.DmgElementType = ElementType::Fire; d.ActiveSkill = true; d.ignoreElement = true;
         },
         PlayType::BasicNormalMode, ElementType::Ice, 100 * iceOnFire, 100 * iceOnFire},
    };
    for (const Case& c : cases) {
        // Starting each row from an empty scene removes the previous row's PlayManager. Without
        // this, the row with no battle would find a leftover driver and its mode.
        engine::Engine::Get().Reset();
        // GetManager is called only for rows with a mode, because the check at the end of the loop
        // expects a driver object to exist in exactly those rows.
        if (c.battle) PlayManager::GetManager()->CurrentPlayType = *c.battle;
        DamageInfo info;
        c.setUp(info);
        EXPECT_FLOAT_EQ(info.GetResultDmg(c.target), c.first) << c.name;
        EXPECT_FLOAT_EQ(info.GetResultDmg(c.target), c.second) << c.name << ", second call";
        EXPECT_EQ(engine::SceneObject::Find("PlayManager") != nullptr, c.battle.has_value())
            << c.name << ": reading the mode never makes a battle driver";
    }
}

// The stored result starts at -1, which differs from the 0 that GetResultDmg gives for a new
// record.
TEST_F(DamageInfoTest, ANewRecordsDefaults) {
    DamageInfo info;
    EXPECT_FLOAT_EQ(info.CriticalDamageRatio, 2);
    EXPECT_FLOAT_EQ(info.GetResultDamage(), -1);
    EXPECT_EQ(info.Atker, Infos::ObjectType::None);
}

// Clone carries over the attack numbers (Damage, Critical, AtkType, BasicAtk) but not the outcome
// of the roll, the attacker, IgnoreCritical or the pending bonus. A copy keeps its 100 percent
// chance and can therefore be rolled afresh.
TEST_F(DamageInfoTest, CloneTurnsACriticalBackAndDropsTheAttacker) {
    DamageInfo info = CriticalWithHeadShot();
    info.Atker = Infos::ObjectType::Player;
    info.IgnoreCritical = true;
    info.AtkType = Infos::AtkType::Ranged;
    info.BasicAtk = 7;
    // Unless the source really is critical, finding Basic on the copy would prove nothing.
    ASSERT_EQ(info.DmgType, DamageType::Critical);
    auto copy = info.Clone();
    EXPECT_EQ(copy->DmgType, DamageType::Basic);
    EXPECT_FALSE(copy->GetIsCritical());
    EXPECT_EQ(copy->Atker, Infos::ObjectType::None);
    EXPECT_FALSE(copy->IgnoreCritical);
    EXPECT_FLOAT_EQ(copy->GetHeadShotMaxHP(), 0);
    EXPECT_FLOAT_EQ(copy->Damage, 10);
    EXPECT_FLOAT_EQ(copy->Critical, 100);
    EXPECT_EQ(copy->AtkType, Infos::AtkType::Ranged);
    EXPECT_FLOAT_EQ(copy->BasicAtk, 7);
    copy->SetDamage(1);
    EXPECT_FLOAT_EQ(info.Damage, 10) << "an independent record";
}

// The flag picks the sign of the change and a negative ratio flips it again: 100 * (1 - 0.3) = 70
// when decreasing by 0.3, and 100 * (1 + 0.3) = 130 when decreasing by -0.3. Unlike Clone, this
// copy keeps DmgType, but it falls back to Melee with no BasicAtk or Critical.
TEST_F(DamageInfoTest, CloneSetRatioCases) {
    struct Case {
        float ratio;
        bool decrease;
        float damage;
    };
    for (const Case& c : {Case{0.3f, true, 70}, Case{0.3f, false, 130}, Case{-0.3f, true, 130},
                          Case{-0.3f, false, 70}}) {
        DamageInfo info;
        info.Damage = 100;
        info.AtkType = Infos::AtkType::Ranged;
        info.BasicAtk = 9;
        info.Critical = 50;
        info.DmgType = DamageType::Critical;
        info.DmgElementType = ElementType::Dark;
        auto copy = info.Clone_SetRatio(c.ratio, c.decrease);
        EXPECT_FLOAT_EQ(copy->Damage, c.damage) << c.ratio << " " << c.decrease;
        EXPECT_EQ(copy->AtkType, Infos::AtkType::Melee);
        EXPECT_FLOAT_EQ(copy->BasicAtk, 0);
        EXPECT_FLOAT_EQ(copy->Critical, 0);
        EXPECT_EQ(copy->DmgType, DamageType::Critical) << "kept unchanged";
        EXPECT_EQ(copy->DmgElementType, ElementType::Dark);

        // The in-place setters must agree with the clone for the same ratio and direction.
        DamageInfo direct;
        direct.Damage = 100;
        c.decrease ? direct.SetDecreaseDamage(c.ratio) : direct.SetIncreaseDamage(c.ratio);
        EXPECT_FLOAT_EQ(direct.Damage, c.damage);
    }
}

// One generator with a fixed seed serves the first three records in turn, so adding or moving a
// roll changes the numbers that later ones draw.
TEST_F(DamageInfoTest, SeededCriticalRoll) {
    engine::Random random(7);
    DamageInfo never;
    for (int i = 0; i < 200; ++i) never.CheckingCritical(random);
    EXPECT_FALSE(never.GetIsCritical()) << "0 percent never succeeds";

    DamageInfo always;
    always.Critical = 100;
    always.CheckingCritical(random);
    EXPECT_TRUE(always.GetIsCritical());
    EXPECT_EQ(always.DmgType, DamageType::Critical);

    DamageInfo sticky;
    sticky.Critical = 50;
    // The limit of 1000 ends the loop even if no 50 percent roll ever succeeds, and the assertion
    // after it then reports the failure.
    int rolls = 0;
    while (!sticky.GetIsCritical() && rolls < 1000) sticky.CheckingCritical(random), ++rolls;
    ASSERT_TRUE(sticky.GetIsCritical());
    // At 0 percent none of the next 50 rolls can succeed, so a record that is still critical must
    // have kept its earlier success.
    sticky.Critical = 0;
    for (int i = 0; i < 50; ++i) sticky.CheckingCritical(random);
    EXPECT_TRUE(sticky.GetIsCritical()) << "a success stays";

    DamageInfo ignored;
    ignored.Critical = 100;
    ignored.IgnoreCritical = true;
    // Two generators with the same seed stay in step only while both have drawn equally often. A
    // roll taken for the ignored record would move probe one draw ahead, and the next numbers
    // would differ.
    engine::Random probe(11);
    engine::Random untouched(11);
    ignored.CheckingCritical(probe);
    EXPECT_FALSE(ignored.GetIsCritical());
    EXPECT_EQ(probe.Range(0, 1000000), untouched.Range(0, 1000000)) << "no roll is drawn";
}

// Fields get values other than their defaults, mostly different numbers, so that a field left out
// or copied into its neighbour shows up.
TEST_F(DamageInfoTest, FullCopyKeepsEveryField) {
    DamageInfo info;
    info.Atker = Infos::ObjectType::Pet;
    info.AtkType = Infos::AtkType::Ignore;
    info.DmgElementType = ElementType::Lighting;
    info.ignoreElement = true;
    info.ActiveSkill = true;
    info.HeadShot = true;
    info.HeadShotRatio = 1;
    info.AddRangeAtk = 2;
    info.FlyAtk = 3;
    info.GroundAtk = 4;
    info.CommonValue = 5;
    info.BasicAtk = 6;
    info.Critical = 100;
    info.CriticalDamageRatio = 3;
    info.Damage = 8;
    // The roll comes after Critical is set to 100 and before IgnoreCritical is switched on,
    // because an ignoring record does not roll and would never become critical.
    info.CheckingCritical();
    info.IgnoreCritical = true;
    info.SetHeadShotMaxHP(9);
    auto copy = info.FullCopy();
    EXPECT_EQ(copy->Atker, info.Atker);
    EXPECT_EQ(copy->AtkType, info.AtkType);
    EXPECT_EQ(copy->DmgType, DamageType::Critical);
    EXPECT_EQ(copy->DmgElementType, info.DmgElementType);
    EXPECT_TRUE(copy->ignoreElement);
    EXPECT_TRUE(copy->ActiveSkill);
    EXPECT_TRUE(copy->HeadShot);
    EXPECT_FLOAT_EQ(copy->HeadShotRatio, 1);
    EXPECT_FLOAT_EQ(copy->AddRangeAtk, 2);
    EXPECT_FLOAT_EQ(copy->FlyAtk, 3);
    EXPECT_FLOAT_EQ(copy->GroundAtk, 4);
    EXPECT_FLOAT_EQ(copy->CommonValue, 5);
    EXPECT_FLOAT_EQ(copy->BasicAtk, 6);
    EXPECT_FLOAT_EQ(copy->Critical, 100);
    EXPECT_FLOAT_EQ(copy->CriticalDamageRatio, 3);
    EXPECT_TRUE(copy->IgnoreCritical);
    EXPECT_FLOAT_EQ(copy->Damage, 8);
    EXPECT_FLOAT_EQ(copy->GetResultDamage(), -1);
    EXPECT_FLOAT_EQ(copy->GetHeadShotMaxHP(), 9);
    EXPECT_TRUE(copy->GetIsCritical());
    copy->SetAddDamage(1);
    EXPECT_FLOAT_EQ(info.Damage, 8) << "an independent record";
}

}  // namespace
