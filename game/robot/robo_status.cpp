/*
 * Turns a pilot, the equipped parts and the skills of a battle into the numbers the robot fights
 * with. Lower-case fields hold the base from pilot and parts, Op_ fields the sums of the part
 * options, and the ratios what skills add; SetUpAbiltyStat combines them into the capitalised stat
 * that is read elsewhere. Whoever changes an input must therefore derive its stat again, as the
 * setters here do. Current hit points stand apart: they are never derived, and Hit_AbiltySkills
 * must follow a change of them, since several bonuses grow with the missing share.
 */
#include "game/robot/robo_status.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/data/robo_static.h"

using Infos::ItemOptionKey;
using Infos::PartSetType;
using Infos::Pilot;
using Infos::RoboPart;
using Infos::RoboPartType;

namespace {

using Ability = Pilot::PilotAbilty;

// Where each part option adds up: the option's value, times scale, goes to the sum. 316 and 333 are
// accepted and change nothing; 325 to 329 do more than add (see SetUpPartOption).
struct OptionSum {
    ItemOptionKey key;
    // A pointer to the member lets one loop add to the right field and another loop clear them
    // all.
    float RoboStatus::*sum;
    float scale;
};
// ClearPartOptions walks this table too, so a sum missing here would keep its old value through a
// reset. The scale turns the stored whole number into the unit in use: 25 at 0.1 becomes a chance
// of 2.5, and 15 at 0.01 becomes the fraction 0.15.
constexpr OptionSum kOptionSums[] = {
    {ItemOptionKey::damage, &RoboStatus::Op_Atk, 1},
    {ItemOptionKey::fly_enemy_damage, &RoboStatus::Op_FlyAtk, 1},
    {ItemOptionKey::ground_enemy_damage, &RoboStatus::Op_GroundAtk, 1},
    {ItemOptionKey::range_damage, &RoboStatus::Op_RageAtk, 1},
    {ItemOptionKey::skill_after_damage, &RoboStatus::Op_ActiveSkillAfterAtk, 1},
    {ItemOptionKey::continuity_kill_attack, &RoboStatus::Op_ContinuitykillAtk, 1},
    {ItemOptionKey::attack_speed, &RoboStatus::Op_AtkSpd, 1},
    {ItemOptionKey::stage_start_attack_speed, &RoboStatus::Op_Stage_Start_AtkSpd, 1},
    {ItemOptionKey::continuity_kill_attack_speed, &RoboStatus::Op_ContinuitykillAtkSpd, 1},
    {ItemOptionKey::critical, &RoboStatus::Op_Critical, 1},
    {ItemOptionKey::enemy_low_hp_cirtical, &RoboStatus::Op_EnemyLowHPCritical, 1},
    {ItemOptionKey::battle_level_critial, &RoboStatus::Op_BattleLvCritical, 1},
    {ItemOptionKey::health, &RoboStatus::Op_Health, 1},
    {ItemOptionKey::healingheart, &RoboStatus::Op_HealingHeart, 1},
    {ItemOptionKey::kill_montser_recovery, &RoboStatus::Op_KillMonsterRecovery, 1},
    {ItemOptionKey::def_melee, &RoboStatus::Op_DefMelee, 1},
    {ItemOptionKey::def_ranged, &RoboStatus::Op_DefRanged, 1},
    {ItemOptionKey::move_speed, &RoboStatus::Op_MoveSpeed, 1},
    {ItemOptionKey::none_damage_move_speed, &RoboStatus::Op_NoneDmgMoveSpeed, 1},
    {ItemOptionKey::evasion, &RoboStatus::Op_Evasion, 1},
    {ItemOptionKey::boss_kill_evasion, &RoboStatus::Op_BossKillEvasion, 1},
    {ItemOptionKey::gain_steampack_attack_speed, &RoboStatus::Op_SteamPack_Atk_Spd, 1},
    {ItemOptionKey::gain_drain_health, &RoboStatus::Op_Drain_health, 1},
    {ItemOptionKey::gain_shield_attack, &RoboStatus::Op_Shield_attack, 1},
    {ItemOptionKey::gain_floorfree_attack, &RoboStatus::Op_Floorfree_attack, 1},
    {ItemOptionKey::gain_wallfree_def_ranged, &RoboStatus::Op_Wallfree_def_ranged, 1},
    {ItemOptionKey::gain_machinegun_def_melee, &RoboStatus::Op_Machinegun_def_melee, 1},
    {ItemOptionKey::gain_laser_def_ranged, &RoboStatus::Op_Laser_def_ranged, 1},
    {ItemOptionKey::gain_awake_attack, &RoboStatus::Op_Awake_attack, 1},
    {ItemOptionKey::gain_berserker_evasion, &RoboStatus::Op_Berserker_evasion, 1},
    {ItemOptionKey::gain_concentration_attack, &RoboStatus::Op_Concentration_attack, 1},
    {ItemOptionKey::gain_mindctrl_attack, &RoboStatus::Op_Mindctrl_attack, 1},
    {ItemOptionKey::gain_clone_health, &RoboStatus::Op_Clone_health, 1},
    {ItemOptionKey::battle_levelup_attack, &RoboStatus::Op_Levelup_attack, 1},
    {ItemOptionKey::battle_levelup_def_melee, &RoboStatus::Op_Levelup_def_melee, 1},
    {ItemOptionKey::battle_levelup_def_ranged, &RoboStatus::Op_Levelup_def_ranged, 1},
    {ItemOptionKey::fire_damage, &RoboStatus::Op_Fire_damage, 1},
    {ItemOptionKey::toxic_damage, &RoboStatus::Op_Toxic_damage, 1},
    {ItemOptionKey::thunder_damage, &RoboStatus::Op_Thunder_damage, 1},
    {ItemOptionKey::ice_damage, &RoboStatus::Op_Ice_damage, 1},
    {ItemOptionKey::death_less_hp_low, &RoboStatus::Op_Death_less_hp_low, 1},
    {ItemOptionKey::death_less_hp_high, &RoboStatus::Op_Death_less_hp_high, 1},
    {ItemOptionKey::death_percent_mon, &RoboStatus::Op_Death_percent_mon, 0.1f},
    {ItemOptionKey::death_percent_boss, &RoboStatus::Op_Death_percent_boss, 0.1f},
    {ItemOptionKey::barrier_none_hit, &RoboStatus::Op_Barrier_none_hit, 1},
    {ItemOptionKey::clear_more_coin, &RoboStatus::Op_Clear_more_coin, 0.01f},
    {ItemOptionKey::start_powerover_second, &RoboStatus::Op_Start_powerover_second, 1},
    {ItemOptionKey::revival_chance, &RoboStatus::Op_Revival_chance, 1},
    {ItemOptionKey::skiil_more_exp, &RoboStatus::Op_Skiil_more_exp, 0.01f},
    {ItemOptionKey::start_cwal, &RoboStatus::Op_Start_cwal, 1},
};

int PercentRoll() {
    return engine::Random::Game().Range(0, 100);
}

bool OptionRoll(float chance) {
    // The chance must be above a whole-number roll, so a chance of 2.5 wins on 0, 1 and 2. A
    // chance of zero or less loses without drawing a number.
    return chance > 0 && chance > static_cast<float>(PercentRoll());
}

// Null means either that the part tables are not there or that they have no row for this type;
// callers treat both as no set.
const Infos::PartSetInfo* FindSetRow(PartSetType type) {
    const auto& tables = Infos::PlayerInfo::Get().RoboPartInfos;
    if (!tables) return nullptr;
    for (const Infos::PartSetInfo& row : tables->datas.Entities_PartSetInfos)
        if (row.partsetType == type) return &row;
    return nullptr;
}

PartSetType SetTypeOf(const RoboPart& part) {
    const Infos::RoboPartInfo* info = part.info();
    // A part without a definition counts as End, so callers need no null test of their own.
    return info ? info->partsetType : PartSetType::End;
}

}  // namespace

