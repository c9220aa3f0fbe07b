#pragma once
// Trajectories: the component beside a projectile (or a drop, or a monster) that moves it along a path
// the projectile does not fly itself: a parabolic arc to a point, two-hop arcs, an arc that splits in
// two, a free arc, a free fall and a zig-zag. Two kinds add whole flights of their own: straight with a
// burst into a ring of bullets, and a boomerang back to the firer. The routines move the transform
// directly and hold still while the game is paused or the moved bullet is.
#include <functional>

#include "engine/core/behaviour.h"
#include "engine/core/template.h"
#include "engine/math/vector3.h"

class Bullet;

class Motion : public engine::Behaviour {
    KORVANE_COMPONENT(Motion, engine::Behaviour)

public:
    using Action = std::function<void()>;
    using engine::Behaviour::StartRoutine;
    static void DeclareFields(engine::FieldTable<Motion>& f);

    float gravity = 9.8f;
    bool lookRotation_Jump = true;  // the arcs pitch the object along its path
    float angle = 60;               // half the angle between the two parts of a split arc, degrees
    float zigzagAngle = 45;         // each leg's angle from the flight line, degrees
    float zigzagCycle = 1;          // seconds of a full leg (the first lasts half)
    engine::Ref<Bullet> bullet;     // the projectile moved; the one on this object when unset
    Action bulletAfter;

    void OnCreated() override;

    void StartJumpMotion(const engine::Vector3& targetPositon, float speed, Action after);
    void StartJumpMotion_Double(const engine::Vector3& targetPositon, float speed, Action after);
    void StartJumpMotion_Double_Split(const engine::Vector3& targetPositon, float speed, Action after);
    void StartJumpMotion_NoneTarget(const engine::Vector3& dir, float speed, Action after);
    void StartFreeFallMotion(Action after);
    void StartZigZagMotion(const engine::Vector3& direction, float speed);
    // The arc to targetPosition, reached after 2 / speed s of game time; it ends where the path falls to
    // height.
    engine::Routine JumpDropMotion(engine::Vector3 targetPosition, float speed, Action after, bool lookRotation,
                                   float height);
    void SetGravity(float inGravity) { gravity = inGravity; }
    // The kinds with a whole flight of their own start it here; the base only keeps after.
    virtual void StartRoutine(Action after) { bulletAfter = std::move(after); }

protected:
    // Paused game or paused bullet: the routines wait without advancing their clocks.
    bool Held() const;
    // The game time one step of a routine advances.
    static float Step();
    // Pitches the object along its last step, keeping its heading.
    void PitchAlong(const engine::Vector3& step);
    // Turns the bullet's model flat along its flight direction.
    void FaceFlat();

private:
    engine::Routine JumpDropMotion_NoneTarget(engine::Vector3 dir, float speed, Action after, bool lookRotation);
    engine::Routine FreeFallMotion(Action after);
    engine::Routine ZigZagMotion(engine::Vector3 direction, float speed);
    void PlayHopEffect();
};

// Flies straight for afterTimer seconds, then bursts into afterCount bullets spread evenly around the
// flight direction, each with an equal share of the damage. A bullet that dies or times out first
// bursts where it is removed; a cancelled one does not.
class Diractional_After_Cross_Motion : public Motion {
    KORVANE_COMPONENT(Diractional_After_Cross_Motion, Motion)

public:
    static void DeclareFields(engine::FieldTable<Diractional_After_Cross_Motion>& f);

    engine::AssetRef<engine::Template> crossBullet;  // the burst's bullet template
    float afterSpeed = 5;
    float afterTimer = 2;
    int afterCount = 4;
    bool isSplit = false;

    using Motion::StartRoutine;
    void StartRoutine(Action after) override;
    void OnDestroyed() override;

private:
    engine::Routine Fly();
    void Burst();
};

// Flies out for inversTimer seconds, brakes, and comes back to the firer's fire point (or, when that is
// gone, to where it started), vanishing within 1 unit of it.
class Diractional_Boomerang_Motion : public Motion {
    KORVANE_COMPONENT(Diractional_Boomerang_Motion, Motion)

public:
    // The braking runs in ticks of this much game time, so it is the same at any frame rate.
    static constexpr float kBrakeTick = 1.0f / 60.0f;
    static void DeclareFields(engine::FieldTable<Diractional_Boomerang_Motion>& f);

    float inversTimer = 1;
    float inversSpeed = 2;
    bool isBoomerang = false;
    engine::Vector3 originPos;

    using Motion::StartRoutine;
    void StartRoutine(Action after) override;
    engine::Routine AfterRetrunBack();

private:
    engine::Routine Fly();
};
