#pragma once
// The robot's stat model: adds up the pilot, the body parts' table and rarity stats, their options and the
// part-set bonus into base values, and derives the robot's stats from them, the option sums, the
// conditional bonuses of the battle and the ratios that skills change. The battle robot owns one; lobby
// and ranked screens build throw-away models without a robot just to read the stats. It also makes the
// percent rolls of the instant-kill and revival options.
#include <array>
#include <memory>

#include "game/combat/damage_info.h"
#include "game/data/data_enums.h"
#include "game/robot/pilot.h"
#include "game/robot/robo_part.h"
#include "game/robot/robo_player.h"

class RoboStatus {
public:
    using StatType = Infos::StatType;
    static constexpr int kStatCount = static_cast<int>(StatType::End);

    // Links.
    RoboPlayer* player = nullptr;  // none for a display model
    std::shared_ptr<Infos::Pilot> currentPilot;

    // Skill state, written by the skills.
    bool IsSteamPack = false;
    float SteamPackRatio = 0;
    bool IsHeadShot = false;
    float HeadShotRatio = 0;
    bool isShadowClone = false;
    float shadowCloneRatio = 0;  // the hit-point fraction that calls a clone
    float shadowCloneDeayTime = 0;
    bool isBerserker = false;
    float berserkerRatio = 0;
    float berserkerCycle = 0;  // attack-speed percent now in force
    bool isConcentration = false;
    float concentrationRatio = 0;
    float concentrationEvasion = 0;  // evasion points now in force
    bool isHealingFever = false;
    float healingFeverRatio = 0;
    float HealingFever = 0;  // heal percent now in force
    float HealingHeartDropRatio = 1;
    float debuff_MoveSpeed = 0;  // fraction of move speed taken away

    // Conditional bonuses the battle adds and removes.
    float After_Option_Atk = 0;
    float After_Option_AtkSpd = 0;
    float After_Option_Critical = 0;
    float After_Option_MoveSpd = 0;
    float After_Option_Evasion = 0;
    bool Is_Op_ContinuitykillAtk = false;
    bool Is_Op_ContinuitykillAtkSpd = false;
    bool Is_Op_BattleLvCritical = false;
    bool Is_Op_NoneDmgMoveSpeed = false;

    // Option sums, in option-key order.
    float Op_Atk = 0;
    float Op_RageAtk = 0;
    float Op_FlyAtk = 0;
    float Op_GroundAtk = 0;
    float Op_ActiveSkillAfterAtk = 0;
    float Op_ContinuitykillAtk = 0;
    float Op_AtkSpd = 0;
    float Op_Stage_Start_AtkSpd = 0;
    float Op_ContinuitykillAtkSpd = 0;
    float Op_Critical = 0;
    float Op_EnemyLowHPCritical = 0;
    float Op_BattleLvCritical = 0;
    float Op_Health = 0;
    float Op_HealingHeart = 0;
    float Op_KillMonsterRecovery = 0;
    float Op_DefMelee = 0;
    float Op_DefRanged = 0;
    float Op_MoveSpeed = 0;
    float Op_NoneDmgMoveSpeed = 0;
    float Op_Evasion = 0;
    float Op_BossKillEvasion = 0;
    float Op_SteamPack_Atk_Spd = 0;
    float Op_Drain_health = 0;
    float Op_Shield_attack = 0;
    float Op_Floorfree_attack = 0;
    float Op_Wallfree_def_ranged = 0;
    float Op_Machinegun_def_melee = 0;
    float Op_Laser_def_ranged = 0;
    float Op_Awake_attack = 0;
    float Op_Berserker_evasion = 0;
    float Op_Concentration_attack = 0;
    float Op_Mindctrl_attack = 0;
    float Op_Clone_health = 0;
    float Op_Levelup_attack = 0;
    float Op_Levelup_def_melee = 0;
    float Op_Levelup_def_ranged = 0;
    float Op_Fire_damage = 0;
    float Op_Toxic_damage = 0;
    float Op_Thunder_damage = 0;
    float Op_Ice_damage = 0;
    float Op_Death_less_hp_low = 0;
    float Op_Death_less_hp_high = 0;
    float Op_Death_percent_mon = 0;
    float Op_Death_percent_boss = 0;
    float Op_Barrier_none_hit = 0;
    bool Is_Op_Trap_free = false;
    float Op_Clear_more_coin = 0;
    float Op_Start_powerover_second = 0;
    float Op_Revival_chance = 0;
    bool is_Op_Revival_chance = false;  // the revival roll has succeeded once
    float Op_Skiil_more_exp = 0;
    float Op_Start_cwal = 0;

