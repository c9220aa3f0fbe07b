// What skills, part options, healing hearts and level-ups do to the robot: heals, the health booster, the
// periodic barrier, element colonies, the front grenade, the shadow clone, the head-shot chance, the
// element ratio and the option routines. Each long-running effect is a routine whose handle the robot
// keeps, so that the skill can stop it.
#include <algorithm>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/combat/collider_check.h"
#include "game/combat/projectile.h"
#include "game/data/robo_static.h"
#include "game/framework/effect_manager.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/monster.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/pet.h"
#include "game/skills/skill_shadow_clone.h"

namespace {

constexpr const char* kPeriodicBarrierEffect = "Prefabs/Effect/A_Effect_Barrier";
constexpr const char* kPowerOverEffect = "Prefabs/Effect/A_Effect_Barrier_Loop";
constexpr const char* kEffectBundle = "effect";
constexpr float kPowerOverDelay = 600;      // seconds of game time before the delayed invulnerability
constexpr float kStartCwalSeconds = 3;      // the stage-start attack-speed boost
constexpr float kGrenadeEffectLifetime = 5;

}  // namespace

// ---- heals ----

void RoboPlayer::SetUpHealingHeart(float heal, bool isLevelHealing) {
    // Without a status there are no hit points to raise, so the whole heal is skipped, its effect
    // included.
    if (!Status) return;
    RoboStatus& s = *Status;
    // A level-up heal takes its flat bonus from a different stat than a heart does; only one of
    // the two is ever added.
    const float extra = isLevelHealing ? s.Recovery_and_lv_up : s.Recovery;
    // Healing fever scales only the heal itself, and the flat bonuses come on top. With heal 100,
    // HealingFever 50, extra 10 and Op_HealingHeart 5 the gain is 5 + 10 + 1.5 * 100 = 165, cut
    // off at Full_hp.
    s.Hp = std::min(s.Full_hp, s.Hp + (s.Op_HealingHeart + (extra + (s.HealingFever * 0.01f + 1) * heal)));
    ResetHpBar();
    Managers::EffectManager::GetManager()->PlayOneShot(Managers::EffectManager::ActionType::HealingUp, transform(),
                                                       transform()->position(), false, true);
    // The berserker, concentration and healing-fever bonuses depend on the missing hit points, so
    // they are worked out again once Hp has its new value.
    s.Hit_AbiltySkills();
}

// The ratio is a share of full hit points, not of the missing ones: 0.2 on a robot with 1000 full
// hit points is 200 before bonuses.
void RoboPlayer::SetUpHealRatio(float ratio, bool abiltySkill) {
    if (!Status) return;
    RoboStatus& s = *Status;
    // A heal from an ability skill is the bare share: no Recovery, no fever, no battle option, and
    // no healing effect is played.
    if (abiltySkill) {
        s.Hp = std::min(s.Full_hp, s.Hp + s.Full_hp * ratio);
        ResetHpBar();
    } else {
        // The boosts add to each other before they multiply: HealingFever 20 and a battle option
        // of 0.1 give 0.2 + 1 + 0.1 = 1.3, so ratio 0.2 of 1000 heals 260, plus the flat Recovery.
        const float boost = s.HealingFever * 0.01f + 1 + RoboStatic::BattleOption_Recovery;
        s.Hp = std::min(s.Full_hp, (s.Recovery + s.Hp) + boost * ratio * s.Full_hp);
        ResetHpBar();
        Managers::EffectManager::GetManager()->PlayOneShot(Managers::EffectManager::ActionType::HealingUp,
                                                           transform(), transform()->position(), false, true);
    }
    s.Hit_AbiltySkills();
}

void RoboPlayer::HealingFull() {
    if (!Status) return;
    Status->Hp = Status->Full_hp;
    ResetHpBar();
}

// hpPercent is a fraction: 0.2 raises both the maximum and the current hit points by a fifth, so a
// robot at 500 of 1000 goes to 600 of 1200.
void RoboPlayer::SetUpHpBooster(float hpPercent) {
    if (!Status) return;
    RoboStatus& s = *Status;
    s.Stat_AbiltyRatios[static_cast<int>(Infos::StatType::Full_hp)] += hpPercent;
    // Full_hp has to be derived before Hp is scaled, because the next line caps Hp with it; with
    // the old maximum a healthy robot would gain nothing.
    s.SetUpAbiltyStat(Infos::StatType::Full_hp);
    // Ratios add up in Full_hp while Hp is multiplied, so a repeat can overshoot: two boosts of
    // 0.2 on a base of 1000 give a maximum of 1400, but 1200 * 1.2 is 1440. The cap brings it
    // back.
    s.Hp = std::min(s.Full_hp, s.Hp * (1 + hpPercent));
    ResetHpBar();
    s.Hit_AbiltySkills();
}

