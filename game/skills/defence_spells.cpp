#include "game/skills/defence_spells.h"

#include <algorithm>

#include "engine/assets/asset.h"
#include "engine/core/log.h"
#include "game/battle/play_manager.h"
#include "game/combat/projectile.h"
#include "game/framework/robo_resources.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_factory.h"
#include "game/skills/skill_shield.h"

void RegisterDefenceSpells(SkillFactory& factory) {
    factory.Register<Skill_Alchemist>(Skill_Alchemist::kName);
    factory.Register<Skill_Awakening>(Skill_Awakening::kName);
    factory.Register<Skill_Barrier>(Skill_Barrier::kName);
    factory.Register<Skill_ExtraLife>(Skill_ExtraLife::kName);
    factory.Register<Skill_FrontGrenade>(Skill_FrontGrenade::kName);
    factory.Register<Skill_MindCtrl>(Skill_MindCtrl::kName);
    factory.Register<Skill_ShadowClone>(Skill_ShadowClone::kName);
    factory.Register<Skill_Shield>(Skill_Shield::kName);
    factory.Register<Skill_WallWalker>(Skill_WallWalker::kName);
    factory.Register<Skill_WaterWalker>(Skill_WaterWalker::kName);
}

// ---- alchemist ----

void Skill_Alchemist::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
void Skill_Alchemist::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (roboPlayer) roboPlayer->SetAlchemistRatio(ratio);  // set, not added
}
bool Skill_Alchemist::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (roboPlayer) roboPlayer->SetAlchemistRatio(0);
    });
}

// ---- awakening ----

void Skill_Awakening::SetUpData(const std::vector<Infos::SkillData>& datas) {
    ratio = Data(datas, 0, ratio);
}
void Skill_Awakening::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (Managers::PlayManager* battle = Managers::PlayManager::FindExisting()) battle->SetUpAwakening(ratio);
    if (RoboStatus* status = SpellStatus(*this))
        TransferOption(status->Op_Awake_attack, [status](float v) { status->SetUpDamage_Add(v); });
}
bool Skill_Awakening::IsReleaseSkill() {
    return ReleaseSwitch([] {
        if (Managers::PlayManager* battle = Managers::PlayManager::FindExisting()) battle->ReleaseAwakening();
    });
}

// ---- barrier ----

void Skill_Barrier::SetUpData(const std::vector<Infos::SkillData>& datas) {
    cycle = DataAbove(datas, 0, cycle, 0, "cycle");
    barrierCycle = DataAbove(datas, 1, barrierCycle, 0, "barrierCycle");
}
void Skill_Barrier::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (roboPlayer) roboPlayer->SetUpBarrier(cycle, barrierCycle);
}
bool Skill_Barrier::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (roboPlayer) roboPlayer->ReleaseBarrier();
    });
}

// ---- extra life ----

void Skill_ExtraLife::SetUpData(const std::vector<Infos::SkillData>& datas) {
    (void)datas;  // reads nothing
}
void Skill_ExtraLife::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (roboPlayer) roboPlayer->ExtraLife = true;
}
bool Skill_ExtraLife::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (roboPlayer) roboPlayer->ExtraLife = false;
    });
}

// ---- front grenade ----

namespace {
Bullet* LoadGrenade() {
    auto* grenade = RoboResources::Load<engine::TemplateAsset>(Skill_FrontGrenade::kPrototypePath, "effect");
    return grenade ? grenade->root()->GetComponent<Bullet>() : nullptr;
}
}  // namespace

void Skill_FrontGrenade::Init() {
    Skill_Spell::Init();
    SkillName = kName;
    // Every registry makes a prototype, also where no effects are loaded; a missing grenade is told when
    // the skill is taken.
    prototype = LoadGrenade();
}
std::shared_ptr<Skill> Skill_FrontGrenade::Clone() const {
    std::shared_ptr<Skill_FrontGrenade> copy = Skill::Clone<Skill_FrontGrenade>();
    if (!madeFromRow) {
        copy->cycle = cycle;
        copy->bulletSpeed = bulletSpeed;
    }
    return copy;
}
void Skill_FrontGrenade::SetUpData(const std::vector<Infos::SkillData>& datas) {
    cycle = DataAbove(datas, 0, cycle, 0, "cycle");
    bulletSpeed = Data(datas, 1, bulletSpeed);
}
void Skill_FrontGrenade::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    RoboStatus* status = SpellStatus(*this);
    if (!status) return;
    if (!prototype) prototype = LoadGrenade();
    if (!prototype) {
        engine::Debug::LogError(SkillName + ": no grenade bullet \"" + kPrototypePath + "\" in the bundle effect");
        return;
    }
    // The grenades carry the attack of this moment: later boosts do not reach them.
    Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
    record->DmgType = Infos::DamageType::Basic;
    record->BasicAtk = status->Atk;
    record->Damage = status->Atk;
    roboPlayer->StartGrenade(cycle, bulletSpeed, prototype.get(), record);
}
bool Skill_FrontGrenade::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (roboPlayer) roboPlayer->ReleaseGrenade();
    });
}

// ---- mind control ----

