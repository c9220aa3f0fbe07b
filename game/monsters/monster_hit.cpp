// Monster hits, death and drops, knockback and the elemental crowd control.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/assets/asset_ref.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/combat/splash_hit.h"
#include "game/data/robo_static.h"
#include "game/framework/effect_manager.h"
#include "game/framework/sound_manager.h"
#include "game/monsters/monster.h"
#include "game/ranked/guard_object.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_ctrl.h"

using engine::Vector3;
using Managers::EffectManager;
using Managers::PlayManager;

namespace {

// False when no play manager exists, so a death outside a battle is handled like an unranked one.
bool IsRanked() {
    PlayManager* battle = PlayManager::FindExisting();
    return battle && battle->CurrentPlayType == PlayManager::PlayType::GlobalBattle;
}

// Takes the full HP rather than what is left, so the same marking serves a first hit and a hit on
// a nearly dead monster.
void MarkHeadShot(Infos::DamageInfo& d, float fullHp) {
    d.HeadShot = true;
    d.SetHeadShotMaxHP(fullHp);
}

// A percent of 0 or less never succeeds, because the draw is never below 0 and the comparison is
// strict.
bool PercentRoll(float percent) { return percent > static_cast<float>(engine::Random::Game().Range(0, 100)); }

}  // namespace

// ---- hits ----------------------------------------------------------------------------------------------

void Monster::SetHit(const Infos::DamageInfoPtr& damageInfo) {
    if (!damageInfo) {
        engine::Debug::LogError("A hit without a damage record on " + name());
        return;
    }
    // A dying monster stays in the scene until its death routine ends. The destroyed test keeps
    // late hits and damage ticks from lowering its HP again or starting a second death.
    if (ignoreTarget || destroyed || monsterPower) return;
    if (!animator) {
        if (!loggedNoAnimator_) engine::Debug::LogError(name() + " has no animator and cannot be hit");
        loggedNoAnimator_ = true;
        return;
    }
    // The hit works on its own copy: the caller's record goes on unchanged to its next target or tick.
    const Infos::DamageInfoPtr copy = damageInfo->FullCopy();
    Infos::DamageInfo& d = *copy;

    const float defenceOption = RoboStatic::BattleOption_Monster_Def;
    // An option of 0.2 turns a Damage of 100 into 80. The ground or air bonus is added further
    // down and is not reduced by it.
    if (defenceOption != 0) d.Damage = d.Damage * (1 - defenceOption);
    // Must run before the HP changes, since it hands the bar the HP from before this hit.
    if (hpBar) hpBar->Set_HitSlider(currentHp, fullHp, monsterNumber);

    RoboStatus* status = player ? player->Status.get() : nullptr;
    const bool byRobot = player && d.Atker == Infos::ObjectType::Player;
    bool decided = false;  // an instant kill skips the head-shot roll
    if (byRobot && status) {
        if (!BossMonster) {
            // hitCount is raised only near the end of this method, so 0 here means that no earlier
            // hit has landed.
            if (status->IsOption_Death_mon() && hitCount == 0) {
                MarkHeadShot(d, fullHp);
                decided = true;
            } else if (currentHp / fullHp < 0.1f) {
                if (status->IsOption_Death_less_hp_low() || status->IsOption_Death_less_hp_high()) {
                    MarkHeadShot(d, fullHp);
                    decided = true;
                }
            } else if (currentHp / fullHp < 0.2f && status->Op_EnemyLowHPCritical > 0) {
                d.Critical += status->Op_EnemyLowHPCritical;
                d.CheckingCritical();
            }
        } else if (hitCount == 0 && status->IsOption_Death_boss()) {
            MarkHeadShot(d, fullHp);
        }
    }
    // The roll below succeeds only on a first hit. Without this guard, a low-HP instant kill on a
    // monster already hit three times would have its HeadShot flag cleared again.
    if (!decided) {
        if (BossMonster) {
            d.HeadShot = false;  // the extra HP stays: a boss's instant kill shows as a plain number
        } else if (d.HeadShot) {
            if (hitCount == 0 && PercentRoll(d.HeadShotRatio))
                d.SetHeadShotMaxHP(fullHp);
            else
                d.HeadShot = false;
        }
    }

    if (byRobot && player->IsMindCtrl) {
        // One running crowd-control slot of any kind is enough, and several at once do not raise
        // the ratio further.
        const bool controlled = std::any_of(dotDamageRoutines.begin(), dotDamageRoutines.end(),
                                            [](engine::RoutineHandle h) { return h.IsRunning(); });
        if (controlled) d.SetIncreaseDamage(player->MindCtrlRatio);
    }
    // The handle test keeps later hits from starting a second aggro window while one is already
    // held.
    if (player && player->GuardianObject && !aggroCheck) aggroCheck = StartRoutine(AggroRoutine(), "AggroRoutine");
    if (isStop) {
        const auto passive = Infos::PlayerInfo::Get().GetPilotPassiveData();
        if (passive && passive->passiveType == Infos::PilotPassiveType::AddStopMonster)
            d.SetRatioDamageToBasic(passive->data);
    }
    d.Damage += positionType == MonsterPositionType::Ground ? d.GroundAtk : d.FlyAtk;

    // Every change to the copy has to come before this line. A bonus added later would not reach
    // the HP loss, which uses this stored result.
    const float result = d.GetResultDmg(myElementType);
    Unit::SetHit(copy);
    Managers::SoundManager::GetManager()->PlaySound("Hit_1", Managers::SoundManager::SoundTypes::Fx, 0.5f);

    ++hitCount;
    currentHp -= result;
    if (currentHp <= 0) {
        // Clamped so that the bar and other readers never see negative HP after an overkill.
        currentHp = 0;
        destroyed = true;
    } else {
        HitMotion();
    }
    if (hpBar) hpBar->Hit_HpBar(currentHp, fullHp);
    if (!destroyed) return;

    if (auto* collider = GetComponent<engine::Collider>()) collider->SetEnabled(false);
    if (nvAgent) nvAgent->SetEnabled(false);
    if (hpBar) {
        // Outside ranked play a boss's bar object is left in place and only the monster's
        // reference to it is dropped.
        if (IsRanked() || !BossMonster) engine::Destroy(hpBar->sceneObject());
        hpBar = nullptr;
    }
    // The kill may interrupt a wobble halfway, and the routine that would restore the scale is
    // about to be stopped.
    if (hitMotion_Target) hitMotion_Target->SetLocalScale(originHitScale);
    // Kills by an active skill do not set off these skills, nor do kills by anyone but the robot.
    if (player && !d.ActiveSkill && d.Atker == Infos::ObjectType::Player && player->skillCtrl) {
        // A copy of the list: a skill may change what the robot holds.
        const SkillCtrl::SkillList skills = player->skillCtrl->GetSkillDatas(SkillType::DeadAfter);
        for (const auto& skill : skills)
            if (auto* deadAfter = dynamic_cast<Skill_DeadAfter*>(skill.get()))
                deadAfter->DeadAfterSkill(transform(), copy);
    }
    // While paused the routines must keep running: Die() waits for isStop to clear, and stopping
    // them all would take the pause routine along. When not paused, the stop has to come before
    // StartDie(), or it would end the new death routine too.
    if (!isStop) {
        if (animator) animator->SetSpeed(1);
        StopMonsterRoutines();
    }
    StartDie();
}

