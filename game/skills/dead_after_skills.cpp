/*
 * Answers a monster's death: each DeadAfterSkill receives the dead monster's transform and the
 * record of the killing hit. The burst fires a ring of bullets, the mine and the pulse place an
 * object in the battle and hang a callback on it, the gun pets draw for a pet, and the vampire
 * skill heals the robot. The callbacks run later, so they hold copies of the skill values they
 * need. Cloning a pet or vampire skill also changes the robot's stats, through MoveOption.
 */
#include "game/skills/dead_after_skills.h"

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "game/battle/play_manager.h"
#include "game/combat/collider_check.h"
#include "game/combat/projectile.h"
#include "game/combat/splash_hit.h"
#include "game/framework/effect_manager.h"
#include "game/monsters/monster.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_factory.h"
#include "game/skills/skill_pet.h"
#include "game/skills/skill_spell.h"

using engine::Vector3;

namespace {

// A copy of the template at path under the battle's bullet parent at the monster's place; none, logged,
// when there is no battle or no template.
engine::SceneObject* PlaceAt(const char* path, engine::Transform* monster, const std::string& skillName) {
    Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
    engine::SceneObject* prefab = SkillEffectTemplate(path, skillName);
    if (!battle || !prefab || !monster) return nullptr;
    // The parent is the battle's and not the monster, so the placed object does not hang on the
    // dead monster; the position is copied once and not followed.
    engine::SceneObject* placed = engine::Instantiate(prefab, battle->bulletParent.get());
    if (placed) placed->transform()->SetPosition(monster->position());
    return placed;
}

// Moves a part option of the robot's stat model into its stat, once: taking the skill makes a copy each
// time, and the option is spent by the first.
void MoveOption(RoboPlayer* robot, float RoboStatus::*option, void (RoboStatus::*add)(float)) {
    // Without a robot in play nothing is moved, and the option is still there for a later copy.
    if (!robot) return;
    RoboStatus* status = robot->Status.get();
    TransferOption(status->*option, [status, add](float v) { (status->*add)(v); });
}

}  // namespace

// Skill_GunPet is left out: it only holds what the two pet skills share.
void RegisterDeadAfterSkills(SkillFactory& factory) {
    factory.Register<Skill_DeadMavel>(Skill_DeadMavel::kName);
    factory.Register<Skill_DeadMine>(Skill_DeadMine::kName);
    factory.Register<Skill_EMP>(Skill_EMP::kName);
    factory.Register<Skill_LaserPet>(Skill_LaserPet::kName);
    factory.Register<Skill_MachineGunPet>(Skill_MachineGunPet::kName);
    factory.Register<Skill_Vampire>(Skill_Vampire::kName);
}

// ---- burst ----

void Skill_DeadMavel::SetUpData(const std::vector<Infos::SkillData>& datas) {
    // The count may come out zero or negative here; DeadAfterSkill turns such a count away.
    bulletCount = static_cast<int32_t>(Data(datas, 0, static_cast<float>(bulletCount)));
    bulletSpeed = Data(datas, 1, bulletSpeed);
    damageRatio = Data(datas, 2, damageRatio);
}

void Skill_DeadMavel::DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) {
    // The burst's own bullets carry SkillObject as attacker, so a kill under their record fails
    // the Player test and starts no new burst. The count test also guards the division by
    // bulletCount below.
    if (!monster || !playerDamageInfo || playerDamageInfo->Atker != Infos::ObjectType::Player || bulletCount <= 0)
        return;
    Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
    engine::SceneObject* prefab = SkillEffectTemplate(kPrefabPath, SkillName);
    const Bullet* shot = prefab ? prefab->GetComponent<Bullet>() : nullptr;
    if (!battle || !shot) return;
    // Whole degrees: 8 bullets stand 45 apart, while 7 get steps of 51, which leaves 54 between
    // the last and the first.
    const int step = 360 / bulletCount;
    const int layer = engine::LayerMask::NameToLayer("PlayerBullet");
    for (int i = 0; i < bulletCount; ++i) {
        const Vector3 dir =
            (engine::Quaternion::AngleAxis(static_cast<float>(step * i), Vector3::up()) * Vector3::forward()).normalized();
        // One record for each bullet, so lowering the damage of one does not reach the others.
        Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
        record->Atker = Infos::ObjectType::SkillObject;
        record->IgnoreCritical = true;
        record->Damage = playerDamageInfo->BasicAtk * damageRatio;
        battle->FireAddSkillBullet(static_cast<engine::Transform*>(nullptr), dir, shot, monster, nullptr, kLifeTime,
                                   bulletSpeed, record, layer, false);
    }
}

// ---- mine ----

void Skill_DeadMine::SetUpData(const std::vector<Infos::SkillData>& datas) {
    damageRatio = Data(datas, 0, damageRatio);
}

void Skill_DeadMine::DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) {
    // The mine's hit is recorded under SkillObject, so a kill with that record does not pass this
    // test and lays no further mine.
    if (!playerDamageInfo || playerDamageInfo->Atker != Infos::ObjectType::Player) return;
    engine::SceneObject* mine = PlaceAt(kPrefabPath, monster, SkillName);
    if (!mine) return;
    auto* relay = mine->GetComponentInChildren<ColliderCheck>();
    if (!relay) {
        engine::Debug::LogError(SkillName + ": the mine has no ColliderCheck");
        return;
    }
    // The mine outlives the kill and maybe the skill: it keeps a copy of its own.
    relay->enterTriggerAction = [self = std::make_shared<const Skill_DeadMine>(*this)](engine::Collider* other) {
        return self->EnterCheck(other);
    };
}

