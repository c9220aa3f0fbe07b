#pragma once
// The five shooting monsters. RangedBasic roams at random and fires bursts after drawing an aiming line;
// RangedTraking chases the robot with its navigation agent and fires the same way; RangedFixed stands,
// turns to the robot and launches ground decals from its attack clip; RangedJumping jumps, then fires;
// RangedMole burrows, resurfaces at a random point of the arena and fires with a random spread.
#include "engine/animation/animation_clip.h"
#include "engine/assets/asset_slot.h"
#include "game/monsters/ranged_monster.h"

class Bullet_Decal;

// The attack both line-drawing kinds share: aim, grow and hold the line, then fire.
class RangedLineShooter : public RangedMonster {
    KORVANE_COMPONENT(RangedLineShooter, RangedMonster)

public:
    RangedLineShooter();
    static void DeclareFields(engine::FieldTable<RangedLineShooter>& f);

    float bulletLine_duration = 0.7f;  // share of the aiming phase during which the line grows

    using RangedMonster::Fire;
    // Animation-event handlers.
    void Fire();
    void FireLineRenderer() { FireLineRender(0); }

protected:
    // From the start of the attack clip: waits the line delay, grows the line while turning to the
    // target, holds it, then spends one attack of the burst; lastOfBurst tells whether it was the last.
    engine::Routine AimWithLine();
    bool lastOfBurst = false;
};

class RangedBasic : public RangedLineShooter {
    KORVANE_COMPONENT(RangedBasic, RangedLineShooter)

public:
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;
};

class RangedTraking : public RangedLineShooter {
    KORVANE_COMPONENT(RangedTraking, RangedLineShooter)

public:
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;
};

class RangedFixed : public RangedMonster {
    KORVANE_COMPONENT(RangedFixed, RangedMonster)

public:
    RangedFixed();
    static void DeclareFields(engine::FieldTable<RangedFixed>& f);

    engine::Ref<Bullet_Decal> bullet_Decal;

    void OnStart() override;
    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;
    void FireBulletDecal();  // animation-event handler
};

class RangedJumping : public RangedMonster {
    KORVANE_COMPONENT(RangedJumping, RangedMonster)

public:
    static void DeclareFields(engine::FieldTable<RangedJumping>& f);

    engine::AssetSlot<engine::AnimationClip> jump;
    float jumpTime = 1;  // the jump clip's length, from the first frame

    void OnStart() override;
    engine::Routine Normal() override;
    engine::Routine AttackRange() override;
};

class RangedMole : public RangedMonster {
    KORVANE_COMPONENT(RangedMole, RangedMonster)

public:
    RangedMole();
    static void DeclareFields(engine::FieldTable<RangedMole>& f);

    engine::AssetSlot<engine::AnimationClip> jump;
    engine::AssetSlot<engine::AnimationClip> landing;
    float randomAngleRange = 5;  // half-width in degrees of the random turn before each shot

    engine::Routine Normal() override;
    engine::Routine AttackRange() override;
    void Fire_Event();  // animation-event handler
};
