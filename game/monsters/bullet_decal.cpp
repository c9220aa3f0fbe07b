/*
 * Turns ground points into timed strikes. A fired launch runs as a routine that starts one decal
 * routine per point; each of those places a marker, waits, puts the damaging object where the
 * marker stands and removes the marker. The decal routines of a launch share one record of their
 * markers, and the last one started uses it to tidy up. A second list on the component spans the
 * launches, so that clearing can reach every pending marker. Hits come back through the trigger
 * relay to HitCheck, which needs the target tag chosen in OnStart.
 */
#include "game/monsters/bullet_decal.h"

#include <algorithm>

#include "engine/assets/asset_ref.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/collider.h"
#include "game/battle/play_manager.h"
#include "game/combat/collider_check.h"
#include "game/combat/damage_info.h"
#include "game/combat/unit.h"
#include "game/robot/robo_player.h"
#include "game/skills/skill_shadow_clone.h"

using engine::Vector3;
using Managers::PlayManager;

void Bullet_Decal::DeclareFields(engine::FieldTable<Bullet_Decal>& f) {
    f.Add("decalObject", &Bullet_Decal::decalObject)
        .Add("decalAfterObject", &Bullet_Decal::decalAfterObject)
        .Add("decalCnt", &Bullet_Decal::decalCnt)
        .Add("decalDealy", &Bullet_Decal::decalDealy)
        .Add("decalShootCycle", &Bullet_Decal::decalShootCycle)
        .Add("isTrakingPlayer", &Bullet_Decal::isTrakingPlayer);
}

void BulletDecal_TheEqualizer::DeclareFields(engine::FieldTable<BulletDecal_TheEqualizer>& f) {
    f.Add("intervalDecal", &BulletDecal_TheEqualizer::intervalDecal);
}

void Bullet_Decal::OnStart() {
    if (PlayManager* battle = PlayManager::FindExisting()) bulletParent = battle->bulletParent;
    // A launcher tagged "Player" strikes "Monsters"; one with any other tag strikes "Player".
    targetTag = sceneObject()->CompareTag("Player") ? "Monsters" : "Player";
}

void Bullet_Decal::FireDecal() {
    StartRoutine(LaunchRoutine(), "FireDecal");
}

engine::Routine Bullet_Decal::LaunchRoutine() {
    // The decal routines outlast this one, so they hold the record jointly and it lives until the
    // last of them lets go.
    auto launch = std::make_shared<Launch>();
    for (int i = 0; i < decalCnt; ++i) {
        // The position is worked out anew for each decal, so a tracking launch with a cycle
        // follows the robot as it moves. With decalCnt 3 and a cycle of 0.5, markers start at 0,
        // 0.5 and 1 second, and the third carries the last flag.
        StartRoutine(DecalRoutine(DecalPosition(), launch, i == decalCnt - 1), "Decal");
        if (decalShootCycle > 0) co_await engine::WaitForSeconds(decalShootCycle);
    }
}

// Falls back to the world origin when the battle, the robot or its transform is missing, so the
// caller gets a usable point in any case.
Vector3 Bullet_Decal::DecalPosition() {
    PlayManager* battle = PlayManager::FindExisting();
    if (isTrakingPlayer) {
        RoboPlayer* robot = battle ? battle->RoboPlayer.get() : nullptr;
        engine::Transform* target = robot ? robot->GetPlayerTransform(nullptr, false) : nullptr;
        return target ? target->position() : Vector3::zero();
    }
    return battle ? battle->GetStageRandomPos() : Vector3::zero();
}

