/*
 * Applies the stat and healing spells to the robot and takes their effects back on release.
 * SetUpData turns table values into the units the stats take, and ApplySkill first remembers the
 * robot, which the later steps rely on. Stacked stats add the same amount for each stack and
 * subtract it for each release, while switches undo their effect only with the last stack.
 * Multishot instead hands the weapon totals worked out from SkillCount.
 */
#include "game/skills/stat_spells.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_factory.h"

namespace {

// The robot's stat model; a spell applied without one logs and does nothing.
RoboStatus* StatusOf(const Skill_Spell& spell) {
    // Null both before a robot is remembered and when the robot has no stat model.
    RoboStatus* status = SpellStatus(spell);
    if (!status) engine::Debug::LogError(spell.SkillName + " has no robot stats to act on");
    return status;
}

}  // namespace

// The base call must come first, because StatusOf reads the robot it stores.
void Skill_StackedStat::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (RoboStatus* status = StatusOf(*this)) ChangeStats(*status, 1);
}
void Skill_StackedStat::CallCountingType() {
    Skill_Spell::CallCountingType();
    if (RoboStatus* status = StatusOf(*this)) ChangeStats(*status, 1);
}
// Sends the same amounts with the opposite sign, so the values read by SetUpData must not change
// between taking and releasing a stack.
bool Skill_StackedStat::IsReleaseSkill() {
    if (RoboStatus* status = StatusOf(*this)) ChangeStats(*status, -1);
    return Skill_Spell::IsReleaseSkill();
}

// Each kName is the class name spelled out as text, so a table row finds its class only if its
// skillName matches exactly.
void RegisterStatSpells(SkillFactory& factory) {
    factory.Register<Skill_AttackBooster>(Skill_AttackBooster::kName);
    factory.Register<Skill_AttackBooster_S>(Skill_AttackBooster_S::kName);
    factory.Register<Skill_AttackCycleUp>(Skill_AttackCycleUp::kName);
    factory.Register<Skill_AttackCycleUp_S>(Skill_AttackCycleUp_S::kName);
    factory.Register<Skill_CriticalMaster>(Skill_CriticalMaster::kName);
    factory.Register<Skill_CriticalMaster_S>(Skill_CriticalMaster_S::kName);
    factory.Register<Skill_EvasionMaster>(Skill_EvasionMaster::kName);
    factory.Register<Skill_HeadShot>(Skill_HeadShot::kName);
    factory.Register<Skill_HpBooster>(Skill_HpBooster::kName);
    factory.Register<Skill_MultiShot>(Skill_MultiShot::kName);
    factory.Register<Skill_HealingBooster>(Skill_HealingBooster::kName);
    factory.Register<Skill_HealingFever>(Skill_HealingFever::kName);
    factory.Register<Skill_HealingPack>(Skill_HealingPack::kName);
    factory.Register<Skill_Concentration>(Skill_Concentration::kName);
    factory.Register<Skill_Berserker>(Skill_Berserker::kName);
    factory.Register<Skill_SteamPack>(Skill_SteamPack::kName);
}

// ---- attack ----

void Skill_AttackBooster::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
void Skill_AttackBooster::ChangeStats(RoboStatus& status, float sign) {
    status.SetUpDamage(sign * ratio);
}

// ---- attack speed ----

void Skill_AttackCycleUp::SetUpData(const std::vector<Infos::SkillData>& datas) {
    // The row holds a fraction and the stat takes a percent: 0.15 becomes 15. The present value
    // goes in divided by 100, so as a fallback it comes out unchanged.
    ratio = Data(datas, 0, ratio / 100) * 100;
}
void Skill_AttackCycleUp::ChangeStats(RoboStatus& status, float sign) {
    status.SetUpCycle(sign * ratio);
}

// ---- critical ----

void Skill_CriticalMaster::ReadData(const std::vector<Infos::SkillData>& datas, float percentScale) {
    // The scale lets both sizes share this code: 0.1 with scale 100 and 10 with scale 1 both give
    // 10 percent.
    percent = Data(datas, 0, percent / percentScale) * percentScale;
    // Used as stored, whatever the scale.
    damagePercent = Data(datas, 1, damagePercent);
}
void Skill_CriticalMaster::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ReadData(datas, 100);
}
void Skill_CriticalMaster_S::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ReadData(datas, 1);  // the small row stores the percent itself
}
void Skill_CriticalMaster::ChangeStats(RoboStatus& status, float sign) {
    status.SetUpCritical(sign * percent, sign * damagePercent);
}

// ---- evasion ----

void Skill_EvasionMaster::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio / 100) * 100;
}
void Skill_EvasionMaster::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (RoboStatus* status = StatusOf(*this)) status->SetUpEvasion(ratio);
}
bool Skill_EvasionMaster::IsReleaseSkill() {
    // With SkillCount 2 a release leaves the evasion alone; with 1 it passes the negated ratio
    // before the base releases the stack.
    return ReleaseSwitch([this] {
        if (RoboStatus* status = StatusOf(*this)) status->SetUpEvasion(-ratio);
    });
}

// ---- head shot ----

void Skill_HeadShot::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio / 100) * 100;
}
void Skill_HeadShot::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    // The flag tells applying from releasing; the ratio keeps its sign in both calls.
    if (roboPlayer) roboPlayer->SetUpHeadShot(ratio, true);
}
bool Skill_HeadShot::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (roboPlayer) roboPlayer->SetUpHeadShot(ratio, false);
    });
}

// ---- hit points ----