// The order matters: the bases must be complete before DeriveAll reads them, and Full_hp must
// exist before Hp is filled from it.
std::unique_ptr<RoboStatus> RoboStatus::Create(std::shared_ptr<Pilot> pilot, const RoboParts* roboParts,
                                               RoboPlayer* player) {
    auto status = std::make_unique<RoboStatus>();
    // The player is set before the parts are read, because some part options start routines on it.
    // A status without a player still gets all its numbers.
    status->player = player;
    status->currentPilot = std::move(pilot);
    status->SetUpPilot(status->currentPilot.get());
    status->SetUpRoboParts(roboParts, status->currentPilot.get());
    status->DeriveAll();
    status->Hp = status->Full_hp;
    return status;
}

// The setup methods add to what is there, so both clears must come first or the old pilot and
// parts would count twice. The skill ratios are not cleared and go into the new values.
void RoboStatus::ResetStatus(std::shared_ptr<Pilot> pilot, const RoboParts* roboParts) {
    ClearBaseValues();
    ClearPartOptions();
    currentPilot = std::move(pilot);
    SetUpPilot(currentPilot.get());
    SetUpRoboParts(roboParts, currentPilot.get());
    DeriveAll();
    Hp = Full_hp;
}

void RoboStatus::ClearBaseValues() {
    critical = def_ranged = evasion = move_spd = full_hp = hp = atk = atk_spd = 0;
    recovery = def_melee = recovery_and_lv_up = buff_parts = 0;
    // Neither the pilot nor the single parts add to the critical damage, so it starts from its
    // basic factor and not from zero.
    criticalDamage = 2;
}

