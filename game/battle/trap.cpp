#include "game/battle/trap.h"

#include <string>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "game/battle/play_manager.h"
#include "game/combat/combat_math.h"

using engine::Vector3;

namespace {

// A cycle that has run down to within this of zero is due: 25 steps of 0.02 s make 0.5 s, not a hair less.
constexpr float kDueSlack = 1e-5f;
// A walking trap has reached its point when it is this near it on the ground plane.
constexpr float kReachDistance = 0.1f;

}  // namespace

std::span<const std::pair<const char*, Trap::TrapWay>> EnumEntries(Trap::TrapWay) {
    static constexpr std::pair<const char*, Trap::TrapWay> kEntries[] = {
        {"OneWay", Trap::TrapWay::OneWay},
        {"RoundWay", Trap::TrapWay::RoundWay},
    };
    return kEntries;
}

void Trap::DeclareFields(engine::FieldTable<Trap>& f) {
    f.Add("trapWay", &Trap::trapWay)
        .Add("chapterDamages", &Trap::chapterDamages)
        .Add("globalBattle_Damage", &Trap::globalBattle_Damage);
}

void Trap::StartTrap(const std::vector<Vector3>& pos) {
    Positions = pos;
    StartTrapRoutine();
}

void Trap::OnStart() {
    const Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    if (driver) damage = DamageFor(driver->CurrentPlayType, driver->chapter);
    startStepDone_ = true;
}

float Trap::DamageFor(Managers::PlayType playType, int chapter) const {
    using Managers::PlayType;
    if (playType == PlayType::GlobalBattle) return globalBattle_Damage;
    if (playType != PlayType::BasicNormalMode && playType != PlayType::BasicHardMode) return 0;
    if (chapterDamages.empty()) {
        engine::Debug::LogError(name() + ": a trap without chapterDamages deals nothing");
        return 0;
    }
    const int last = static_cast<int>(chapterDamages.size());
    if (chapter < 1 || chapter > last) {
        // A chapter the template has no entry for takes the nearest one rather than none.
        const int used = chapter < 1 ? 1 : last;
        engine::Debug::LogWarning(name() + ": chapterDamages has no entry for chapter " + std::to_string(chapter) +
                                  "; chapter " + std::to_string(used) + "'s is used");
        return chapterDamages[static_cast<size_t>(used - 1)];
    }
    return chapterDamages[static_cast<size_t>(chapter - 1)];
}

Vector3 Trap::PathPoint(int index) const {
    const Vector3 local = Positions[static_cast<size_t>(index)];
    const engine::Transform* parent = transform()->parent();
    return parent ? parent->TransformPoint(local) : local;
}

Infos::DamageInfoPtr Trap::Record(Infos::AtkType atkType, Infos::DamageType dmgType) const {
    Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
    record->AtkType = atkType;
    record->DmgType = dmgType;
    record->Damage = damage;
    return record;
}

void Trap::Deal(Unit& unit, Infos::AtkType atkType, Infos::DamageType dmgType) const {
    unit.SetHit(Record(atkType, dmgType));
}

bool Trap::InAnimatorState(engine::Animator* animator, std::string_view state) {
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(state);
}

void Trap::SetTriggerUnlessIn(engine::Animator* animator, const char* state) {
    if (animator && !InAnimatorState(animator, state)) animator->SetTrigger(state);
}

Unit* Trap::LivePlayerUnit(engine::Collider* other) {
    if (!other || !other->sceneObject()->CompareTag("Player")) return nullptr;
    Unit* unit = other->sceneObject()->GetComponent<Unit>();
    return unit && !unit->destroyed ? unit : nullptr;
}

// ---- StaticTrap ------------------------------------------------------------------------------------------

void StaticTrap::DeclareFields(engine::FieldTable<StaticTrap>& f) { f.Add("dotCycle", &StaticTrap::dotCycle); }

void StaticTrap::OnTriggerEnter(engine::Collider* other) {
    if (!other || !other->sceneObject()->CompareTag("Player")) return;
    // The first tick comes with the entry itself; stays are reported from the next step on.
    dotCurCycle_[other->GetInstanceID()] = dotCycle;
    if (Unit* unit = LivePlayerUnit(other)) Deal(*unit, Infos::AtkType::Ignore, Infos::DamageType::Trap);
}

void StaticTrap::OnTriggerStay(engine::Collider* other) {
    if (!other || !other->sceneObject()->CompareTag("Player")) return;
    auto [entry, fresh] = dotCurCycle_.try_emplace(other->GetInstanceID(), 0.0f);
    entry->second -= combat::ScaledPhysicsStep();
    if (!fresh && entry->second > kDueSlack) return;
    entry->second = dotCycle;
    if (Unit* unit = LivePlayerUnit(other)) Deal(*unit, Infos::AtkType::Ignore, Infos::DamageType::Trap);
}

void StaticTrap::OnTriggerExit(engine::Collider* other) {
    if (other) dotCurCycle_.erase(other->GetInstanceID());
}

// ---- DynamicTrap -----------------------------------------------------------------------------------------

void DynamicTrap::StartTrapRoutine() { StartRoutine(Walk(1), "Walk"); }

engine::Routine DynamicTrap::Walk(int index) {
    if (Positions.empty()) {
        engine::Debug::LogError("Trap Null Positions");
        co_return;
    }
    const int count = static_cast<int>(Positions.size());
    if (count < 2) co_return;  // one point: the trap stands on it
    while (true) {
        // Past either end: a round trip turns and heads for the point before the end it stands on (the
        // end itself is where it is already); a one-way walk starts again at the first point.
        if (index >= count || index < 0) {
            if (trapWay == TrapWay::RoundWay) {
                dir = -dir;
                index = index + 2 * dir;
            } else {
                index = 0;
            }
        }
        targetIndex_ = index;
        const Vector3 point = PathPoint(index);
        const Vector3 toPoint = point - transform()->position();
        transform()->SetRotation(combat::LookRotationOr(toPoint, transform()->rotation()));
        co_await engine::WaitForPhysicsStep();

        const Vector3 start = transform()->position();
        const float length = Vector3::Distance(point, start);
        while (true) {
            transform()->Translate(transform()->forward() * combat::ScaledPhysicsStep() * moveSpeed, true);
            const Vector3 at = transform()->position();
            // A trap too fast for the tolerance still turns once it has travelled the segment's length.
            if (combat::Flat(point - at).magnitude() < kReachDistance ||
                combat::Flat(at - start).magnitude() > length)
                break;
            co_await engine::WaitForPhysicsStep();
        }
        index += dir;
    }
}

void DynamicTrap::OnTriggerEnter(engine::Collider* other) {
    if (Unit* unit = LivePlayerUnit(other)) Deal(*unit, Infos::AtkType::Ignore, Infos::DamageType::Trap);
}
