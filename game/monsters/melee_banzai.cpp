/*
 * Drives monsters whose attack is their own explosion. Normal sees the entry through, by a jump if
 * one is set, and hands over to Run, which chases or rolls until the attack is ready and in reach,
 * and then to AttackRange. That state, a touch of the player and the fuse are three ways into
 * Explode, which places the blast and removes the monster. The variant fixed at construction sets
 * the blast's share, the clock of the entry and the flavour of Run.
 */
#include "game/monsters/melee_banzai.h"

#include "engine/assets/asset_ref.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/combat/splash_hit.h"

using engine::Vector3;

namespace {
constexpr float kBlastLifetime = 0.2f;  // handed to the blast; its template's own close timer ends it
}

MeleeBanzai::MeleeBanzai() : MeleeBanzai(Variant{1.0f, false, false}) {}

MeleeBanzai::MeleeBanzai(const Variant& variant) : variant_(variant) {}

// With these values a damage of 40 is handed to the blast with a ratio of 0.5, and the entry jump
// runs on game time.
MeleeTracking_Banzai::MeleeTracking_Banzai() : MeleeBanzai(Variant{0.5f, true, true}) {}

void MeleeBanzai::DeclareFields(engine::FieldTable<MeleeBanzai>& f) {
    f.Add("jumpSwapn", &MeleeBanzai::jumpSwapn)
        .Add("jumpSpeed", &MeleeBanzai::jumpSpeed)
        .Add("jumpSpeed_Y", &MeleeBanzai::jumpSpeed_Y)
        .Add("boudingMove", &MeleeBanzai::boudingMove)
        .Add("lookAtSlerp", &MeleeBanzai::lookAtSlerp)
        .Add("slerpTimeRatio", &MeleeBanzai::slerpTimeRatio)
        .Add("timebomb", &MeleeBanzai::timebomb);
}

void MeleeBanzai::OnStart() {
    MeleeMonster::OnStart();
    if (timebomb > 0) {
        timebombBanzai = true;
        // The fuse burns from the start, so an entry jump uses up part of it.
        StartRoutine(TimeBoomRoutine(), "TimeBoomRoutine");
    }
    if (jumpSwapn) {
        // Normal switches both on again at landing; until then the jump moves the transform
        // directly, with no agent working against it.
        if (nvAgent) nvAgent->SetEnabled(false);
        if (myCollider) myCollider->SetEnabled(false);
    }
    if (boudingMove) SetRandomMove();
    state = MonsterState::Normal;
}

void MeleeBanzai::Explode() {
    // The fuse and the contact handler test this flag before they explode.
    destroyed = true;
    const engine::Template* blast = engine::AssetRefs::Load(deadEffect);
    SplashHit* splash = nullptr;
    if (blast) {
        // Made without a parent, so the blast stays when the bomber is destroyed below.
        engine::SceneObject* made = engine::Instantiate(*blast, nullptr);
        made->transform()->SetPosition(transform()->position());
        splash = made->GetComponent<SplashHit>();
        if (splash)
            splash->Init(DmgFunc(Infos::AtkType::Melee, damage), variant_.blastRatio, kBlastLifetime,
                         nullptr);
    }
    // A missing blast is only logged; the bomber is removed all the same.
    if (!splash)
        engine::Debug::LogError(name() + " exploded without a blast: its deadEffect " +
                                (blast ? "has no SplashHit" : "is missing"));
    engine::Destroy(sceneObject());
}

engine::Routine MeleeBanzai::TimeBoomRoutine() {
    co_await engine::WaitForSeconds(timebomb);
    // A killed bomber keeps its object through its death routine; its fuse is spent.
    if (!destroyed) Explode();
}

// ---- state routines ------------------------------------------------------------------------------------

engine::Routine MeleeBanzai::Normal() {
    if (!jumpSwapn) {
        co_await engine::WaitForPhysicsStep();
    } else {
        // Once landed the flag stays set, so a later return to Normal from Run does not repeat the
        // jump.
        while (!landing) {
            const float dt = variant_.entryOnGameTime ? engine::Time::deltaTime() : GetDeltaTime();
            transform()->Translate(transform()->forward() * dt * jumpSpeed, true);
            const Vector3 p = transform()->position();
            if (p.y > 0) {
                // No falling speed builds up; each pass takes off its own drop. With jumpSpeed_Y
                // 60 and a dt of 0.02 that is 60 x 9.8 x 0.0004, about 0.235 units.
                transform()->SetPosition({p.x, p.y + jumpSpeed_Y * -kEntryGravity * dt * dt, p.z});
            } else {
                // The last drop may end below the ground, so the height is set to 0 before the
                // agent and collider come on.
                transform()->SetPosition({p.x, 0, p.z});
                landing = true;
                if (nvAgent) nvAgent->SetEnabled(true);
                if (myCollider) myCollider->SetEnabled(true);
            }
            co_await engine::WaitForPhysicsStep();
        }
    }
    while (InAnimatorState("Spawn")) co_await engine::WaitForPhysicsStep();
    state = MonsterState::Run;
}

engine::Routine MeleeBanzai::Run() {
    co_await engine::WaitForPhysicsStep();
    if (!InAnimatorState("Run")) {
        SetTrigger("Run");
        canMove = false;
    }
    // Does not end the pass: the steering below still runs, and the plain kind goes back to Normal
    // instead if it has no target or is stopped. A bomber with a fuse never takes this step.
    if (CanAtkStateFun() && canAtk && !timebombBanzai) state = MonsterState::AttackRange;
    engine::Transform* target = GetPlayerTransform();
    if (variant_.trackingRun) {
        // Here a stop also leads to Moving, whereas the plain kind leaves Run when stopped unless
        // it rolls.
        if (boudingMove || isStop)
            Moving(moveSpeed, lookAtSlerp, slerpTimeRatio);
        else if (target && nvAgent)
            nvAgent->SetDestination(target->position());
        co_return;
    }
    if (boudingMove) {
        Moving(moveSpeed, lookAtSlerp, slerpTimeRatio);
    } else if (!target || isStop) {
        state = MonsterState::Normal;
        co_await engine::WaitForFrame();
        co_await engine::WaitForFrame();
        co_return;
    } else if (nvAgent) {
        nvAgent->SetDestination(target->position());
    }
    co_await engine::WaitForFrame();
}

engine::Routine MeleeBanzai::AttackRange() {
    co_await engine::WaitForPhysicsStep();
    canMove = false;
    if (!variant_.trackingRun)
        SetStopNvAgent(true);
    else if (nvAgent)
        nvAgent->SetStopped(true);
    Explode();
}

void MeleeBanzai::OnCollisionEnter(const engine::Collision& collision) {
    // A wall only turns the rolling direction; it never sets the bomber off.
    if (IsWall(collision)) {
        moveDir = BounceDir(collision);
        return;
    }
    engine::SceneObject* other = collision.sceneObject();
    // A bomber already destroyed may still have its body in the scene, and touching it must not
    // cause a blast.
    if (other && other->CompareTag("Player") && !destroyed) Explode();
}