void Monster::HitMotion() {
    // One wobble at a time. The routine reads the current scale as its rest pose, so a second one
    // started midway would take a squashed pose as normal and leave the part deformed.
    if (hitMotion || !sceneObject()->activeInHierarchy() || !hitMotion_Target) return;
    hitMotion = StartRoutine(HitMotionRoutine(), "HitMotion");
}

// Squashes and stretches the part in three phases: rest to tall, tall to wide, wide to rest. With
// a scale of 1 and a delta of 0.2, tall is (0.8, 1.2, 0.8) and wide is (1.2, 0.8, 1.2). Unscaled
// time keeps the wobble equally quick at a slow game speed.
engine::Routine Monster::HitMotionRoutine() {
    constexpr float kPhase = 0.05f;
    const Vector3 s = hitMotion_Target->localScale();
    const float h = hitMotionDelta;
    const Vector3 a(s.x * (1 - h), s.y * (1 + h), s.z * (1 - h));
    const Vector3 b(s.x * (1 + h), s.y * (1 - h), s.z * (1 + h));
    const Vector3 phases[][2] = {{s, a}, {a, b}, {b, s}};
    for (const auto& phase : phases) {
        float elapsed = 0;
        while (true) {
            co_await engine::WaitForEndOfFrame();
            elapsed += engine::Time::unscaledDeltaTime();
            // The part can disappear during the wait, so it is tested again before each use.
            if (!hitMotion_Target) break;
            hitMotion_Target->SetLocalScale(Vector3::Lerp(phase[0], phase[1], std::min(1.0f, elapsed / kPhase)));
            // Tested after the scale is set, so each phase shows its end pose, clamped to 1,
            // before the next begins.
            if (elapsed > kPhase) break;
        }
    }
    if (hitMotion_Target) hitMotion_Target->SetLocalScale(s);
    // Clearing the handle lets the next hit wobble again.
    hitMotion = {};
}

void Monster::Knockback(const Vector3& dir, float power) {
    // Every push is applied; a monster pushed toward a wall relies on the push routine itself.
    if (!isKnockBack || destroyed || BossMonster) return;
    Unit::Knockback(dir, knockBackRatio * power);
}

