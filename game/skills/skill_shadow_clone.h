#pragma once
// The robot's shadow clone, which monsters aim at while it lives. The skill work builds it.
#include <functional>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/combat/unit.h"

class SkillShadowClone : public Unit {
    KORVANE_COMPONENT(SkillShadowClone, Unit)

public:
    static void DeclareFields(engine::FieldTable<SkillShadowClone>& f) { f.Add("headPoint", &SkillShadowClone::headPoint); }

    // A clone at player with hp hit points; afterAction runs when they run out. The clone work builds it;
    // until then no clone is made, which is logged.
    static SkillShadowClone* Create(std::function<void()> afterAction, engine::Transform* player, float hp) {
        (void)afterAction;
        (void)player;
        (void)hp;
        engine::Debug::LogError("shadow clones are not in the game yet: none is made");
        return nullptr;
    }

    engine::Ref<engine::Transform> headPoint;
};
