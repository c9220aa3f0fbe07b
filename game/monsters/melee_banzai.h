#pragma once
// Bombers: melee monsters that blow themselves up when the robot is in reach with the attack ready, when
// their body touches the robot, or when their fuse runs out. The blast is the dead-effect template armed
// with the monster's damage; the bomber then goes at once, without the death routine (no kill, no drops).
// A bomber may chase by agent or roll along moveDir, bouncing off walls, and may enter by a jump from the
// air, solid and steerable only once it lands. MeleeTracking_Banzai is the half-strength variant.
#include "game/monsters/melee_monster.h"

namespace engine {
struct Collision;
}

class MeleeBanzai : public MeleeMonster {
    KORVANE_COMPONENT(MeleeBanzai, MeleeMonster)

public:
    // The fall of the entry jump is jumpSpeed_Y times this, in units a second squared.
    static constexpr float kEntryGravity = 9.8f;

    MeleeBanzai();
    static void DeclareFields(engine::FieldTable<MeleeBanzai>& f);

    bool jumpSwapn = false;  // enters by a jump: agent and collider are off until it lands
    float jumpSpeed = 0;     // forward speed during the entry jump
    float jumpSpeed_Y = 60;
    bool boudingMove = false;  // rolls along moveDir instead of chasing
    bool lookAtSlerp = false;
    float slerpTimeRatio = 1;
    float timebomb = 0;           // fuse in scaled seconds; 0 or less: none
    bool landing = false;         // the entry jump has ended
    bool timebombBanzai = false;  // a fuse runs: the bomber never explodes by reach

    void OnStart() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    engine::Routine Normal() override;
    engine::Routine Run() override;
    engine::Routine AttackRange() override;
    engine::Routine TimeBoomRoutine();

    // Places the armed blast where the bomber stands and removes the bomber. Marks it destroyed first, so
    // a hit or a contact later in the same step finds nothing to kill.
    void Explode();

protected:
    // What sets the two bomber kinds apart.
    struct Variant {
        float blastRatio;      // share of the damage the blast deals
        bool entryOnGameTime;  // the entry jump steps by the scaled frame time, not the monster clock
        bool trackingRun;      // the tracking kind's Run and AttackRange
    };
    explicit MeleeBanzai(const Variant& variant);

private:
    Variant variant_;
};

class MeleeTracking_Banzai : public MeleeBanzai {
    KORVANE_COMPONENT(MeleeTracking_Banzai, MeleeBanzai)

public:
    MeleeTracking_Banzai();
    // No turn toward the agent's steering point.
    void OnUpdate() override { Monster::OnUpdate(); }
};
