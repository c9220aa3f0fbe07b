#pragma once
// The base of every monster that hurts the robot by touching it: the melee hit through an attack volume on
// the model (optionally freezing the robot with lightning), the speed bursts of a rushing monster, the turn
// toward the point the navigation agent steers to, and the steps the melee kinds share inside their own
// state routines (spawn wait, decision, chase, wall bounce, stuck turn), kept here as operations so the
// kinds and the boss children built on them run one copy.
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "game/monsters/monster.h"

namespace engine {
class Collider;
struct Collision;
}  // namespace engine
class ColliderCheck;

class MeleeMonster : public Monster {
    KORVANE_COMPONENT(MeleeMonster, Monster)

public:
    // Which trigger action of the attack volume a kind binds to its hit.
    enum class ColliderAttackType : int { Enter = 0, Stay = 1 };
    friend std::span<const std::pair<const char*, ColliderAttackType>> EnumEntries(ColliderAttackType);

    // A wall touched for longer than this (scaled seconds) turns a self-moving monster a new way.
    static constexpr float kStuckTurnTime = 0.5f;

    MeleeMonster();
    static void DeclareFields(engine::FieldTable<MeleeMonster>& f);

    // ---- tuning (template) ----
    engine::Ref<ColliderCheck> colliderCheck;  // the attack volume's relay
    ColliderAttackType colliderAttackType = ColliderAttackType::Enter;
    bool isRush = false;
    float rushCycle = 3;  // normal-speed time between two bursts (monster clock)
    float rushTimer = 1;  // wait before the first burst and length of each burst (monster clock)
    float rushSpeedRatio = 1.5f;
    bool isLighting = false;     // a melee hit also freezes the robot
    float sturnTimer = 1;        // length of that freeze and of its effect (scaled seconds)
    bool extraRotation = false;  // turn toward the agent's steering point every frame
    float extraRotationSpeed = 10;

    void OnStart() override;
    void OnUpdate() override;
    void SetHardModeRatios(float atk, float hp) override;

    // The melee hit on other's unit when it is the robot's and alive: damage, then the lightning freeze on
    // the robot when isLighting. True when a unit was hit.
    bool AttackEnter(engine::Collider* other);
    // Speeds the monster up for rushTimer every rushCycle, through a speed factor so that other factors
    // (cooling) running meanwhile keep their share.
    virtual engine::Routine RushRoutine();
    // One step of the turn toward the agent's steering point, on the scaled frame time.
    void NvAgentExtraRotation();

    // ---- animation event hooks: the attack volume is live only in an attack's strike frames ----
    void AttackColliderOn();
    void AttackColliderOff();

    // ---- the state routines the loop starts by name; a kind overrides those it uses ----
    virtual engine::Routine Normal();
    virtual engine::Routine AttackRange();
    virtual engine::Routine AttackRange2();
    virtual engine::Routine Run();

    // ---- steps the melee kinds share ----
    // Binds AttackEnter as the enter action of the attack volume; without a volume it logs that the
    // monster cannot strike.
    void BindAttackEnter();
    // Binds hit as the enter action of the attack volume when there is one.
    void BindAttackVolume(std::function<bool(engine::Collider*)> hit);
    // A melee hit of dmg on other's unit when it is the robot's and alive, without the lightning freeze.
    bool PlainMeleeHit(engine::Collider* other, float dmg);
    // Whether layer 0 of the animator is in the state of that name (false without an animator).
    bool InAnimatorState(std::string_view name);
    // One physics step, then one more while the animator is in "Spawn".
    engine::Routine SpawnWait();
    // Chooses Normal, AttackRange or Run from the target's distance and the cool times; no wait.
    void MeleeDecisionStep();
    // Steers the agent to the target until it is in reach (or gone); then chooses the next state.
    engine::Routine MeleeChaseStep();
    // Whether a collision is with an object tagged "Wall" or "Wall_Pass".
    static bool IsWall(const engine::Collision& collision);
    // The forward axis reflected about the collision's first contact, flat and of unit length.
    engine::Vector3 BounceDir(const engine::Collision& collision) const;
    // moveDir takes the bounce, and the stuck timer starts again.
    void WallBounce(const engine::Collision& collision, float& stuckTimer);
    // Another physics step against the wall: past kStuckTurnTime moveDir becomes a random flat direction.
    void StuckTurn(float& stuckTimer);

private:
    engine::Routine IdleStep();
};
