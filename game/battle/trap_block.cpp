/*
 * Lays copies of one block along a path and makes each block hurt on contact. StartTrapRoutine
 * marks its trap as the maker and runs BlockRoutine, which takes the spacing of each segment from
 * BlockOffsets and calls MakeBlock for the offsets past its start. Makers and copies share the
 * contact code in OnTriggerStay and ReArm, but the maker alone keeps the list that OnDestroyed
 * uses to take the copies down with it.
 */
#include "game/battle/trap_block.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"

using engine::Vector3;

namespace {
constexpr float kMultipleSlack = 0.001f;
}

void BlockTrap::DeclareFields(engine::FieldTable<BlockTrap>& f) {
    f.Add("cycle", &BlockTrap::cycle).Add("interval", &BlockTrap::interval).Add("hitDealy", &BlockTrap::hitDealy);
}

std::vector<float> BlockTrap::BlockOffsets(float length, float interval) {
    // The negated test also catches a NaN interval, so neither NaN nor zero reaches the division
    // below.
    if (!(interval > 0)) {
        engine::Debug::LogError("A block trap with an interval of " + std::to_string(interval) +
                                " puts blocks at the segment's ends only");
        return length > 0 ? std::vector<float>{0, length} : std::vector<float>{0};
    }
    std::vector<float> offsets;
    // Rounding first keeps a float error from losing the last block. With interval 4, a length of
    // 12 gives whole 3 and offsets 0, 4, 8, 12; a length of 10 misses the multiple by 2, so steps
    // falls to 2 and the offsets are 0, 4, 8 and then 10.
    const float whole = std::round(length / interval);
    const bool multiple = std::fabs(length - whole * interval) <= kMultipleSlack;
    const int steps = multiple ? static_cast<int>(whole) : static_cast<int>(std::floor(length / interval));
    for (int i = 0; i <= steps; ++i) offsets.push_back(static_cast<float>(i) * interval);
    if (!multiple) offsets.push_back(length);  // the last block on the end point, not beyond it
    return offsets;
}

void BlockTrap::StartTrapRoutine() {
    parentTrap = true;
    StartRoutine(BlockRoutine(1), "BlockRoutine");
}

engine::Routine BlockTrap::BlockRoutine(int index) {
    if (Positions.empty()) {
        engine::Debug::LogError("Trap Null Positions");
        co_return;
    }
    const int count = static_cast<int>(Positions.size());
    bool first = true;
    // index names the end point of the current segment, so the walk starts at 1 and a path of one
    // point makes no blocks.
    while (index >= 1 && index < count) {
        const Vector3 start = Positions[static_cast<size_t>(index - 1)];
        const Vector3 end = Positions[static_cast<size_t>(index)];
        const Vector3 along = (end - start).normalized();
        const std::vector<float> offsets = BlockOffsets(Vector3::Distance(start, end), interval);
        for (size_t i = 0; i < offsets.size(); ++i) {
            // A corner already has the block of the segment before; the first point has the trap itself,
            // which keeps the wait of the block it stands for.
            if (i == 0 && !first) continue;
            if (i > 0) MakeBlock(start + along * offsets[i]);
            co_await engine::WaitForSeconds(cycle);
        }
        first = false;
        index += dir;
    }
}

void BlockTrap::MakeBlock(const Vector3& localPosition) {
    engine::SceneObject* copy = engine::Instantiate(sceneObject(), transform()->parent());
    if (!copy) return;
    copy->transform()->SetLocalPosition(localPosition);
    BlockTrap* block = copy->GetComponent<BlockTrap>();
    if (!block) return;
    // A copy of the live trap would carry its parent's state: it starts as a plain block.
    block->parentTrap = false;
    block->blockTraps.clear();
    block->isHitEnable = true;
    // OnTriggerStay stops whatever handle it finds here, so a block must not start out holding its
    // maker's.
    block->waitRoutine = {};
    blockTraps.push_back(block);
}

void BlockTrap::OnTriggerStay(engine::Collider* other) {
    if (!isHitEnable) return;
    Unit* unit = LivePlayerUnit(other);
    // Leaving before isHitEnable is cleared means that a contact with anything but a live player
    // does not use up the hit.
    if (!unit) return;
    Deal(*unit, Infos::AtkType::Melee, Infos::DamageType::Trap);
    isHitEnable = false;
    StopRoutine(waitRoutine);
    waitRoutine = StartRoutine(ReArm(), "ReArm");
}

engine::Routine BlockTrap::ReArm() {
    co_await engine::WaitForSeconds(hitDealy);
    isHitEnable = true;
}

void BlockTrap::OnDestroyed() {
    if (!parentTrap) return;
    StopAllRoutines();
    for (const engine::Ref<BlockTrap>& block : blockTraps)
        if (block) engine::Destroy(block->sceneObject());
    blockTraps.clear();
}