void RoboStatus::ClearPartOptions() {
    for (const OptionSum& option : kOptionSums) this->*option.sum = 0;
    Is_Op_Trap_free = false;
    // Options do more than add up: their routines and the walk through walls live on the player
    // and have to be taken back there.
    if (player) {
        player->StopOptionRoutines();
        player->SetWallWalker(RoboPlayer::WallWalkerReason::Option, false);
    }
}

// Without a pilot the bases stay as they are, zero after a clear, and the parts are still counted
// afterwards.
void RoboStatus::SetUpPilot(const Pilot* pilot) {
    if (!pilot) {
        engine::Debug::LogError("파일럿 없음!");
        return;
    }
    critical += pilot->Critical();
    evasion += pilot->Evasion();
    move_spd += pilot->Move_spd();
    // From here on the pilot's own value and his trained ability go in together; critical, evasion
    // and move speed have no ability part.
    full_hp += pilot->Health() + pilot->GetAbiltyData(Ability::Health);
    atk += pilot->Atk() + pilot->GetAbiltyData(Ability::Atk);
    atk_spd += pilot->Atk_spd() + pilot->GetAbiltyData(Ability::Atk_spd);
    def_melee += pilot->Def_melee() + pilot->GetAbiltyData(Ability::Def_melee);
    recovery_and_lv_up += pilot->Recovery_and_lv_up() + pilot->GetAbiltyData(Ability::Recovery_lv);
    recovery += pilot->Recovery() + pilot->GetAbiltyData(Ability::Recovery);
    buff_parts += pilot->Buff_parts() + pilot->GetAbiltyData(Ability::Buff_parts);
    def_ranged += pilot->Def_ranged() + pilot->GetAbiltyData(Ability::Def_Ranged);
}

