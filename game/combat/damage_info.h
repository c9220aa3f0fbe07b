#pragma once
// The record of one hit. The attacker builds it, a projectile or area carries it, and every receiver's
// Unit::SetHit is handed the record itself: receivers may change it (defence, bonuses, the head-shot
// decision), and those changes travel with it to the projectile's next target. Records are held with
// shared ownership; Clone makes an independent record the way the attackers expect (a critical turned
// back to a basic hit, no attacker), FullCopy one that keeps every field.
#include <memory>

#include "game/data/data_enums.h"

namespace engine {
class Random;
}

namespace Infos {

// Which defence of the robot applies.
enum class AtkType : int { Melee = 0, Ranged = 1, Ignore = 2 };
// The kind of hit; it picks the damage text and its wording.
enum class DamageType : int { Basic = 0, Critical = 1, Stun = 2, Barrier = 3, Evasion = 4, Trap = 5 };

class DamageInfo;
using DamageInfoPtr = std::shared_ptr<DamageInfo>;

class DamageInfo {
public:
    DamageInfo() = default;
    static DamageInfoPtr Create() { return std::make_shared<DamageInfo>(); }

    ObjectType Atker = ObjectType::None;
    Infos::AtkType AtkType = Infos::AtkType::Melee;
    DamageType DmgType = DamageType::Basic;
    ElementType DmgElementType = ElementType::None;
    bool ignoreElement = false;  // no element factor and no pending head-shot bonus, unless ActiveSkill
    bool ActiveSkill = false;    // the pilot's active skill: the element factor always applies
    bool HeadShot = false;
    float HeadShotRatio = 0;  // percent
    float AddRangeAtk = 0;
    float FlyAtk = 0;
    float GroundAtk = 0;
    float CommonValue = 0;  // the attacker's own meaning; a stun record's seconds
    float BasicAtk = 0;
    float Critical = 0;  // percent
    float CriticalDamageRatio = 2;
    bool IgnoreCritical = false;
    float Damage = 0;

    // A new record with the attack's settings and damage; the attacker, the critical result, the pending
    // head-shot bonus and IgnoreCritical keep their defaults, and a critical hit becomes a basic one.
    DamageInfoPtr Clone() const;
    // A new record of the same kind and element with the damage lowered (decrease) or raised by ratio.
    DamageInfoPtr Clone_SetRatio(float ratio, bool decrease) const;
    // A new record equal to this one in every field, the private ones included.
    DamageInfoPtr FullCopy() const { return std::make_shared<DamageInfo>(*this); }

    float GetDamage() const { return Damage; }
    void SetDamage(float dmg) { Damage = dmg; }
    void SetAddDamage(float dmg) { Damage += dmg; }
    void SetRatioDamageToBasic(float ratio) { Damage += BasicAtk * ratio; }
    void SetRatioDamage(float ratio) { Damage *= ratio; }
    // Ratios are fractions (0.1 is 10 %); a negative ratio turns a decrease into an increase.
    void SetDecreaseDamage(float ratio) { Damage = Damage - Damage * ratio; }
    void SetIncreaseDamage(float ratio) { Damage = Damage + Damage * ratio; }
    void SetHeadShotMaxHP(float hp) { headShotMaxHP = hp; }

    // Rolls Critical percent against 0..99 on the game's random source (or the given one); a success
    // sticks for the record's life.
    void CheckingCritical();
    void CheckingCritical(engine::Random& random);

    // The amount dealt to a target of that element. Consumes a pending head-shot bonus (added once).
    float GetResultDmg(ElementType dstElementType);

    float GetResultDamage() const { return resultDamage; }
    float GetHeadShotMaxHP() const { return headShotMaxHP; }
    bool GetIsCritical() const { return IsCritical; }

private:
    float resultDamage = -1;
    float headShotMaxHP = 0;
    bool IsCritical = false;
};

}  // namespace Infos
