/*
 * Turns a trigger overlap into area damage or a stun. Init hands over the record, the ratio and an
 * optional action; until dmgInfo is set, OnTriggerEnter ignores whatever enters. A unit that
 * passes the checks is remembered in hitUnits_, then either stunned or passed to Unit::SetHit.
 */
#include "game/combat/splash_hit.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/combat/unit.h"
#include "game/monsters/monster.h"

void SplashHit::DeclareFields(engine::FieldTable<SplashHit>& f) {
    f.Add("dmgRatio", &SplashHit::dmgRatio).Add("editorHitCloseTimer", &SplashHit::editorHitCloseTimer);
}

void SplashHit::Init(const Infos::DamageInfoPtr& info, float ratio, float deadTimer,
                     std::function<void(engine::Collider*)> action) {
    dmgRatio = ratio;
    hitCloseTimer = deadTimer;
    dmgInfo = info;
    hitAction = std::move(action);
}

void SplashHit::OnStart() {
    if (editorHitCloseTimer > 0) engine::Destroy(this, editorHitCloseTimer);
}

void SplashHit::OnTriggerEnter(engine::Collider* other) {
    if (!dmgInfo || !other) return;
    Unit* unit = other->sceneObject()->GetComponent<Unit>();
    if (!unit || unit->destroyed || unit->GetInstanceID() == dontTargetHashCode) return;
    if (!hitUnits_.insert(unit->GetInstanceID()).second) return;  // its second collider
    // Clone keeps the new Damage out of dmgInfo, which later units still read. BasicAtk 100,
    // AddRangeAtk 20 and dmgRatio 0.5 give 60.
    Infos::DamageInfoPtr share = dmgInfo->Clone();
    share->Damage = (share->BasicAtk + share->AddRangeAtk) * dmgRatio;
    // Runs for stun records too, hence ahead of the early return.
    if (hitAction) hitAction(other);
    if (share->DmgType == Infos::DamageType::Stun) {
        if (auto* monster = dynamic_cast<Monster*>(unit)) monster->SetStun(dmgInfo->CommonValue);
        return;
    }
    unit->SetHit(share);
}

void SplashHit::OnDestroyed() {
    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
}