void RoboStatus::SetUpRoboParts(const RoboParts* parts, const Pilot* pilot) {
    if (!parts) return;
    struct Effect {
        StatType type;
        float value;
    };
    // Set effects are collected now but applied after the loop, because they are percentages of
    // the base with all parts in it.
    std::vector<Effect> effects;
    PartSetType setType = PartSetType::End;
    if (IsSet(*parts, setType)) {
        if (const Infos::PartSetInfo* row = FindSetRow(setType)) {
            // The set's common bonus has to be in buff_parts before the loop, since every part's
            // values are scaled with it.
            buff_parts += row->commonStatUp;
            // The first effect belongs to one named pilot; the second, below, works for any pilot.
            if (row->effect1_Value > 0 && pilot && pilot->PilotName() == row->effect1_PilotName)
                effects.push_back({row->effect1_Type, row->effect1_Value});
            if (row->effect2_Value > 0) effects.push_back({row->effect2_Type, row->effect2_Value});
        }
    }
    for (const std::shared_ptr<RoboPart>& part : *parts) {
        if (!part) continue;
        const Infos::RoboPartInfo* info = part->info();
        if (!info) {
            engine::Debug::LogError("RoboStatus: part " + part->itemName +
                                    " has no part definition; skipped");
            continue;
        }
        // Pets give the robot neither options nor stats, even though they are in the same list.
        if (info->partType == RoboPartType::Pet1 || info->partType == RoboPartType::Pet2) continue;
        for (const Infos::ItemOption& option : part->GetPartOption_List())
            SetUpPartOption(option.Key, option.Value);
        // buff_parts is a percentage on the values of parts only: with 20, a part's 50 adds 60,
        // while the pilot's share stays as it was. At zero or below the sum goes in unchanged.
        auto add = [this](float& base, float sum) {
            base += buff_parts > 0 ? sum + sum * (buff_parts * 0.01f) : sum;
        };
        add(full_hp, info->hp + part->Rarity_Health);
        add(atk, info->atk + part->Rarity_Atk);
        add(atk_spd, info->atk_spd + part->Rarity_Atk_spd);
        add(critical, info->critical + part->Rarity_Critical);
        add(recovery, info->recovery + part->Rarity_Recovery);
        add(def_melee, info->def_melee + part->Rarity_Def_melee);
        add(def_ranged, info->def_ranged + part->Rarity_Def_ranged);
        add(evasion, info->evasion + part->Rarity_Evasion);
        add(move_spd, info->move_spd + part->Rarity_Move_spd);
    }
    // Each effect multiplies what it finds, so two effects on the same stat compound: 10 and 10
    // percent on 100 give 121.
    for (const Effect& effect : effects) PartSet_StatUp(effect.type, effect.value);
}

void RoboStatus::DeriveAll() {
    // Each formula reads bases, sums and ratios, never another derived stat, so the order of the
    // types does not matter.
    for (int i = 0; i < kStatCount; ++i) SetUpAbiltyStat(static_cast<StatType>(i));
}

void RoboStatus::SetUpPartOption(ItemOptionKey key, int64_t value) {
    const float v = static_cast<float>(value);
    // The sum is updated before the switch, because the barrier option below reads its sum there.
    for (const OptionSum& option : kOptionSums) {
        if (option.key != key) continue;
        this->*option.sum += v * option.scale;
        break;
    }
    switch (key) {
        case ItemOptionKey::barrier_none_hit:
            if (player) player->Option_Barrier_None_Hit(Op_Barrier_none_hit);
            break;
        case ItemOptionKey::collider_free:
            // Only a robot walks through walls; a display model leaves the collisions alone.
            if (player) player->SetWallWalker(RoboPlayer::WallWalkerReason::Option, true);
            break;
        case ItemOptionKey::trap_free:
            // This option is a plain flag outside the table, which is why ClearPartOptions resets
            // it by name.
            Is_Op_Trap_free = true;
            break;
        case ItemOptionKey::start_powerover_second:
            if (player) player->Option_Start_powerover_second(v);
            break;
        default:
            break;
    }
}

bool RoboStatus::IsSet(const RoboParts& parts) {
    PartSetType ignored = PartSetType::End;
    return IsSet(parts, ignored);
}

// A set needs the right arm, the body and the leg, all of one type; other slots play no part. The
// out value is written before the last checks, so it means something only when the result is true.
bool RoboStatus::IsSet(const RoboParts& parts, PartSetType& partSetType) {
    const auto& arm = parts[static_cast<int>(RoboPartType::Arm_Right)];
    const auto& body = parts[static_cast<int>(RoboPartType::Body)];
    const auto& leg = parts[static_cast<int>(RoboPartType::Leg)];
    if (!arm || !body || !leg) return false;
    partSetType = SetTypeOf(*arm);
    const PartSetType bodyType = SetTypeOf(*body);
    // Three parts without a definition would all read End and match each other; asking for a table
    // row keeps them from passing as a set by that alone.
    if (!FindSetRow(bodyType)) return false;
    return SetTypeOf(*arm) == bodyType && bodyType == SetTypeOf(*leg);
}

