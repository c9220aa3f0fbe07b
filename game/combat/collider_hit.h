#pragma once
// Relays a projectile's hit on a collider that is not a unit (a shield, a breakable part) to its owner.
#include <functional>

#include "engine/core/behaviour.h"
#include "game/combat/damage_info.h"

class ColliderHit : public engine::Behaviour {
    KORVANE_COMPONENT(ColliderHit, engine::Behaviour)

public:
    std::function<void(const Infos::DamageInfoPtr&)> hitAction;
    bool destroyed = false;  // projectiles pass a destroyed relay by

    void SetHit(const Infos::DamageInfoPtr& damageInfo) {
        if (hitAction) hitAction(damageInfo);
    }
};