void Skill_HpBooster::SetUpData(const std::vector<Infos::SkillData>& datas) {
    percent = Data(datas, 0, percent);
}
void Skill_HpBooster::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (roboPlayer) roboPlayer->SetUpHpBooster(percent);
}
void Skill_HpBooster::CallCountingType() {
    // Applies the same percent again to the remembered robot. The amount does not depend on
    // SkillCount, so it can be sent before the base call.
    ApplySkill(roboPlayer);
    Skill_Spell::CallCountingType();
}
bool Skill_HpBooster::IsReleaseSkill() {
    if (roboPlayer) roboPlayer->SetUpHpBooster(-percent);
    return Skill_Spell::IsReleaseSkill();
}

// ---- multishot ----

void Skill_MultiShot::SetUpData(const std::vector<Infos::SkillData>& datas) {
    multishotDmgRatio = Data(datas, 0, multishotDmgRatio);
    // The row holds a positive fraction and the field a negative percent: 0.15 becomes -15.
    // Dividing the present value by -100 keeps the fallback in the row's form.
    multishotSpdRatio = Data(datas, 1, multishotSpdRatio / -100) * -100;
}
void Skill_MultiShot::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    Weapon* weapon = roboPlayer ? roboPlayer->weapon.get() : nullptr;
    if (!weapon) {
        engine::Debug::LogError(SkillName + " has no weapon to act on");
        return;
    }
    // These are totals for all stacks, not one stack's share. With a damage ratio of 0.25 and a
    // speed ratio of -15, three stacks send 0.25 and -45. Five stacks would make the damage factor
    // -0.25, so it is held at 0.
    const float n = static_cast<float>(SkillCount);
    weapon->SetUpMultiShot(std::max(0.0f, 1 - multishotDmgRatio * n), multishotSpdRatio * n);
}
void Skill_MultiShot::CallCountingType() {
    // The base call goes first because ApplySkill scales by SkillCount.
    Skill_Spell::CallCountingType();
    ApplySkill(roboPlayer);
}
bool Skill_MultiShot::IsReleaseSkill() {
    if (Weapon* weapon = roboPlayer ? roboPlayer->weapon.get() : nullptr) {
        // Counts the stacks that remain, so it must be read before the base release. Going from
        // three to two with the same ratios sends 0.5 and -30; releasing the last sends a damage
        // factor of 1 and no speed change.
        const float a = static_cast<float>(SkillCount - 1);
        weapon->ReleaseMultiShot(std::max(0.0f, 1 - multishotDmgRatio * a), multishotSpdRatio * a);
    }
    return Skill_Spell::IsReleaseSkill();
}

// ---- healing ----

void Skill_HealingBooster::SetUpData(const std::vector<Infos::SkillData>& datas) {
    HealingHeart = Data(datas, 0, HealingHeart / 100) * 100;
    HealingHeart_DropRatio = Data(datas, 1, HealingHeart_DropRatio / 100) * 100;
}
void Skill_HealingBooster::ChangeStats(RoboStatus& status, float sign) {
    // Only the direction of sign matters here; the amounts are always one stack's.
    if (sign > 0) {
        status.SetUpHealingHeart(HealingHeart, HealingHeart_DropRatio);
        return;
    }
    // SetUpHealingHeart only ever raises the drop ratio, so one stack's share is taken back here.
    status.SetUpHealingHeart(-HealingHeart, 0);
    status.HealingHeartDropRatio -= HealingHeart_DropRatio;
}

void Skill_HealingFever::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
void Skill_HealingFever::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (RoboStatus* status = StatusOf(*this)) status->SetUpHealingFever(ratio);
}
bool Skill_HealingFever::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        // The release takes no ratio, so nothing has to be negated as it is for evasion.
        if (RoboStatus* status = StatusOf(*this)) status->ReleaseHealingFever();
    });
}

void Skill_HealingPack::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
void Skill_HealingPack::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    // Goes through the robot, not its stat model, and does nothing without a robot.
    if (roboPlayer) roboPlayer->SetUpHealRatio(ratio, false);
}

// ---- switches with a part option ----

void Skill_Concentration::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
void Skill_Concentration::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    RoboStatus* status = StatusOf(*this);
    if (!status) return;
    status->SetUpConcentraction(ratio);
    // The option is zeroed once added. With 10 stored, the first call passes 10 and a repeated
    // ApplySkill passes nothing unless the option was filled again.
    TransferOption(status->Op_Concentration_attack, [status](float v) { status->SetUpDamage_Add(v); });
}
bool Skill_Concentration::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (RoboStatus* status = StatusOf(*this)) status->ReleaseConcentraction();
    });
}

void Skill_Berserker::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
void Skill_Berserker::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    RoboStatus* status = StatusOf(*this);
    if (!status) return;
    status->SetUpBerserker(ratio);
    // The part option is added through its own evasion call, separate from the berserker ratio,
    // and is likewise spent on first use.
    TransferOption(status->Op_Berserker_evasion, [status](float v) { status->SetUpEvasion_Add(v); });
}
bool Skill_Berserker::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (RoboStatus* status = StatusOf(*this)) status->ReleaseBerserker();
    });
}

void Skill_SteamPack::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
void Skill_SteamPack::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    RoboStatus* status = StatusOf(*this);
    if (!status) return;
    // Flag and ratio are set outright, so applying again overwrites them and does not add up.
    status->IsSteamPack = true;
    status->SteamPackRatio = ratio;
    // The option feeds the same attack speed call as the attack cycle spells, with its value
    // passed unscaled.
    TransferOption(status->Op_SteamPack_Atk_Spd, [status](float v) { status->SetUpCycle(v); });
}
bool Skill_SteamPack::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        // Only the flag is cleared; SteamPackRatio keeps its last value until the next ApplySkill
        // writes it.
        if (RoboStatus* status = StatusOf(*this)) status->IsSteamPack = false;
    });
}