// Position and launch are taken by value because the routine goes on after its caller's
// temporaries are gone.
engine::Routine Bullet_Decal::DecalRoutine(Vector3 position, std::shared_ptr<Launch> launch, bool last) {
    const engine::Template* marker = decalObject.empty() ? nullptr : engine::AssetRefs::Load(decalObject);
    const engine::Template* after =
        decalAfterObject.empty() ? nullptr : engine::AssetRefs::Load(decalAfterObject);
    // Both templates are checked before anything is placed, so no marker warns of a strike that
    // could not follow.
    if (!marker || !after) {
        engine::Debug::LogError("Bullet_Decal on " + sceneObject()->name() +
                                ": no marker or damaging template");
        co_return;
    }
    engine::SceneObject* placed =
        engine::Instantiate(*marker, position, engine::Quaternion::identity(), bulletParent.get());
    engine::Ref<engine::SceneObject> held(placed);
    // Listed twice on purpose: here for ClearDecals, which spans launches, and in the launch for
    // EndLaunch, which must leave the markers of overlapping launches alone.
    decals.push_back(held);
    launch->markers.push_back(held);
    co_await engine::WaitForSeconds(decalDealy);

    // A marker cleared meanwhile does not strike.
    if (held) {
        // The marker's present place counts, not the one it was given, and the height is dropped:
        // a marker at (4, 1.5, -2) strikes at (4, 0, -2).
        const Vector3 at = held->transform()->position();
        engine::SceneObject* strike = engine::Instantiate(*after, Vector3(at.x, 0, at.z),
                                                          engine::Quaternion::identity(), bulletParent.get());
        if (auto* relay = strike->GetComponentInChildren<ColliderCheck>())
            relay->enterTriggerAction = [self = engine::Ref<Bullet_Decal>(this)](engine::Collider* other) {
                return self && self->HitCheck(other);  // the launcher may go before its strike does
            };
        engine::Destroy(held.get());
    }
    // While decalDealy stays the same, the decal started last also strikes last, so the launch's
    // other markers have had their turn by now.
    if (last) {
        co_await engine::WaitForSeconds(1);
        EndLaunch(*launch);
    }
}

void Bullet_Decal::EndLaunch(const Launch& launch) {
    for (const engine::Ref<engine::SceneObject>& marker : launch.markers) {
        if (marker) engine::Destroy(marker.get());
        std::erase(decals, marker);
    }
    // Also drops entries of other launches whose marker has already struck; those launches lose
    // nothing, as erasing an absent entry later does nothing.
    std::erase_if(decals, [](const engine::Ref<engine::SceneObject>& m) { return !m; });
}

// The answer rests on the tag alone: a collider with the right tag but no Unit, or with a
// destroyed one, still gives true and deals no damage.
bool Bullet_Decal::HitCheck(engine::Collider* other) {
    if (!other || !other->sceneObject()->CompareTag(targetTag)) return false;
    if (Unit* unit = other->sceneObject()->GetComponent<Unit>(); unit && !unit->destroyed) {
        Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
        // Read at the moment of the hit, so a new value from SetDecalDamage also applies to
        // strikes already placed.
        record->Damage = DecalDamage;
        unit->SetHit(record);
    }
    return true;
}

// Routines stop first, or a launch still under way could add markers after the list was emptied.
// Damaging objects already placed are not in the list and stay.
void Bullet_Decal::ClearDecals() {
    StopAllRoutines();
    DestroyAllDecals();
}

// Leaves the routines running: a waiting decal finds its marker gone and skips its strike, but a
// launch under way can still place new ones.
void Bullet_Decal::DestroyAllDecals() {
    for (const engine::Ref<engine::SceneObject>& marker : decals)
        if (marker) engine::Destroy(marker.get());
    decals.clear();
}

// ---- the line variant ----------------------------------------------------------------------------------

void BulletDecal_TheEqualizer::FireDecal() {
    StartRoutine(LineRoutine(), "FireDecal");
}

engine::Routine BulletDecal_TheEqualizer::LineRoutine() {
    PlayManager* battle = PlayManager::FindExisting();
    engine::Ref<RoboPlayer> robot = battle ? battle->RoboPlayer.get() : nullptr;
    if (!robot) {
        engine::Debug::LogError("BulletDecal_TheEqualizer on " + sceneObject()->name() +
                                ": no robot to line up on");
        co_return;
    }
    // The direction is fixed once, from launcher to robot, so the line keeps its angle while its
    // centre follows the target from decal to decal.
    const Vector3 dir = (robot->transform()->position() - transform()->position()).normalized();
    // Centres the line on the target: 5 decals get steps -2 to 2, which at an interval of 3 means
    // offsets -6, -3, 0, 3 and 6. An even count puts the extra one on the launcher's side: 4 gives
    // -2 to 1.
    const int begin = -(decalCnt / 2);
    auto launch = std::make_shared<Launch>();
    for (int i = 0; i < decalCnt; ++i) {
        // The robot may go during the wait below; no more decals are started then, while those
        // already started run on.
        if (!robot) co_return;
        const engine::Transform* target =
            robot->skillShadow ? robot->skillShadow->transform() : robot->transform();
        const Vector3 point = target->position() + dir * static_cast<float>(begin + i) * intervalDecal;
        StartRoutine(DecalRoutine(point, launch, i == decalCnt - 1), "Decal");
        if (decalShootCycle > 0) co_await engine::WaitForSeconds(decalShootCycle);
    }
}