// ---- periodic barrier ----

void RoboPlayer::StopAndClear(engine::RoutineHandle& handle) {
    // The handle is emptied after the stop, so a second call on the same handle does nothing and a
    // new routine can take its place.
    if (handle) StopRoutine(handle);
    handle = {};
}

// Calling this again, for example with new times, replaces the running cycle and starts its wait
// from zero.
void RoboPlayer::SetUpBarrier(float cycle, float barrierCycle) {
    StopAndClear(barrierRoutine);
    barrierRoutine = StartRoutine(BarrierRoutine(cycle, barrierCycle), "BarrierRoutine");
}

// The robot waits first and is shielded afterwards, so one full period is cycle + barrierCycle.
// With 10 and 3 the barrier stands from second 10 to 13, then from 23 to 26.
engine::Routine RoboPlayer::BarrierRoutine(float cycle, float barrierCycle) {
    while (true) {
        co_await engine::WaitForSeconds(cycle);
        // The effect object is remembered only while the barrier stands, so that ReleaseBarrier
        // can remove it in the middle of its time.
        barrierObject_ = PlayBarrier(kPeriodicBarrierEffect, barrierCycle);
        Barrier = true;
        co_await engine::WaitForSeconds(barrierCycle);
        Barrier = false;
        barrierObject_ = nullptr;
    }
}

void RoboPlayer::ReleaseBarrier() {
    // The routine stops before the flag is cleared, so it cannot raise the barrier again after the
    // release.
    StopAndClear(barrierRoutine);
    // A standing barrier goes with its skill, or the robot would stay immune.
    Barrier = false;
    if (barrierObject_) engine::Destroy(barrierObject_.get());
    barrierObject_ = nullptr;
}

// ---- colonies and grenades ----

std::vector<Monster*> RoboPlayer::BattleMonsters() const {
    // When no battle is running there is no manager, and callers get an empty list rather than a
    // null to test for.
    Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
    return battle ? battle->GetMonsters() : std::vector<Monster*>{};
}

void RoboPlayer::StartColony(float cycle, const engine::SceneObject* prototype, float randposDelta, float randFire,
                             std::function<bool(engine::Collider*)> enterTriggerAction,
                             Infos::ElementType elementType) {
    // The element's number is the index of its routine handle, so colonies of different elements
    // run side by side.
    const auto slot = static_cast<size_t>(elementType);
    // The list grows on demand: element number 3 on an empty list makes four slots, the first
    // three with empty handles.
    if (slot >= colonyRoutines.size()) colonyRoutines.resize(slot + 1);
    // One colony per element: the one running in the slot stops first, so none runs unseen.
    StopAndClear(colonyRoutines[slot]);
    // The action is moved into the routine, which owns it from here on. The const is cast away
    // because the routine holds the prototype through a non-const Ref.
    colonyRoutines[slot] =
        StartRoutine(ColonyRoutine(cycle, const_cast<engine::SceneObject*>(prototype), randposDelta, randFire,
                                   std::move(enterTriggerAction)),
                     "ColonyRoutine");
}

// The first attempt comes at once and the wait follows it. A failed roll or an empty field uses up
// the round, and the next attempt comes a full cycle later.
engine::Routine RoboPlayer::ColonyRoutine(float cycle, engine::Ref<engine::SceneObject> prototype, float randposDelta,
                                          float randFire, std::function<bool(engine::Collider*)> enterTriggerAction) {
    engine::Random& random = engine::Random::Game();
    while (true) {
        // The roll is a whole number from 0 and randFire must be above it, so randFire 30 passes
        // on 0 to 29. A randFire of 0 never places anything.
        const int roll = random.Range(0, 100);
        // The list is fetched anew each round, since a list kept across the wait could hold
        // monsters that have died meanwhile.
        const std::vector<Monster*> monsters = BattleMonsters();
        // The list must hold at least one monster, because the pick below indexes into it. The
        // prototype is tested each round, since it can go away during a wait.
        if (!destroyed && randFire > static_cast<float>(roll) && !monsters.empty() && prototype) {
            Monster* target = monsters[static_cast<size_t>(random.Range(0, static_cast<int>(monsters.size())))];
            Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
            engine::SceneObject* placed =
                engine::Instantiate(prototype.get(), battle ? battle->bulletParent.get() : nullptr);
            // The action is copied, not moved, because the same routine hands it to every later
            // colony as well.
            if (auto* check = placed->GetComponentInChildren<ColliderCheck>(true))
                check->enterTriggerAction = enterTriggerAction;
            // The offsets are drawn separately for x and z, so the colony lands in a square around
            // the target, up to randposDelta away on each axis, at the target's own height.
            const float a = random.Range(-randposDelta, randposDelta);
            const float b = random.Range(-randposDelta, randposDelta);
            placed->transform()->SetPosition(target->transform()->position() + engine::Vector3(a, 0, b));
            placed->transform()->Rotate(engine::Vector3(0, random.Range(0.0f, 360.0f), 0));
        }
        // The wait stands outside the condition: a round that places nothing must still give
        // control back, or the loop would spin forever.
        co_await engine::WaitForSeconds(cycle);
    }
}