Infos::DamageInfoPtr Monster::DmgFunc(Infos::AtkType atkType, float dmg) const {
    Infos::DamageInfoPtr d = Infos::DamageInfo::Create();
    d->AtkType = atkType;
    d->DmgType = Infos::DamageType::Basic;
    d->Atker = myType;
    d->BasicAtk = dmg;
    d->Damage = dmg;
    d->DmgElementType = myElementType;
    return d;
}

// True means that a hit was handed over, not that the target lost HP; the target's own SetHit may
// still refuse it.
bool Monster::ColliderEnter(engine::Collider* other, float dmg, Infos::AtkType atkType) {
    if (!other || !other->sceneObject()->CompareTag("Player")) return false;
    Unit* unit = other->sceneObject()->GetComponent<Unit>();
    if (!unit || unit->destroyed) return false;
    unit->SetHit(DmgFunc(atkType, dmg));
    return true;
}

float Monster::GetClipDelayTime(const engine::AnimationClip* clip) { return clip ? clip->firstEventTime() : 0; }

// ---- death and drops -----------------------------------------------------------------------------------

void Monster::AddDropItem(Infos::ItemID id) {
    if (!dropItemIDs) dropItemIDs.emplace();
    dropItemIDs->push_back(id);
}

// Kills without a damage record, so no damage is worked out and no after-death skill runs, but the
// loot still drops through StartDie(). As in SetHit, a paused monster keeps its routines so that
// the pause can end.
void Monster::Die_Immediate() {
    if (!isStop) StopMonsterRoutines();
    destroyed = true;
    if (hpBar && hpBar->sceneObject()->activeInHierarchy()) hpBar->Hit_HpBar(0, fullHp);
    StartDie();
}

void Monster::StartDie() {
    if (!sceneObject()->activeInHierarchy()) {
        // An inactive object runs no routines; it goes without its death.
        engine::Debug::LogError(name() + " died while inactive and is removed without its drops");
        engine::Destroy(sceneObject());
        return;
    }
    StartRoutine(Die(), "Die");
}

// The kill is counted before the animation, while loot and MonsterDieCheck wait until after it.
// Stopping this routine midway would therefore leave a counted kill with no drops and the object
// still in the scene.
engine::Routine Monster::Die() {
    while (isStop) co_await engine::WaitForEndOfFrame();
    PlayManager* battle = PlayManager::FindExisting();
    if (battle) ++(BossMonster ? battle->KillBossCount : battle->KillMonsterCount);
    // A trigger still pending for the old state could otherwise pull the animator away from "Die".
    if (animator) animator->ResetTrigger(StateName(state));
    co_await engine::WaitForFrame();

    if (animator) {
        float waited = 0;
        // The trigger is set again on each physics step until the state is reached. The time limit
        // matters: an animator without a "Die" state would otherwise hold the monster here
        // forever, and the battle would never be told of its death.
        while (!animator->GetCurrentAnimatorStateInfo(0).IsName("Die")) {
            if (waited >= kDieStateWait) {
                engine::Debug::LogError(name() + " never reached its \"Die\" animation state; it dies without it");
                break;
            }
            animator->SetTrigger("Die");
            co_await engine::WaitForPhysicsStep();
            waited += engine::Time::deltaTime();
        }
    }
    co_await engine::WaitForSeconds(0.1f);

    if (const engine::Template* effect = engine::AssetRefs::Load(deadEffect)) {
        // Made under the monster's parent, not the monster itself, so the effect outlives the
        // removal below.
        engine::SceneObject* made = engine::Instantiate(*effect, transform()->parent());
        if (auto* splash = made->GetComponent<SplashHit>()) engine::Destroy(splash);
        made->transform()->SetPosition(transform()->position());
        co_await engine::WaitForSeconds(0.1f);
    }

    // Looked up again because the battle may have ended during the waits above.
    battle = PlayManager::FindExisting();
    const Vector3 at = transform()->position();
    if (battle) {
        if (dropItemIDs)
            for (Infos::ItemID id : *dropItemIDs) battle->DropItem(at, id);
        // A coinCnt of 12.5 is passed on both as 12.5 and, truncated, as 12.
        if (coinCnt > 0) battle->DropCoin(at, coinCnt, static_cast<int>(coinCnt), battleExp, false);
        for (int i = 0; i < dropSkillCount; ++i) battle->DropSkill(at);
        if (dropHealingHeart > 0) battle->DropHealingHearts(dropHealingHeart, at, dropHealingHeartValue, false);
        battle->MonsterDieCheck(BossMonster);
    }
    co_await engine::WaitForSeconds(deadDealy);

    if (DestoryBefore) {
        // Moved out and cleared before the call, so the callback cannot run twice even if it leads
        // back here.
        auto before = std::move(DestoryBefore);
        DestoryBefore = nullptr;
        before();
    }
    engine::Destroy(sceneObject());
    co_await engine::WaitForFrame();
}