// It returns the address so that PartSet_StatUp can write and GetBasicStat can read through one
// mapping. Types without a base give null.
float* RoboStatus::BaseValue(StatType statType) {
    switch (statType) {
        case StatType::Critical:
            return &critical;
        case StatType::CriticalDamage:
            return &criticalDamage;
        case StatType::Def_ranged:
            return &def_ranged;
        case StatType::Evasion:
            return &evasion;
        case StatType::Move_spd:
            return &move_spd;
        case StatType::Full_hp:
            return &full_hp;
        case StatType::Hp:
            return &hp;
        case StatType::Atk:
            return &atk;
        case StatType::Atk_spd:
            return &atk_spd;
        case StatType::Recovery:
            return &recovery;
        case StatType::Def_melee:
            return &def_melee;
        case StatType::Recovery_and_lv_up:
            return &recovery_and_lv_up;
        case StatType::Buff_parts:
            return &buff_parts;
        default:
            return nullptr;
    }
}

void RoboStatus::PartSet_StatUp(StatType statType, float percent) {
    // An effect on Hp lands on hp, which no derivation reads.
    if (float* base = BaseValue(statType)) *base = *base + (percent * 0.01f) * *base;
}

// Recomputes one stat from all its inputs instead of adjusting the old result, so it can be called
// any number of times without a bonus piling up.
void RoboStatus::SetUpAbiltyStat(StatType statType) {
    switch (statType) {
        case StatType::Critical:
            // The skill's share is in points here, not a factor: base 10, option 5 and skill 20
            // give 35.
            Critical = critical + Op_Critical + After_Option_Critical + R(StatType::Critical);
            break;
        case StatType::CriticalDamage:
            CriticalDamage = criticalDamage + R(StatType::CriticalDamage);
            break;
        case StatType::Def_ranged:
            // Here the skill's share is a factor over base and option together: (10 + 5) * (0.2 +
            // 1) = 18.
            Def_ranged = (def_ranged + Op_DefRanged) * (R(StatType::Def_ranged) + 1);
            break;
        case StatType::Evasion: {
            const float v = evasion + Op_Evasion + After_Option_Evasion + R(StatType::Evasion);
            // The cap applies to the result only. The inputs keep their full amount, so losing one
            // bonus may leave the stat at the cap.
            Evasion = v > RoboStatic::MaxEvasion ? RoboStatic::MaxEvasion : v;
            break;
        }
        case StatType::Move_spd: {
            const float v = move_spd + Op_MoveSpeed + After_Option_MoveSpd + R(StatType::Move_spd);
            // The debuff is a fraction taken off the finished sum: 0.3 turns 100 into 70.
            Move_spd = v - v * debuff_MoveSpeed;
            if (player) {
                // Move_spd acts as a percentage of the player's own moveSpeed: 70 with a moveSpeed
                // of 5 gives 3.5. applyMoveSpeed is renewed right after, as it is built on this
                // value.
                player->playerMoveSpeed = Move_spd * player->moveSpeed * 0.01f;
                player->applyMoveSpeed = player->playerMoveSpeed * player->applyMoveRatio;
            }
            break;
        }
        case StatType::Full_hp: {
            const float v = full_hp + Op_Health;
            // The ratio covers the option's hit points as well: (1000 + 200) with 0.5 gives 1800.
            // Hp is left alone, so callers that want it to follow must change it themselves.
            Full_hp = v + v * R(StatType::Full_hp);
            break;
        }
        // Current hit points are a running value, changed by heals and hits; deriving them would
        // undo the damage taken.
        case StatType::Hp:
            break;
        case StatType::Atk:
            // Unlike the hit points, only the base is scaled: atk 100, option 20 and ratio 0.5
            // give 100 + 20 + 50 = 170.
            Atk = atk + Op_Atk + After_Option_Atk + atk * R(StatType::Atk);
            break;
        case StatType::Atk_spd: {
            float v = atk_spd + Op_AtkSpd + After_Option_AtkSpd + R(StatType::Atk_spd);
            // The two percentages apply one after the other: a sum of 2 with 50 percent becomes 3,
            // and 20 from berserker then makes it 3.6.
            v = v + v * (atk_spd_Precent * 0.01f);
            if (isBerserker) v = v + v * (berserkerCycle * 0.01f);
            Atk_spd = v;
            // The weapon's animation has to keep pace with the shots, so it learns each new speed
            // here.
            if (player && player->weapon) player->weapon->SetUpAttackSpeedAnimator(Atk_spd);
            break;
        }
        case StatType::Recovery:
            Recovery = recovery + R(StatType::Recovery);
            break;
        case StatType::Def_melee:
            Def_melee = (def_melee + Op_DefMelee) * (R(StatType::Def_melee) + 1);
            break;
        case StatType::Recovery_and_lv_up:
            Recovery_and_lv_up = recovery_and_lv_up + R(StatType::Recovery_and_lv_up);
            break;
        case StatType::Buff_parts:
            Buff_parts = buff_parts + R(StatType::Buff_parts);
            break;
        default:
            break;
    }
}

