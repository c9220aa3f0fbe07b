#pragma once
// A stationary hazard built as a monster: its animation sweeps beams across the arena, each with a trigger
// volume that hurts the robot on every entry. It takes hits and dies like any monster but shows no HP bar,
// never moves and never chooses an attack: after its spawn it stays in AttackRange until it dies.
#include <vector>

#include "game/monsters/monster.h"

class ColliderCheck;

class Mon_CrossBeam : public Monster {
    KORVANE_COMPONENT(Mon_CrossBeam, Monster)

public:
    Mon_CrossBeam();
    static void DeclareFields(engine::FieldTable<Mon_CrossBeam>& f);

    std::vector<engine::Ref<ColliderCheck>> colliderChecks;  // the beams' relays

    void OnStart() override;
    // A beam's hit on the robot's collider; true when it hit.
    bool EnterAttack(engine::Collider* coll);

    engine::Routine Normal();
    engine::Routine AttackRange();
};