// Runs when something enters a placed mine. The damage takes the robot's attack at that moment but
// the damageRatio the skill had when the mine was laid: attack 100 and ratio 0.5 give 50. The
// result is true for a struck monster and also for a collider that is no monster; it is false
// without a collider or a robot.
bool Skill_DeadMine::EnterCheck(engine::Collider* other) const {
    if (!other) return false;
    Monster* monster = other->sceneObject()->GetComponent<Monster>();
    if (!monster) return true;
    RoboPlayer* robot = RobotInPlay();
    if (!robot) return false;
    Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
    record->DmgType = Infos::DamageType::Basic;
    record->Atker = Infos::ObjectType::SkillObject;
    record->Damage = robot->Status->Atk * damageRatio;
    monster->SetHit(record);
    return true;
}

// ---- pulse ----

void Skill_EMP::SetUpData(const std::vector<Infos::SkillData>& datas) {
    cycle = Data(datas, 0, cycle);
}

void Skill_EMP::DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) {
    // A record is needed as the base of the stun, but its attacker is not tested, unlike in the
    // burst and the mine.
    if (!playerDamageInfo) return;
    engine::SceneObject* pulse = PlaceAt(kPrefabPath, monster, SkillName);
    if (!pulse) return;
    auto* splash = pulse->GetComponentInChildren<SplashHit>();
    if (!splash) {
        engine::Debug::LogError(SkillName + ": the pulse has no SplashHit");
        return;
    }
    // The pulse's own record: the killing record goes on, unchanged, to the skills after this one.
    Infos::DamageInfoPtr stun = playerDamageInfo->FullCopy();
    stun->DmgType = Infos::DamageType::Stun;
    // cycle is used twice: as the stun record's CommonValue and as the time given to the effect on
    // each object touched.
    stun->CommonValue = cycle;
    const float seconds = cycle;
    // The callback captures seconds by value and not the skill, so it does not depend on the skill
    // still being there when the pulse touches something.
    splash->Init(stun, kSplashRatio, 0, [seconds](engine::Collider* touched) {
        if (!touched) return;
        engine::Transform* at = touched->sceneObject()->transform();
        Managers::EffectManager::GetManager()->PlayOneShot(Managers::EffectManager::ActionType::LightningLoop, at,
                                                           at->position(), seconds, false);
    });
}

// ---- gun pets ----

void Skill_GunPet::ReadPetData(const std::vector<Infos::SkillData>& datas) {
    lifeTime = Data(datas, 0, lifeTime);
    // The data hold a share and the field a percentage; dividing first lets the current value come
    // back unchanged as the fallback, while a stored 0.2 becomes 20.
    percentage = Data(datas, 1, percentage / 100) * 100;
    ratio = Data(datas, 2, ratio);
}

// Shared by both pet skills, which differ only in the create function they pass. The percentage
// must exceed the draw, so 20 passes on 19 and fails on 20. The pet gets its life time and a
// damage of BasicAtk * ratio, and the skill keeps no pointer to it.
void Skill_GunPet::Roll(const Infos::DamageInfoPtr& record, SkillPet* (*create)(float, float)) const {
    if (!record) return;
    if (percentage > static_cast<float>(engine::Random::Game().Range(0, 100))) create(lifeTime, record->BasicAtk * ratio);
}

void Skill_LaserPet::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ReadPetData(datas);
}
void Skill_LaserPet::DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) {
    (void)monster;
    Roll(playerDamageInfo, &SkillPet::Create_Laser);
}
std::shared_ptr<Skill> Skill_LaserPet::Clone() const {
    std::shared_ptr<Skill_LaserPet> copy = Skill::Clone<Skill_LaserPet>();
    // Cloning is not free of side effects: it also works on the stats of the robot in play, not on
    // the copy, which is returned as the base made it.
    MoveOption(RobotInPlay(), &RoboStatus::Op_Laser_def_ranged, &RoboStatus::SetUpDefRanged_Add);
    return copy;
}

void Skill_MachineGunPet::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ReadPetData(datas);
}
void Skill_MachineGunPet::DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) {
    (void)monster;
    Roll(playerDamageInfo, &SkillPet::Create_Machinegun);
}
std::shared_ptr<Skill> Skill_MachineGunPet::Clone() const {
    std::shared_ptr<Skill_MachineGunPet> copy = Skill::Clone<Skill_MachineGunPet>();
    // Same step as for the laser pet, with this pet's own option and the melee defence in place of
    // the ranged one.
    MoveOption(RobotInPlay(), &RoboStatus::Op_Machinegun_def_melee, &RoboStatus::SetUpDefMelee_Add);
    return copy;
}

// ---- vampire ----

void Skill_Vampire::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
// Uses neither argument, so the heal does not depend on who made the kill or with what damage.
void Skill_Vampire::DeadAfterSkill(engine::Transform* monster, const Infos::DamageInfoPtr& playerDamageInfo) {
    (void)monster;
    (void)playerDamageInfo;
    RoboPlayer* robot = RobotInPlay();
    if (!robot) return;
    // The option counts in thousandths and is added to the skill's ratio: an option of 20 and a
    // ratio of 0.01 make 0.02 + 0.01 = 0.03.
    robot->SetUpHealRatio(robot->Status->Op_KillMonsterRecovery * 0.001f + ratio, true);
}
std::shared_ptr<Skill> Skill_Vampire::Clone() const {
    std::shared_ptr<Skill_Vampire> copy = Skill::Clone<Skill_Vampire>();
    // Op_KillMonsterRecovery is read at each kill, whereas this option goes into the robot's
    // health when the skill is copied.
    MoveOption(RobotInPlay(), &RoboStatus::Op_Drain_health, &RoboStatus::SetUpHp_Add);
    return copy;
}