float RoboStatus::GetBasicStat(StatType statType) const {
    // Critical damage and current hit points have base fields, but they are answered with -1 like
    // a type that has none.
    if (statType == StatType::CriticalDamage || statType == StatType::Hp) return -1;
    // The const is cast away only to share BaseValue; nothing is written through the pointer here.
    const float* base = const_cast<RoboStatus*>(this)->BaseValue(statType);
    return base ? *base : -1;
}

// Every call makes a new record from the current stats, so what happens to one shot's record does
// not reach the next.
Infos::DamageInfoPtr RoboStatus::GetTotalDamage(float ratio) const {
    (void)ratio;
    const Managers::PlayManager* driver = Managers::PlayManager::FindExisting();
    // The element and its bonus count only in a global battle; in other modes shots go out without
    // an element.
    const bool ranked = driver && driver->CurrentPlayType == Managers::PlayType::GlobalBattle;
    const Infos::ElementType element = currentPilot ? currentPilot->ElementType() : Infos::ElementType::None;

    auto shot = Infos::DamageInfo::Create();
    shot->Atker = Infos::ObjectType::Player;
    shot->DmgType = Infos::DamageType::Basic;
    shot->DmgElementType = ranked ? element : Infos::ElementType::None;
    shot->BasicAtk = Atk;
    shot->Damage = Atk;
    // The steam pack grows with the missing hit points; without full hit points nothing is missing.
    if (IsSteamPack && Full_hp > 0) shot->Damage = Atk + Atk * (SteamPackRatio * (1 - Hp / Full_hp));
    if (IsHeadShot) {
        shot->HeadShot = true;
        shot->HeadShotRatio = HeadShotRatio;
    }
    shot->AddRangeAtk = Op_RageAtk;
    shot->FlyAtk = Op_FlyAtk;
    shot->GroundAtk = Op_GroundAtk;
    shot->Critical = Critical;
    shot->CriticalDamageRatio = CriticalDamage;
    if (ranked && player) shot->SetIncreaseDamage(player->AddElementRatio(element));
    return shot;
}

float RoboStatus::HpFraction() const {
    return Full_hp > 0 ? Hp / Full_hp : 0;
}

