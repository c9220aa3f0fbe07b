#pragma once
// An area-damage trigger, usually on a projectile's hit effect: every unit that enters takes a share of
// the damage record (base attack plus area bonus, never a critical), or is stunned for a stun record.
// Each unit is hit once per splash, however many colliders it has.
#include <functional>
#include <unordered_set>

#include "engine/core/behaviour.h"
#include "game/combat/damage_info.h"

namespace engine {
class Collider;
}

class SplashHit : public engine::Behaviour {
    KORVANE_COMPONENT(SplashHit, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<SplashHit>& f);

    int dontTargetHashCode = 0;  // the unit the projectile hit directly
    float dmgRatio = 0.5f;
    float editorHitCloseTimer = 0;  // above 0: the splash removes itself after that many seconds
    float hitCloseTimer = 0;        // kept from Init; nothing acts on it
    Infos::DamageInfoPtr dmgInfo;   // shared with the projectile, read when a unit enters
    std::function<void(engine::Collider*)> hitAction;

    void Init(const Infos::DamageInfoPtr& info, float ratio, float deadTimer,
              std::function<void(engine::Collider*)> action);

    void OnStart() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnDestroyed() override;  // switches the collider off

private:
    std::unordered_set<int> hitUnits_;
};