    // Added to by skills and battle options, indexed by StatType.
    std::array<float, kStatCount> Stat_AbiltyRatios{};

    // Derived stats.
    float Atk = 0;
    float Atk_spd = 0;  // rounds per minute
    float Critical = 0;
    float CriticalDamage = 0;
    float Full_hp = 0;
    float Hp = 0;  // current hit points
    float Evasion = 0;
    float Def_melee = 0;
    float Def_ranged = 0;
    float Recovery = 0;
    float Recovery_and_lv_up = 0;
    float Buff_parts = 0;
    float Move_spd = 0;  // percent of the robot's base move speed

    // Base values.
    float atk_spd_Precent = 0;
    float critical = 0;
    float criticalDamage = 2;
    float def_ranged = 0;
    float evasion = 0;
    float move_spd = 0;
    float full_hp = 0;
    float hp = 0;
    float atk = 0;
    float atk_spd = 0;
    float recovery = 0;
    float def_melee = 0;
    float recovery_and_lv_up = 0;
    float buff_parts = 0;

    // A model of the pilot and the part set (either may be none); player is the battle robot or none.
    static std::unique_ptr<RoboStatus> Create(std::shared_ptr<Infos::Pilot> pilot, const RoboParts* roboParts,
                                              RoboPlayer* player);
    // Builds the model again for a changed part set. The previous parts' options go first (their sums, the
    // trap flag, their routines and wall walking); the revival once used stays used, and the ratios, the
    // skill state and the conditional bonuses stay as they are.
    void ResetStatus(std::shared_ptr<Infos::Pilot> pilot, const RoboParts* roboParts);

    void SetUpAbiltyStat(StatType statType);
    // The base value of the stat; -1 for CriticalDamage, Hp and anything else without one.
    float GetBasicStat(StatType statType) const;
    // Slots 1, 2 and 3 hold parts of one set type that the part-set table knows.
    static bool IsSet(const RoboParts& parts);
    // The same; once the three slots are filled, slot 1's set type is written, even when the test then fails.
    static bool IsSet(const RoboParts& parts, Infos::PartSetType& partSetType);
    // The base value of the stat grows by percent.
    void PartSet_StatUp(StatType statType, float percent);

    // A new record of one of the robot's shots. The ratio belongs to the weapon's damage-source signature
    // and is not used. In ranked mode the shot carries the pilot's element and the robot's element ratio.
    Infos::DamageInfoPtr GetTotalDamage(float ratio) const;

    // Re-evaluates the skills that depend on missing hit points; after every change of Hp.
    void Hit_AbiltySkills();

    bool IsOption_Death_less_hp_low() const;
    bool IsOption_Death_less_hp_high() const;
    bool IsOption_Death_mon() const;
    bool IsOption_Death_boss() const;
    // Succeeds at most once per model.
    bool IsRevivechance();
    bool IsHitEvasion() const;

    void SetUpHp_Add(float addHp);
    void SetUpDamage_Add(float add);
    void SetUpDefRanged_Add(float add);
    void SetUpDefMelee_Add(float add);
    void SetUpEvasion_Add(float add);
    void SetUpDamage(float ratio);
    void SetUpCritical(float criticalPercent, float criticalDamage);
    void SetUpEvasion(float ratio);
    void SetUpHealingHeart(float healRatio, float dropRatio);
    void SetUpDefMeleeRatio(float ratio);
    void SetUpDefRagedRatio(float ratio);
    void SetUpRecovery(float ratio);
    void SetUpCycle(float ratio);
    void Debuff_MoveSpeed(float ratio);
    void SetUpBerserker(float ratio);
    void ReleaseBerserker();
    void SetUpConcentraction(float ratio);
    void ReleaseConcentraction();
    void SetUpHealingFever(float ratio);
    void ReleaseHealingFever();
    void SetShadowClone(bool flag, float hpRatio, float delayTime);
    void Refresh_Status();
    bool IsCheckingShadowClone() const;

    // Adds one part option to its sum (see the option table in the source).
    void SetUpPartOption(Infos::ItemOptionKey key, int64_t value);

private:
    void SetUpPilot(const Infos::Pilot* pilot);
    void SetUpRoboParts(const RoboParts* parts, const Infos::Pilot* pilot);
    void DeriveAll();
    void ClearBaseValues();
    void ClearPartOptions();
    // The base value a stat is derived from; none for End and beyond.
    float* BaseValue(StatType statType);
    // Hp / Full_hp; 0 without full hit points.
    float HpFraction() const;
    float R(StatType statType) const { return Stat_AbiltyRatios[static_cast<int>(statType)]; }
    float& R(StatType statType) { return Stat_AbiltyRatios[static_cast<int>(statType)]; }
};
