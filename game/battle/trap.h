#pragma once
// The stage traps. A layout entry of type Trap places the trap's template at its first position and
// hands the trap the whole position list as its path (StartTrap). The trap's damage comes from its
// template: one value per chapter in the chapter modes, one for the ranked mode, taken at its start step.
// Trap is the base; StaticTrap hurts while the robot stands in it, DynamicTrap patrols its path and hurts
// once per entry. The turret, block and laser traps live in trap_bullet.h, trap_block.h and trap_laser.h.
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/math/vector3.h"
#include "game/battle/play_type.h"
#include "game/combat/unit.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

class Trap : public Unit {
    KORVANE_COMPONENT(Trap, Unit)

public:
    // How a path is walked: after the last point head for the first again, or back and forth.
    enum class TrapWay : int { OneWay = 0, RoundWay = 1 };
    friend std::span<const std::pair<const char*, TrapWay>> EnumEntries(TrapWay);

    static void DeclareFields(engine::FieldTable<Trap>& f);

    TrapWay trapWay = TrapWay::OneWay;
    std::vector<float> chapterDamages;  // chapter modes, entry chapter - 1
    float globalBattle_Damage = 0;      // the ranked mode
    float damage = 0;                   // in effect, from the start step on
    std::vector<engine::Vector3> Positions;  // the path, local to the trap's parent; from StartTrap

    // Takes the path and starts the trap's routine. The layout calls it right after making the trap,
    // before its start step.
    virtual void StartTrap(const std::vector<engine::Vector3>& pos);
    // The ranked mode raises its traps' damage after making them, before their start step.
    void SetUpPowerUpDamage(float ratio) { globalBattle_Damage *= ratio; }
    virtual void StartTrapRoutine() {}

    // The start step: the damage of the battle's play type and chapter. The unit's own start step does not
    // run, so a trap has no body of its own to push.
    void OnStart() override;

    // The damage in effect for that play type and chapter; 0 for any other play type.
    float DamageFor(Managers::PlayType playType, int chapter) const;
    bool startStepDone() const { return startStepDone_; }

protected:
    // Positions[index] in the world (the path is laid out in the trap's parent's space, as the layout
    // places the trap).
    engine::Vector3 PathPoint(int index) const;
    // Whether layer 0 of the animator plays the state of that name (false without an animator).
    static bool InAnimatorState(engine::Animator* animator, std::string_view state);
    // Sets the trigger of that name unless the animator already plays the state of that name.
    static void SetTriggerUnlessIn(engine::Animator* animator, const char* state);
    // A fresh record of this trap's damage.
    Infos::DamageInfoPtr Record(Infos::AtkType atkType, Infos::DamageType dmgType) const;
    // Hands a fresh record of this trap's damage to the unit.
    void Deal(Unit& unit, Infos::AtkType atkType, Infos::DamageType dmgType) const;
    // The live unit on the collider's object when that object is tagged "Player"; none otherwise.
    static Unit* LivePlayerUnit(engine::Collider* other);

private:
    bool startStepDone_ = false;
};

// A fixed hazard area: the robot standing in it is hurt at once and then every dotCycle seconds.
class StaticTrap : public Trap {
    KORVANE_COMPONENT(StaticTrap, Trap)

public:
    static void DeclareFields(engine::FieldTable<StaticTrap>& f);

    float dotCycle = 0.5f;  // seconds between damage ticks

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

private:
    // Each collider inside counts down to its own next tick, so one more standing in the area changes
    // nobody else's rhythm.
    std::unordered_map<int, float> dotCurCycle_;
};

// A hazard that walks its path at moveSpeed and hurts the robot once each time it touches it.
class DynamicTrap : public Trap {
    KORVANE_COMPONENT(DynamicTrap, Trap)

public:
    int dir = 1;  // walking direction along the path

    void StartTrapRoutine() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // The index of the point the walk heads for now (-1 before the walk starts or after it stopped).
    int targetIndex() const { return targetIndex_; }

private:
    engine::Routine Walk(int index);
    int targetIndex_ = -1;
};
