/*
 * Copies a hit's damage data, rolls for a critical and works out the damage against a target's
 * element. CheckingCritical must run before GetResultDmg, which applies the critical ratio only if
 * the roll has set IsCritical.
 */
#include "game/combat/damage_info.h"

#include "engine/math/random.h"
#include "game/battle/play_manager.h"
#include "game/framework/utility_tool.h"

namespace Infos {

DamageInfoPtr DamageInfo::Clone() const {
    auto copy = Create();
    copy->AtkType = AtkType;
    // A critical type is the outcome of a roll, so the copy goes back to basic and can roll for
    // itself with the copied chance.
    copy->DmgType = DmgType == DamageType::Critical ? DamageType::Basic : DmgType;
    copy->DmgElementType = DmgElementType;
    copy->ignoreElement = ignoreElement;
    copy->ActiveSkill = ActiveSkill;
    copy->HeadShot = HeadShot;
    copy->HeadShotRatio = HeadShotRatio;
    copy->AddRangeAtk = AddRangeAtk;
    copy->FlyAtk = FlyAtk;
    copy->GroundAtk = GroundAtk;
    copy->CommonValue = CommonValue;
    copy->Damage = Damage;
    copy->Critical = Critical;
    copy->CriticalDamageRatio = CriticalDamageRatio;
    copy->BasicAtk = BasicAtk;
    return copy;
}

DamageInfoPtr DamageInfo::Clone_SetRatio(float ratio, bool decrease) const {
    auto copy = Create();
    copy->DmgType = DmgType;
    copy->DmgElementType = DmgElementType;
    copy->ignoreElement = ignoreElement;
    copy->ActiveSkill = ActiveSkill;
    // With Damage 200 and ratio 0.25 the copy carries 150 when decreasing and 250 otherwise.
    copy->Damage = decrease ? Damage - Damage * ratio : Damage + Damage * ratio;
    return copy;
}

void DamageInfo::CheckingCritical() { CheckingCritical(engine::Random::Game()); }

void DamageInfo::CheckingCritical(engine::Random& random) {
    if (IgnoreCritical) return;
    // A chance of 30 succeeds on a roll of 29 and fails on 30; a chance of 0 never succeeds.
    if (Critical > static_cast<float>(random.Range(0, 100))) {
        DmgType = DamageType::Critical;
        IsCritical = true;
    }
}

float DamageInfo::GetResultDmg(ElementType dstElementType) {
    float d = Damage;
    if (IsCritical && !IgnoreCritical) d *= CriticalDamageRatio;
    if (ignoreElement && !ActiveSkill) return d;
    // Added after the critical factor, so it is not multiplied by it: 100 at ratio 1.5 plus 50
    // gives 200. Clearing it makes the bonus count once, so a second call on this object returns
    // less.
    if (headShotMaxHP > 0) {
        d += headShotMaxHP;
        headShotMaxHP = 0;
    }
    // Only the ranked mode weighs elements for ordinary hits; outside a battle the chapter rule holds.
    const Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
    const bool ranked = battle && battle->CurrentPlayType == Managers::PlayType::GlobalBattle;
    if (ranked || ActiveSkill) d *= UtilityTool::Get().GetElementDmg(DmgElementType, dstElementType);
    return d;
}

}  // namespace Infos