void Skill_MindCtrl::SetUpData(const std::vector<Infos::SkillData>& datas) {
    mindCtrlRatio = Data(datas, 0, mindCtrlRatio);
}
void Skill_MindCtrl::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (!roboPlayer) return;
    roboPlayer->IsMindCtrl = true;
    roboPlayer->MindCtrlRatio = mindCtrlRatio;
    if (RoboStatus* status = SpellStatus(*this))
        TransferOption(status->Op_Mindctrl_attack, [status](float v) { status->SetUpDamage_Add(v); });
}
bool Skill_MindCtrl::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (roboPlayer) roboPlayer->IsMindCtrl = false;
    });
}

// ---- shadow clone ----

void Skill_ShadowClone::SetUpData(const std::vector<Infos::SkillData>& datas) {
    hpRatio = Data(datas, 0, hpRatio);
    delayTime = Data(datas, 1, delayTime);
}
void Skill_ShadowClone::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    RoboStatus* status = SpellStatus(*this);
    if (!status) return;
    status->SetShadowClone(true, hpRatio, delayTime);
    TransferOption(status->Op_Clone_health, [status](float v) { status->SetUpHp_Add(v); });
}
bool Skill_ShadowClone::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (RoboStatus* status = SpellStatus(*this)) status->SetShadowClone(false, hpRatio, delayTime);
    });
}

// ---- shields ----

void Skill_Shield::SetUpData(const std::vector<Infos::SkillData>& datas) {
    const int count = static_cast<int>(Data(datas, 0, static_cast<float>(shieldCnt)));
    if (count >= 1) {
        shieldCnt = count;
        return;
    }
    engine::Debug::LogError(SkillName + ": shieldCnt " + std::to_string(count) + " is out of range; " +
                            std::to_string(shieldCnt) + " is kept");
}
void Skill_Shield::ApplySkill(RoboPlayer* robot) {
    Skill_Spell::ApplySkill(robot);
    if (!roboPlayer) return;
    player = roboPlayer;
    if (!shieldSkills) shieldSkills.emplace();
    DropGone(*shieldSkills);
    engine::Transform* parent = player->abilitys ? player->abilitys.get() : player->transform();
    for (int i = 1; i <= shieldCnt; ++i) shieldSkills->emplace_back(SkillShield::Create(parent, static_cast<float>(360 / i)));
    SpreadAngles(*shieldSkills);
    if (RoboStatus* status = SpellStatus(*this))
        TransferOption(status->Op_Shield_attack, [status](float v) { status->SetUpDamage_Add(v); });
    std::weak_ptr<Skill_Shield> self = weak_from_this();
    player->ShieldAction = [self] {
        if (std::shared_ptr<Skill_Shield> shield = self.lock()) shield->HitShield();
    };
}
void Skill_Shield::HitShield() {
    if (shieldSkills) DropGone(*shieldSkills);
    if (shieldSkills && !shieldSkills->empty()) {
        engine::Ref<SkillShield> first = shieldSkills->front();
        shieldSkills->erase(shieldSkills->begin());
        first->Die();
        if (!shieldSkills->empty()) return;
    }
    // The last shield went, or none was left (a bare action would block every hit): the skill ends. The
    // release frees this skill, so it comes last.
    EndShields();
    std::shared_ptr<Skill_Shield> self = shared_from_this();
    if (SkillParent) SkillParent->ReleaseSkill(self);
}
void Skill_Shield::EndShields() {
    if (player) player->ShieldAction = nullptr;
    if (!shieldSkills) return;
    for (const engine::Ref<SkillShield>& shield : *shieldSkills)
        if (!SkillOrbit::Gone(shield.get())) shield->Die();
    shieldSkills->clear();
}
bool Skill_Shield::IsReleaseSkill() {
    return ReleaseSwitch([this] { EndShields(); });
}

// ---- walkers ----

void Skill_WallWalker::SetUpData(const std::vector<Infos::SkillData>& datas) {
    (void)datas;  // reads nothing
}
void Skill_WallWalker::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (!roboPlayer) return;
    roboPlayer->SetWallWalker(RoboPlayer::WallWalkerReason::Skill, true);
    if (RoboStatus* status = SpellStatus(*this))
        TransferOption(status->Op_Wallfree_def_ranged, [status](float v) { status->SetUpDefRanged_Add(v); });
}
bool Skill_WallWalker::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (roboPlayer) roboPlayer->SetWallWalker(RoboPlayer::WallWalkerReason::Skill, false);
    });
}

void Skill_WaterWalker::SetUpData(const std::vector<Infos::SkillData>& datas) {
    (void)datas;  // reads nothing
}
void Skill_WaterWalker::ApplySkill(RoboPlayer* player) {
    Skill_Spell::ApplySkill(player);
    if (!roboPlayer) return;
    roboPlayer->WaterWalker = true;
    roboPlayer->SetFloorWalker(RoboPlayer::FloorWalkerReason::Skill, true);
    if (RoboStatus* status = SpellStatus(*this))
        TransferOption(status->Op_Floorfree_attack, [status](float v) { status->SetUpDamage_Add(v); });
}
bool Skill_WaterWalker::IsReleaseSkill() {
    return ReleaseSwitch([this] {
        if (!roboPlayer) return;
        roboPlayer->WaterWalker = false;
        roboPlayer->SetFloorWalker(RoboPlayer::FloorWalkerReason::Skill, false);
    });
}
