#pragma once
// The base of a boss's skill objects: parts of an attack that live as objects of their own but are not
// monsters (no hit points, never hit). Unlike a monster, whose clock is real time, a skill object runs on
// the scaled frame time, so it slows and stops with the battle, and it stands still while IsStop is set.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"
#include "game/combat/damage_info.h"

class Bullet;
class Skill;

class MonsterSkill : public engine::Behaviour {
    KORVANE_COMPONENT(MonsterSkill, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<MonsterSkill>& f);

    bool GetIsStop() const { return isStop_; }
    void SetIsStop(bool value) { isStop_ = value; }

    // 0 while stopped; otherwise the engine's scaled frame time.
    float GetDeltaTime() const;
    // Counts timer down on GetDeltaTime, end of frame by end of frame; then runs after and waits one frame.
    engine::Routine WaitTimer(float timer, std::function<void()> after);
    using SkillList = std::vector<std::shared_ptr<Skill>>;
    Bullet* FireBullet(engine::Transform* target, const engine::Vector3& dir, const Bullet* bulletObject,
                       const engine::Vector3& bulletPoint, float destroyShootEffectDelay, float bulletSpeed,
                       const Infos::DamageInfoPtr& DmgFunc, const SkillList* skillLst, bool rotation);
    // Stops every routine of the skill object, then destroys its object.
    void DestroySkill();

private:
    bool isStop_ = false;
};