// Only the placing of new colonies ends here; those already on the field are not touched.
void RoboPlayer::ReleaseColony(Infos::ElementType elementType) {
    const auto slot = static_cast<size_t>(elementType);
    // A slot beyond the list means that this element never had a colony, so there is nothing to
    // stop.
    if (slot < colonyRoutines.size()) StopAndClear(colonyRoutines[slot]);
}

void RoboPlayer::StartGrenade(float cycle, float bulletSpeed, const Bullet* prototype,
                              Infos::DamageInfoPtr damageInfo) {
    // One grenade routine runs at a time. Without this stop, starting the skill again would leave
    // two firing side by side, with a handle to only one.
    StopAndClear(grenadeRoutine);
    grenadeRoutine = StartRoutine(
        GrenadeRoutine(cycle, bulletSpeed, const_cast<Bullet*>(prototype), std::move(damageInfo)), "GrenadeRoutine");
}

// The first grenade leaves at once, the next ones every cycle seconds. A round without a battle, a
// prototype, damage data or a monster is passed over, not made up for later.
engine::Routine RoboPlayer::GrenadeRoutine(float cycle, float bulletSpeed, engine::Ref<Bullet> prototype,
                                           Infos::DamageInfoPtr damageInfo) {
    while (true) {
        Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
        if (!destroyed && battle && prototype && damageInfo && !BattleMonsters().empty()) {
            // The grenade starts at the weapon's muzzle when there is one, otherwise at the robot
            // itself.
            engine::Transform* from = weapon && weapon->bulletPoint ? weapon->bulletPoint.get() : transform();
            // The direction comes from the model and not from the muzzle, so the grenade goes
            // where the body faces; the robot's own transform stands in when there is no model.
            const engine::Vector3 dir = (model ? model.get() : transform())->forward().normalized();
            // Each grenade has its own record: what a hit adds to one must not grow the next.
            battle->FireAddSkillBullet(nullptr, dir, prototype.get(), from, nullptr, kGrenadeEffectLifetime,
                                       bulletSpeed, damageInfo->FullCopy(), engine::LayerMask::NameToLayer("PlayerBullet"),
                                       false);
        }
        co_await engine::WaitForSeconds(cycle);
    }
}

void RoboPlayer::ReleaseGrenade() {
    StopAndClear(grenadeRoutine);
}

// ---- shadow clone ----

SkillShadowClone* RoboPlayer::MakeShadowClone(std::function<void()> afterAction, float hp) {
    return SkillShadowClone::Create(std::move(afterAction), transform(), hp);
}

void RoboPlayer::StartShadowClone(float delayTime) {
    // Hit_AbiltySkills asks for a clone at every call with low hit points, so the limits are kept
    // here: no second clone beside a standing one, and none during the cool-down.
    if (skillShadow || !IsCanClone || !Status) return;
    // The callback can run after the robot is gone, so it holds a Ref that it can test instead of
    // a bare this.
    engine::Ref<RoboPlayer> self = this;
    // The clone gets half of the robot's full hit points, whatever the robot has left: 500 for a
    // robot with 1000.
    skillShadow = MakeShadowClone(
        [self, delayTime] {
            // The cool-down counts from the moment this callback runs, not from the moment the
            // clone appears.
            if (self) self->StartRoutine(self->CloneCoolDownRoutine(delayTime), "CloneCoolDown");
        },
        Status->Full_hp * 0.5f);
}

engine::Routine RoboPlayer::CloneCoolDownRoutine(float delayTime) {
    IsCanClone = false;
    co_await engine::WaitForSeconds(delayTime);
    IsCanClone = true;
    // The hit points may still be under the clone's threshold when the cool-down ends. Checking
    // here brings the next clone at once instead of at the next hit or heal.
    if (Status) Status->Hit_AbiltySkills();
}