// Brings everything that depends on missing hit points up to date. It changes no hit points
// itself, so it can be called after a hit, a heal or a change of skill.
void RoboStatus::Hit_AbiltySkills() {
    // Without full hit points nothing is missing: no bonus, and no clone.
    const bool hasHp = Full_hp > 0;
    // The missing share is cut to whole percent: 335 of 1000 left is 66.5 missing and counts as
    // 66, so bonuses move in steps.
    const float missing = hasHp ? std::trunc((1 - Hp / Full_hp) * 100) : 0;
    // A share that is not a finite number counts as nothing missing, so that it cannot spread into
    // the stats.
    const float m = std::isfinite(missing) ? missing : 0;
    if (isBerserker) {
        // The ratio is the gain per missing percent: 0.5 with 66 missing makes 33 percent more
        // attack speed, which the derivation then applies.
        berserkerCycle = berserkerRatio * m;
        SetUpAbiltyStat(StatType::Atk_spd);
    } else {
        berserkerCycle = 0;
    }
    // This one needs no derivation: IsHitEvasion adds it at the moment of the hit.
    concentrationEvasion = isConcentration ? concentrationRatio * m : 0;
    HealingFever = isHealingFever ? healingFeverRatio * m : 0;
    // Exactly at the threshold counts as low enough. StartShadowClone decides whether a clone may
    // come now, so asking repeatedly is fine.
    if (hasHp && isShadowClone && HpFraction() <= shadowCloneRatio && player)
        player->StartShadowClone(shadowCloneDeayTime);
}

bool RoboStatus::IsOption_Death_less_hp_low() const {
    return OptionRoll(Op_Death_less_hp_low);
}
bool RoboStatus::IsOption_Death_less_hp_high() const {
    return OptionRoll(Op_Death_less_hp_high);
}
bool RoboStatus::IsOption_Death_mon() const {
    return OptionRoll(Op_Death_percent_mon);
}
bool RoboStatus::IsOption_Death_boss() const {
    return OptionRoll(Op_Death_percent_boss);
}

bool RoboStatus::IsRevivechance() {
    // Once a revival has been granted, no later call grants another.
    if (!(Op_Revival_chance > 0) || is_Op_Revival_chance) return false;
    if (Op_Revival_chance > static_cast<float>(PercentRoll())) {
        // Only a won roll is remembered; after a lost one, the next call rolls again with the same
        // chance.
        is_Op_Revival_chance = true;
        return true;
    }
    return false;
}

bool RoboStatus::IsHitEvasion() const {
    // The concentration bonus joins after the derivation, so it comes on top of the capped
    // Evasion: 10 more on a capped 40 would be a chance of 50.
    const float chance = Evasion + (isConcentration ? concentrationEvasion : 0);
    return chance > static_cast<float>(PercentRoll());
}

// Both the current and the base hit points grow by addHp. A skill ratio scales only the maximum:
// 100 more with a ratio of 0.2 adds 100 to Hp and 120 to Full_hp.
void RoboStatus::SetUpHp_Add(float addHp) {
    Hp += addHp;
    full_hp += addHp;
    SetUpAbiltyStat(StatType::Full_hp);
    if (player) player->ResetHpBar();
}

// A flat gain goes into the base, so a later or earlier damage ratio scales it too: 20 more with a
// ratio of 0.5 raises Atk by 30.
void RoboStatus::SetUpDamage_Add(float add) {
    atk += add;
    SetUpAbiltyStat(StatType::Atk);
}

void RoboStatus::SetUpDefRanged_Add(float add) {
    def_ranged += add;
    SetUpAbiltyStat(StatType::Def_ranged);
}

void RoboStatus::SetUpDefMelee_Add(float add) {
    def_melee += add;
    SetUpAbiltyStat(StatType::Def_melee);
}

void RoboStatus::SetUpEvasion_Add(float add) {
    evasion += add;
    SetUpAbiltyStat(StatType::Evasion);
}

// The ratio is a fraction of the base attack and adds to earlier ones: 0.2 and 0.3 make 0.5. A
// negative ratio takes a bonus back.
void RoboStatus::SetUpDamage(float ratio) {
    R(StatType::Atk) += ratio;
    SetUpAbiltyStat(StatType::Atk);
}

// Chance and damage factor are separate stats, so each needs its own derivation.
void RoboStatus::SetUpCritical(float criticalPercent, float criticalDamageRatio) {
    R(StatType::Critical) += criticalPercent;
    SetUpAbiltyStat(StatType::Critical);
    R(StatType::CriticalDamage) += criticalDamageRatio;
    SetUpAbiltyStat(StatType::CriticalDamage);
}