// ---- crowd control -------------------------------------------------------------------------------------

void Monster::SetElementCC(ElementCC kind, float total, float cycle, const Infos::DamageInfoPtr& record,
                           float immunity) {
    const int slot = static_cast<int>(kind);
    if (slot < 0 || slot >= static_cast<int>(dotDamageRoutines.size())) {
        engine::Debug::LogError(name() + ": no crowd control of kind " + std::to_string(slot));
        return;
    }
    // A running effect of the same kind is neither extended nor replaced. Different kinds may
    // overlap, unless an immunity window is open.
    if (dotDamageRoutines[slot] || immunityCoolingType) return;
    // The window opens together with this effect, not after it: 5 seconds of immunity with a 3
    // second effect leave 2 seconds in which new ones are refused.
    if (immunity > 0) StartRoutine(ImmunityRoutine(immunity), "ImmunityRoutine");
    Infos::DamageInfoPtr ticks = record;
    // With a cycle of 0 or less the elapsed time in the tick loop would never reach the total, and
    // the effect would not end.
    if (ticks && cycle <= 0) {
        engine::Debug::LogError(name() + ": a damage-over-time effect with a cycle of " + std::to_string(cycle) +
                                " deals no ticks");
        ticks = nullptr;
    }
    dotDamageRoutines[slot] = StartRoutine(ElementCCRoutine(kind, total, cycle, ticks), "ElementCC");
}

engine::Routine Monster::ImmunityRoutine(float immunity) {
    immunityCoolingType = true;
    co_await engine::WaitForSeconds(immunity);
    immunityCoolingType = false;
}

engine::SceneObject* Monster::PlayEffect(int actionType) {
    const Vector3 at = headPoint ? headPoint->position() : transform()->position();
    return EffectManager::GetManager()->PlayOneShot(static_cast<EffectManager::ActionType>(actionType), transform(),
                                                    at, false, false);
}

engine::Routine Monster::ElementCCRoutine(ElementCC kind, float total, float cycle, Infos::DamageInfoPtr record) {
    using Action = EffectManager::ActionType;
    // Held as a reference because the effect object may be gone by the time the waits are over.
    engine::Ref<engine::SceneObject> loopEffect;
    int coolingToken = 0;
    switch (kind) {
        case ElementCC::Stun:
            // Must come before the wait further down, which reads the pause routine that belongs
            // to this stun.
            SetStun(total);
            loopEffect = PlayEffect(static_cast<int>(Action::LightningLoop));
            break;
        case ElementCC::Toxic:
            PlayEffect(static_cast<int>(Action::PosionHit));
            loopEffect = PlayEffect(static_cast<int>(Action::PosionLoop));
            break;
        case ElementCC::Cooling:
            coolingToken = AddSpeedFactor(CoolingFactor());
            if (animator) animator->SetSpeed(CoolingFactor());
            // Slows whatever runs on GetDeltaTime(), which the speed factor and the animator speed
            // do not touch.
            timeScale = CoolingFactor();
            PlayEffect(static_cast<int>(Action::IceHit));
            loopEffect = PlayEffect(static_cast<int>(Action::IceLoop));
            break;
        default:
            break;
    }

    if (record) {
        float elapsed = 0;
        // Each tick comes at the end of its cycle. A total of 3 with a cycle of 1 hits at 1, 2 and
        // 3 seconds; a total of 2.5 also gives three hits, the last one after the total has
        // passed.
        while (elapsed < total) {
            elapsed += cycle;
            co_await engine::WaitForSeconds(cycle);
            // SetHit works on a copy, so bonuses do not pile up from tick to tick. Each tick is a
            // full hit: it raises hitCount and can kill.
            SetHit(record);
        }
    } else if (kind == ElementCC::Stun) {
        // The slot ends with its pause, which counts real seconds: at a slow game speed a slot counted in
        // game time would still refuse new stuns after the monster moves again.
        const engine::RoutineHandle pause = pauseRoutine;
        if (pause) co_await engine::WaitFor(pause);
    } else {
        co_await engine::WaitForSeconds(total);
    }

    if (kind == ElementCC::Cooling) {
        // Removed by token, so that other speed factors still running stay in force.
        RemoveSpeedFactor(coolingToken);
        if (animator) animator->SetSpeed(1);
        timeScale = 1;
    }
    if (loopEffect) engine::Destroy(loopEffect.get());
    // Frees the slot; until then SetElementCC refuses this kind.
    dotDamageRoutines[static_cast<int>(kind)] = {};
}