// ---- head shot and element ----

void RoboPlayer::SetUpHeadShot(float ratio, bool flag) {
    // The same flag and chance go to the robot's own shots and to its pets, which keep their own
    // copies.
    if (Status) {
        Status->IsHeadShot = flag;
        Status->HeadShotRatio = ratio;
    }
    // Pets sit in the slots from kPartSlots on. Empty slots and objects without a Pet component
    // are skipped.
    for (int slot = kPartSlots; slot < static_cast<int>(curParts.size()); ++slot) {
        Pet* pet = curParts[slot] ? curParts[slot]->GetComponent<Pet>() : nullptr;
        if (!pet) continue;
        pet->IsHeadShot = flag;
        pet->HeadShotRatio = ratio;
    }
}

// The pilot's passive counts only when it is of the element kind and its pilot has the asked
// element. With passive data 10 and alchemistRatio 5 a match gives 15, and anything else gives 5.
float RoboPlayer::AddElementRatio(Infos::ElementType element) {
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    const Infos::PiliotPassiveData* passive = account.GetPilotPassiveData();
    const auto& pilot = account.currentPilot;
    if (passive && pilot && pilot->pilotInfo && passive->passiveType == Infos::PilotPassiveType::AddElement &&
        element == pilot->ElementType())
        return passive->data + alchemistRatio;
    return alchemistRatio;
}

// ---- option routines ----

void RoboPlayer::Option_Barrier_None_Hit(float afterTimer) {
    // The handle goes into optionRoutines_, so that StopOptionRoutines can end it when the part
    // options are counted anew.
    optionRoutines_.push_back(StartRoutine(BarrierNoneHitRoutine(afterTimer), "Option_Barrier_None_Hit"));
}

// The barrier rises after afterTimer seconds without a hit. With 10, a hit at second 7 starts the
// count again and the barrier comes at second 17.
engine::Routine RoboPlayer::BarrierNoneHitRoutine(float afterTimer) {
    float t = afterTimer;
    while (true) {
        co_await engine::WaitForEndOfFrame();
        // While the barrier stands the timer rests. Hits counted in that time stay in
        // opBarrierHitCount and restart the wait once the barrier is down.
        if (isOpBarrier) continue;
        t -= engine::Time::deltaTime();
        if (opBarrierHitCount > 0) {
            // Clearing the count marks the hits as seen; left standing, it would reset the timer
            // in every frame and the barrier would never come.
            t = afterTimer;
            opBarrierHitCount = 0;
        } else if (t <= 0) {
            t = afterTimer;
            isOpBarrier = true;
        }
    }
}

void RoboPlayer::Option_Start_powerover_second(float afterTimer) {
    optionRoutines_.push_back(StartRoutine(PowerOverRoutine(afterTimer), "Option_Start_powerover_second"));
}

engine::Routine RoboPlayer::PowerOverRoutine(float afterTimer) {
    // This runs once, not in a loop: a single stretch of afterTimer seconds after the long delay.
    co_await engine::WaitForSeconds(kPowerOverDelay);
    PlayBarrier(kPowerOverEffect, afterTimer);
    Power = true;
    co_await engine::WaitForSeconds(afterTimer);
    Power = false;
}

// ClearPartOptions calls this before the parts are read again; otherwise each reset would add
// another set of routines to those still running.
void RoboPlayer::StopOptionRoutines() {
    for (engine::RoutineHandle& handle : optionRoutines_) StopAndClear(handle);
    optionRoutines_.clear();
}

void RoboPlayer::Option_Start_cwal_Routine(float rato) {
    StartRoutine(StartCwalRoutine(rato), "Option_Start_cwal");
}

engine::Routine RoboPlayer::StartCwalRoutine(float rato) {
    if (!Status) co_return;
    // The boost is in percent and goes through the normal derivation: with an attack speed of 2
    // and no other percent bonus, rato 50 gives 3 until the wait is over.
    Status->atk_spd_Precent += rato;
    Status->SetUpAbiltyStat(Infos::StatType::Atk_spd);
    co_await engine::WaitForSeconds(kStartCwalSeconds);
    // The status is tested again, because it can be gone after the wait.
    if (Status) {
        // The same amount is subtracted instead of an old value being restored, so changes made to
        // the percentage during the boost survive.
        Status->atk_spd_Precent -= rato;
        Status->SetUpAbiltyStat(Infos::StatType::Atk_spd);
    }
    co_await engine::WaitForFrame();
}
