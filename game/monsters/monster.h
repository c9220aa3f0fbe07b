#pragma once
// The base of every monster. A layout's monster record (Infos::MonsterData) is written into the monster it
// places through MonsterData::SetMonster; the monster work builds its fields and state on this base.
#include <vector>

#include "game/combat/unit.h"
#include "game/data/data_enums.h"

class Monster : public Unit {
    KORVANE_COMPONENT(Monster, Unit)

public:
    bool BossMonster = false;

    // A push from a hit; bosses and dead monsters stand firm.
    void Knockback(const engine::Vector3& dir, float power) override {
        if (destroyed || BossMonster) return;
        Unit::Knockback(dir, power);
    }
    // Stands still for that many seconds of real time. The monster kinds with an animation state machine
    // fill this in; the base has none and ignores it.
    virtual void SetStun(float seconds) { (void)seconds; }
    // Dies at once: marked destroyed; the monster kinds start their death routine.
    virtual void Die_Immediate() { destroyed = true; }

    // ---- what the battle driver reads and calls ----
    std::vector<engine::Ref<Monster>> ChildMonsters;  // monsters that belong to this one
    // Adds to what the death routine drops.
    virtual void AddDropItem(Infos::ItemID id) { (void)id; }
    virtual void AddDropSkill() {}
    virtual void AddHealingHeart(int value) { (void)value; }
    // Each kind applies the hard mode's ratios to its own values; the base has none.
    virtual void SetHardModeRatios(float atkRatio, float hpRatio) {
        (void)atkRatio;
        (void)hpRatio;
    }
};

// A monster that shoots; the awakening slowdown multiplies its bullet speed.
class RangedMonster : public Monster {
    KORVANE_COMPONENT(RangedMonster, Monster)

public:
    float bulletSpeed = 0;
};
