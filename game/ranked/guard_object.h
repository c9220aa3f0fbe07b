#pragma once
// The ranked mode's guardian object, which monsters may aim at instead of the robot. The ranked work
// builds it.
#include "engine/core/transform.h"
#include "game/combat/unit.h"

class GuardObject : public Unit {
    KORVANE_COMPONENT(GuardObject, Unit)

public:
    static void DeclareFields(engine::FieldTable<GuardObject>& f) { f.Add("headPoint", &GuardObject::headPoint); }

    engine::Ref<engine::Transform> headPoint;
};
