#pragma once
// A line of blocks that grows along the trap's path: the trap stands on the first point and adds a copy
// of itself every cycle seconds, interval apart, up to each point of the path. Every block hurts the
// robot on contact and is then harmless for hitDealy seconds; removing the trap removes its blocks.
#include <vector>

#include "game/battle/trap.h"

class BlockTrap : public Trap {
    KORVANE_COMPONENT(BlockTrap, Trap)

public:
    static void DeclareFields(engine::FieldTable<BlockTrap>& f);

    float cycle = 5;     // seconds between new blocks
    float interval = 4;  // spacing of blocks along the path
    float hitDealy = 4;  // seconds a block is harmless after it hit
    int dir = 1;
    std::vector<engine::Ref<BlockTrap>> blockTraps;  // the blocks this trap made
    bool parentTrap = false;                         // this is the trap that makes blocks
    bool isHitEnable = true;
    engine::RoutineHandle waitRoutine;  // the running re-arm wait

    // Where blocks stand along a segment of that length, from its start: every interval, and the end
    // point itself when the length is no whole multiple of interval (within 0.001).
    static std::vector<float> BlockOffsets(float length, float interval);

    void StartTrapRoutine() override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnDestroyed() override;

private:
    engine::Routine BlockRoutine(int index);
    engine::Routine ReArm();
    void MakeBlock(const engine::Vector3& localPosition);
};
