/*
 * Runs a skill object's waits and shots on a clock that can be held. The stop flag makes
 * GetDeltaTime return 0 and WaitTimer counts down on that value, so a stopped skill keeps its
 * remaining time; shots are handed on to the running battle.
 */
#include "game/bosses/monster_skill.h"

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/time.h"
#include "game/battle/play_manager.h"

void MonsterSkill::DeclareFields(engine::FieldTable<MonsterSkill>& f) { f.Add("IsStop", &MonsterSkill::isStop_); }

float MonsterSkill::GetDeltaTime() const { return isStop_ ? 0 : engine::Time::deltaTime(); }

engine::Routine MonsterSkill::WaitTimer(float timer, std::function<void()> after) {
    // With 0.05 left and frames of 0.02 the loop takes three frames; a timer of zero or less skips
    // it, and after runs at once.
    while (timer > 0) {
        timer -= GetDeltaTime();
        co_await engine::WaitForEndOfFrame();
    }
    if (after) after();
    co_await engine::WaitForFrame();
}

Bullet* MonsterSkill::FireBullet(engine::Transform* target, const engine::Vector3& dir, const Bullet* bulletObject,
                                 const engine::Vector3& bulletPoint, float destroyShootEffectDelay, float bulletSpeed,
                                 const Infos::DamageInfoPtr& DmgFunc, const SkillList* skillLst, bool rotation) {
    Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
    if (!battle || !bulletObject) return nullptr;
    return battle->FireAddSkillBullet(target, dir, bulletObject, bulletPoint, skillLst, destroyShootEffectDelay,
                                      bulletSpeed, DmgFunc, engine::LayerMask::NameToLayer("MonsterBullet"), rotation);
}

void MonsterSkill::DestroySkill() {
    StopAllRoutines();
    engine::Destroy(sceneObject());
}
