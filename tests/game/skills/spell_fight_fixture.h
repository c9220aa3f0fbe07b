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
#include "game/skills/skill_data_setter.h"
#include "game/skills/skill_fixture.h"
#include "game/skills/skill_spell.h"

namespace korvane_test {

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