void RoboStatus::SetUpEvasion(float ratio) {
    R(StatType::Evasion) += ratio;
    SetUpAbiltyStat(StatType::Evasion);
}

void RoboStatus::SetUpHealingHeart(float healRatio, float dropRatio) {
    R(StatType::Recovery) += healRatio;
    // A drop ratio of zero or less is ignored, while healRatio is added with either sign.
    if (dropRatio > 0) HealingHeartDropRatio += dropRatio;
    SetUpAbiltyStat(StatType::Recovery);
}

void RoboStatus::SetUpDefMeleeRatio(float ratio) {
    R(StatType::Def_melee) += ratio;
    SetUpAbiltyStat(StatType::Def_melee);
}

void RoboStatus::SetUpDefRagedRatio(float ratio) {
    R(StatType::Def_ranged) += ratio;
    SetUpAbiltyStat(StatType::Def_ranged);
}

void RoboStatus::SetUpRecovery(float ratio) {
    // This scales the bonus already collected from skills, not the base: a bonus of 10 with ratio
    // 0.5 becomes 15, and a bonus of zero stays zero.
    R(StatType::Recovery) = R(StatType::Recovery) + R(StatType::Recovery) * ratio;
    SetUpAbiltyStat(StatType::Recovery);
}

void RoboStatus::SetUpCycle(float ratio) {
    // In spite of the parameter's name this is in percent: 25 makes the attack speed sum a quarter
    // higher.
    atk_spd_Precent += ratio;
    SetUpAbiltyStat(StatType::Atk_spd);
}

void RoboStatus::Debuff_MoveSpeed(float ratio) {
    // The new debuff replaces the old one instead of adding to it, so passing 0 restores the full
    // speed.
    debuff_MoveSpeed = ratio;
    SetUpAbiltyStat(StatType::Move_spd);
}

void RoboStatus::SetUpBerserker(float ratio) {
    isBerserker = true;
    berserkerRatio = ratio;
    // The robot may already be hurt when the skill arrives, so the bonus is worked out now and not
    // only at the next hit.
    Hit_AbiltySkills();
}

void RoboStatus::ReleaseBerserker() {
    isBerserker = false;
    berserkerRatio = 0;
    Hit_AbiltySkills();
}

// A new ratio replaces the former one, so a higher skill level passes its whole value and not the
// difference.
void RoboStatus::SetUpConcentraction(float ratio) {
    isConcentration = true;
    concentrationRatio = ratio;
    Hit_AbiltySkills();
}

void RoboStatus::ReleaseConcentraction() {
    isConcentration = false;
    concentrationRatio = 0;
    Hit_AbiltySkills();
}

void RoboStatus::SetUpHealingFever(float ratio) {
    isHealingFever = true;
    healingFeverRatio = ratio;
    Hit_AbiltySkills();
}

// With the flag off, the update sets HealingFever to zero, and the heals fall back to their plain
// amount.
void RoboStatus::ReleaseHealingFever() {
    isHealingFever = false;
    healingFeverRatio = 0;
    Hit_AbiltySkills();
}

void RoboStatus::SetShadowClone(bool flag, float hpRatio, float delayTime) {
    isShadowClone = flag;
    shadowCloneRatio = hpRatio;
    shadowCloneDeayTime = delayTime;
    // The permission is set before the update below, because that call can already bring the first
    // clone when the hit points are low.
    if (player) player->IsCanClone = flag;
    Hit_AbiltySkills();
}

void RoboStatus::Refresh_Status() {
    Hp = Full_hp;
    // With nothing missing, the bonuses for lost hit points drop to zero in this call.
    Hit_AbiltySkills();
}

bool RoboStatus::IsCheckingShadowClone() const {
    // The same threshold test as in Hit_AbiltySkills, but it only answers and starts nothing.
    // Full_hp is tested first to keep the division from running on zero.
    return isShadowClone && Full_hp > 0 && shadowCloneRatio >= Hp / Full_hp;
}
