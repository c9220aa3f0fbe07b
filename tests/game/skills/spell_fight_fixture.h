#pragma once
// Spells on the robot a battle builds, in play among monsters made from the shipped templates, with a
// registry of rows each test writes and the shipped effects.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/physics/physics.h"
#include "game/account/user.h"
#include "game/monsters/fight_scene_fixture.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/element_strike.h"
#include "game/skills/skill_data_setter.h"
#include "game/skills/skill_fixture.h"
#include "game/skills/skill_spell.h"

namespace korvane_test {

// Checks a strike against a case of a table: damage (of the direct hit, -1 for none), element, effect and
// effectOnMonster, and followUp (none, or kind, total, cycle, immunity, chance and dotDamage: the
// damage-over-time record's damage, -1 for none).
template <class Case>
void ExpectStrike(const ElementStrike& strike, const Case& c) {
    if (c.damage < 0) {
        EXPECT_EQ(strike.hit, nullptr);
    } else {
        ASSERT_NE(strike.hit, nullptr);
        EXPECT_NEAR(strike.hit->Damage, c.damage, 1e-3f);
        EXPECT_EQ(strike.hit->DmgElementType, c.element);
        EXPECT_EQ(strike.hit->Atker, Infos::ObjectType::None);  // never chains into the dead-after skills
    }
    EXPECT_EQ(strike.effect, c.effect);
    if (c.effect) {
        EXPECT_EQ(strike.effectOnMonster, c.effectOnMonster);
    }
    ASSERT_EQ(strike.followUp.has_value(), c.followUp.has_value());
    if (!c.followUp) return;
    const ElementStrike::FollowUp& f = *strike.followUp;
    EXPECT_EQ(f.kind, c.followUp->kind);
    EXPECT_FLOAT_EQ(f.total, c.followUp->total);
    EXPECT_FLOAT_EQ(f.cycle, c.followUp->cycle);
    EXPECT_FLOAT_EQ(f.immunity, c.followUp->immunity);
    ASSERT_EQ(f.chance.has_value(), c.followUp->chance.has_value());
    if (f.chance) {
        EXPECT_NEAR(*f.chance, *c.followUp->chance, 1e-3f);
    }
    if (c.followUp->dotDamage < 0) {
        EXPECT_EQ(f.record, nullptr);
    } else {
        ASSERT_NE(f.record, nullptr);
        EXPECT_NEAR(f.record->Damage, c.followUp->dotDamage, 1e-3f);
        EXPECT_EQ(f.record->DmgElementType, Infos::ElementType::Dark);
    }
}

class SpellFightTest : public FightSceneTest {
protected:
    void SetUp() override {
        FightSceneTest::SetUp();
        registry = battle->SkillDataSetter.get();
        ASSERT_NE(registry, nullptr);
        ctrl = robot->skillCtrl.get();
        ASSERT_NE(ctrl, nullptr);
        Player().user = std::make_unique<Infos::User>();  // a taken skill's toast reads the player's language
    }
    void TearDown() override {
        Skill_Spell::ClearList();
        FightSceneTest::TearDown();
    }
    // Registers the rows (in order) as the scene's table.
    void Register(std::vector<Infos::SkillInfo> rows) {
        table.infos = std::move(rows);
        registry->Init(table);
    }
    // A monster of the shipped kind at a point, after its first frame.
    Monster* Spawn(const engine::Vector3& at, const std::string& kind = "RangedBasic") {
        Monster* monster = FromTemplate<Monster>(kind, at);
        Frames(1);
        return monster;
    }
    // The held copy of that name as its class, or none.
    template <class T>
    std::shared_ptr<T> HeldAs(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(ctrl->FindHasSkill(name));
    }
    static bool PairIgnored(const char* layer) {
        return engine::Physics::GetIgnoreLayerCollision(engine::LayerMask::NameToLayer("Player"),
                                                        engine::LayerMask::NameToLayer(layer));
    }

    Infos::SkillInfos table;
    SkillDataSetter* registry = nullptr;
    SkillCtrl* ctrl = nullptr;
};

}  // namespace korvane_test
