/*
 * Switches a beam on and off through animator triggers and hits the player standing in it. OnStart
 * gives BeamTick to the contact relay, and StartTrapRoutine raises the shared laserTrapCount, from
 * which LaserLoop takes its first delay.
 */
#include "game/battle/trap_laser.h"

#include "game/combat/collider_check.h"

void LaserTrap::DeclareFields(engine::FieldTable<LaserTrap>& f) {
    f.Add("animator", &LaserTrap::animator)
        .Add("laserTimer", &LaserTrap::laserTimer)
        .Add("laserCycle", &LaserTrap::laserCycle)
        .Add("colliderCheck", &LaserTrap::colliderCheck)
        .Add("colliderHitCycle", &LaserTrap::colliderHitCycle);
}

void LaserTrap::ResetLaserTrapCount() {
    laserTrapCount = 0;
    // A new number makes countedInBattle_ of older traps stop matching, so their later removal
    // leaves the new count alone.
    ++battle_;
}

void LaserTrap::OnStart() {
    Trap::OnStart();
    if (!colliderCheck) return;
    colliderCheck->stayTriggerAction = [this](engine::Collider* other) { return BeamTick(other); };
    colliderCheck->stayTriggerCycle = colliderHitCycle;
}

bool LaserTrap::BeamTick(engine::Collider* other) {
    Unit* unit = LivePlayerUnit(other);
    if (!unit) return false;
    Deal(*unit, Infos::AtkType::Melee, Infos::DamageType::Basic);
    return true;
}

void LaserTrap::StartTrapRoutine() {
    if (loopStarted_) return;  // a second start would count the trap twice
    loopStarted_ = true;
    // Raised before the loop starts, because the loop multiplies its stagger by it: with a
    // laserCycle of 10, the third trap waits 30 seconds.
    ++laserTrapCount;
    countedInBattle_ = battle_;
    StartRoutine(LaserLoop(), "LaserLoop");
}

void LaserTrap::OnDestroyed() {
    if (countedInBattle_ == battle_ && laserTrapCount > 0) --laserTrapCount;
    // battle_ starts at 0 and only rises, so -1 never matches and a trap cannot lower the count
    // twice.
    countedInBattle_ = -1;
}

engine::Routine LaserTrap::LaserLoop() {
    // The count as it stands when this trap starts: traps started together fire one cycle apart.
    if (const int stagger = laserTrapCount; stagger > 0)
        co_await engine::WaitForSeconds(laserCycle * static_cast<float>(stagger));
    while (true) {
        if (InAnimatorState(animator.get(), "Spawn")) co_await engine::WaitForFrame();
        SetTriggerUnlessIn(animator.get(), "AttackRange");
        co_await engine::WaitForSeconds(laserTimer);
        SetTriggerUnlessIn(animator.get(), "AttackRange_End");
        co_await engine::WaitForSeconds(laserCycle);
    }
}
