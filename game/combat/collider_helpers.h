#pragma once
// Small components the arena's objects carry: a collider that ignores its own unit's collider, a rigid
// body with its own gravity, trigger reactions (the robot slowed by a beam) and the kill volume for
// monsters that leave the arena.
#include "engine/core/behaviour.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

// Keeps this object's collider from colliding with the collider of the unit on its parent.
class CollisionBlocker : public engine::Behaviour {
    KORVANE_COMPONENT(CollisionBlocker, engine::Behaviour)

public:
    void OnStart() override;
};

class CustomGravity : public engine::Behaviour {
    KORVANE_COMPONENT(CustomGravity, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<CustomGravity>& f);
    static inline float globalGravity = -9.81f;

    float gravityScale = 1;
    engine::Ref<engine::Rigidbody> m_rb;

    void OnEnabled() override;
    void OnPhysicsStep() override;
};

// A trigger's reaction to what enters it; the base does nothing.
class HitAction : public engine::Behaviour {
    KORVANE_COMPONENT(HitAction, engine::Behaviour)

public:
    void OnTriggerEnter(engine::Collider* other) override { (void)other; }
};

// Slows the robot that enters.
class HitAction_SlowTarget : public HitAction {
    KORVANE_COMPONENT(HitAction_SlowTarget, HitAction)

public:
    static void DeclareFields(engine::FieldTable<HitAction_SlowTarget>& f);
    float ratio = 0.4f;
    float timer = 2;

    void OnTriggerEnter(engine::Collider* other) override;
};

// Monsters that leave the arena die here.
class ExistObjectManager : public engine::Behaviour {
    KORVANE_COMPONENT(ExistObjectManager, engine::Behaviour)

public:
    void OnTriggerEnter(engine::Collider* other) override;
};
