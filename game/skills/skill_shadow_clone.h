#pragma once
// The robot's shadow clone, which monsters aim at while it lives. The skill work builds it.
#include "engine/core/transform.h"
#include "game/combat/unit.h"

class SkillShadowClone : public Unit {
    KORVANE_COMPONENT(SkillShadowClone, Unit)

public:
    static void DeclareFields(engine::FieldTable<SkillShadowClone>& f) { f.Add("headPoint", &SkillShadowClone::headPoint); }

    engine::Ref<engine::Transform> headPoint;
};
