/*
 * Assembles the player's robot from the account's equipped parts and pilot, then runs it in
 * battle: moving, dashing, firing, taking hits, dying and reviving. Building has a fixed order:
 * the skeleton is listed, parts are bound to it, the weapon from slot 0 gets its clip, and skills
 * and status follow. In play, destroyed and IsDash hold back movement and shots, while a group of
 * protection flags ends SetHit early. Timed states are coroutines that set and clear such flags.
 * Wall and floor walking change collision between whole layers, which the destructor undoes.
 */
#include "game/robot/robo_player.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/math/random.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/combat/collider_check.h"
#include "game/combat/combat_math.h"
#include "game/data/robo_static.h"
#include "game/framework/effect_manager.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/ranked/guard_object.h"
#include "game/robot/pilot.h"
#include "game/robot/qelt_skinned_mesh_renderer.h"
#include "game/robot/robo_part.h"
#include "game/robot/robo_status.h"
#include "game/skills/pet.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_shadow_clone.h"

using engine::Transform;
using engine::Vector3;

namespace {

constexpr const char* kEffectBundle = "effect";
constexpr const char* kBarrierEffect = "Prefabs/Effect/A_Effect_Barrier";
constexpr const char* kBarrierOneEffect = "Prefabs/Effect/A_Effect_Barrier_one";
constexpr float kReviveDefendSeconds = 2;
constexpr float kDebugExtraHp = 999999;
constexpr float kDashSoundVolume = 3;
constexpr float kDefaultIgnoreHitAfter = 0.15f;  // the pilot tables' value when they are not loaded

Infos::PlayerInfo& Account() {
    return Infos::PlayerInfo::Get();
}

// The rate of fire of the weapon in slot 0; 0 without one.
float WeaponRate(const RoboParts& parts) {
    return parts[0] ? parts[0]->Weapon_RPM() : 0;
}

const std::string& PilotName() {
    // Gives the returned reference something lasting to point at while no pilot is chosen.
    static const std::string none;
    const auto& pilot = Account().currentPilot;
    return pilot ? pilot->PilotName() : none;
}

void LookAlong(Transform* t, const Vector3& dir) {
    // The current rotation is the fallback for a direction that yields no rotation, such as zero.
    if (t) t->SetRotation(combat::LookRotationOr(dir, t->rotation()));
}

bool Alive(const engine::Object* object) {
    // An object already marked for destruction can still be reached through its pointer, so a null
    // test alone is not enough.
    return object && !object->IsDestroying();
}

}  // namespace

RoboPlayer::RoboPlayer() {
    colonyRoutines.resize(static_cast<size_t>(EnumEntries(Infos::ElementType{}).size()));
    // The methods are bound under string names for the animation events, so renaming one here also
    // means changing whatever calls it by name.
    RegisterMethod("RunEffectR", &RoboPlayer::RunEffectR);
    RegisterMethod("RunEffectL", &RoboPlayer::RunEffectL);
    RegisterMethod("OnDashEffect", &RoboPlayer::OnDashEffect);
    RegisterMethod("OffDashEffect", &RoboPlayer::OffDashEffect);
    RegisterMethod("Fire_Weapon", &RoboPlayer::Fire_Weapon);
}

RoboPlayer::~RoboPlayer() {
    // The ignored layer pairs belong to the physics world and would outlast this robot.
    ReleaseWallWalker();
    ReleaseFloorWalker();
}

void RoboPlayer::DeclareFields(engine::FieldTable<RoboPlayer>& f) {
    f.Add("model", &RoboPlayer::model)
        .Add("arm_left", &RoboPlayer::arm_left)
        .Add("arm_right", &RoboPlayer::arm_right)
        .Add("boby", &RoboPlayer::boby)
        .Add("leg", &RoboPlayer::leg)
        .Add("pet1", &RoboPlayer::pet1)
        .Add("pet2", &RoboPlayer::pet2)
        .Add("rootBone", &RoboPlayer::rootBone)
        .Add("bulletPoint", &RoboPlayer::bulletPoint)
        .Add("dummyHpbar", &RoboPlayer::dummyHpbar)
        .Add("toeL", &RoboPlayer::toeL)
        .Add("toeR", &RoboPlayer::toeR)
        .Add("lobbySwpan", &RoboPlayer::lobbySwpan)
        .Add("runEffect", &RoboPlayer::runEffect)
        .Add("dashEffect", &RoboPlayer::dashEffect)
        .Add("spinePoint", &RoboPlayer::spinePoint)
        .Add("dashTimer", &RoboPlayer::dashTimer)
        .Add("dashPower", &RoboPlayer::dashPower)
        .Add("dashDealy", &RoboPlayer::dashDealy)
        .Add("headPoint", &RoboPlayer::headPoint)
        .Add("abilitys", &RoboPlayer::abilitys);
}

// ---- building ------------------------------------------------------------------------------------------

// The robot template's copy under parent at startingPoint; not built yet.
static RoboPlayer* InstantiateRobot(Transform* parent, Transform* startingPoint) {
    auto* prototype = engine::Resources::Load<engine::TemplateAsset>(RoboPlayer::path);
    if (!prototype) {
        engine::Debug::LogError(std::string("the robot template \"") + RoboPlayer::path + "\" is not among the built-in resources");
        return nullptr;
    }
    engine::SceneObject* made = engine::Instantiate(prototype->get(), parent);
    // Set after parenting and as a position, not a local one, so the robot stands on startingPoint
    // wherever its parent is.
    made->transform()->SetPosition(startingPoint ? startingPoint->position() : Vector3(0, 0, 0));
    auto* robot = made->GetComponent<RoboPlayer>();
    if (!robot) {
        engine::Debug::LogError(std::string("the robot template \"") + RoboPlayer::path + "\" has no RoboPlayer");
        return nullptr;
    }
    return robot;
}

RoboPlayer* RoboPlayer::Create(Transform* parent, Transform* startingPoint) {
    RoboPlayer* robot = InstantiateRobot(parent, startingPoint);
    if (!robot) return nullptr;
    // Both are looked up before Init, because Init hands this robot to its skills, status and
    // battle pets.
    robot->rigid = robot->GetComponent<engine::Rigidbody>();
    robot->navMesh = robot->GetComponent<engine::NavMeshAgent>();
    robot->Init(false);
    return robot;
}

RoboPlayer* RoboPlayer::Create_Debug(Transform* parent, Transform* startingPoint) {
    RoboPlayer* robot = InstantiateRobot(parent, startingPoint);
    if (!robot) return nullptr;
    robot->rigid = robot->GetComponent<engine::Rigidbody>();
    robot->navMesh = robot->GetComponent<engine::NavMeshAgent>();
    robot->Init_Debug();
    return robot;
}

void RoboPlayer::Init_Debug() {
    // Set before Init, which reads it when it builds the status and the extra health.
    debugHp_ = true;
    Init(false);
}

void RoboPlayer::Init(bool isLobby) {
    // FindBone appends, so the list is emptied first. It must be filled before SetUpParts, which
    // binds the part models to it.
    baseBones.clear();
    FindBone(rootBone.get());
    const RoboParts& parts = SetUpParts();
    animator = GetComponent<engine::Animator>();
    // Needs the weapon found by SetUpParts and the animator fetched just above, so it cannot move
    // up.
    SetUpWeaponClip(WeaponRate(parts));
    skillCtrl = SkillCtrl::Create(this);
    // In the lobby the status is made without a robot, unless the debug flag is set.
    BuildStatus(!isLobby || debugHp_);
    if (!isLobby && Status) {
        if (debugHp_) {
            // Both values grow alike: 500 of 500 becomes 1000499 of 1000499. The bar is made
            // afterwards so that it starts from the raised numbers.
            Status->Hp += kDebugExtraHp;
            Status->Full_hp += kDebugExtraHp;
        }
        playerHpBar = UIHpBar::CreatePlayerHpBar(Status->Hp, Status->Full_hp);
    }
    Lobby = isLobby;
}

void RoboPlayer::BuildStatus(bool attachRobot) {
    const RoboParts& parts = Account().currentPartSets;
    Status = RoboStatus::Create(Account().currentPilot, &parts, attachRobot ? this : nullptr);
}

void RoboPlayer::LobbyPlayerInit() {
    // Only the first call builds. A later rebuild goes through InitReset, which first removes the
    // old parts.
    if (isLobbyInit) return;
    Init(true);
    SetAniState("Normal");
    isLobbyInit = true;
}

void RoboPlayer::InitReset() {
    // References are cleared here because SetUpParts skips an empty slot without touching
    // curParts, which would leave the old part listed. The bones are not gathered again, so Init
    // must have run before.
    for (engine::Ref<engine::SceneObject>& part : curParts) {
        if (part) engine::Destroy(part.get());
        part = nullptr;
    }
    const RoboParts& parts = SetUpParts();
    animator = GetComponent<engine::Animator>();
    SetUpWeaponClip(WeaponRate(parts));
    // The same status object is reset in place, so damage callbacks that Fire_Weapon gave to
    // earlier shots still read the live one.
    if (Status) Status->ResetStatus(Account().currentPilot, &parts);
}

void RoboPlayer::SetUpWeaponClip(float rpm) {
    if (weapon) weapon->SetUpAttackClip(animator, bulletPoint.get(), rpm);
}

Transform* RoboPlayer::SlotAnchor(int slot) const {
    // Uses the numbering of currentPartSets and curParts: arms, body and leg first, then the two
    // pets. Another number has no anchor.
    switch (slot) {
        case 0: return arm_left.get();
        case 1: return arm_right.get();
        case 2: return boby.get();
        case 3: return leg.get();
        case 4: return pet1.get();
        case 5: return pet2.get();
        default: return nullptr;
    }
}

std::vector<Transform*> RoboPlayer::BoneList() const {
    std::vector<Transform*> bones;
    bones.reserve(baseBones.size());
    // References that have gone empty since FindBone ran are left out, so the part models are
    // never bound to a null bone.
    for (const engine::Ref<Transform>& bone : baseBones)
        if (bone) bones.push_back(bone.get());
    return bones;
}

void RoboPlayer::FindBone(Transform* t) {
    // The root is not part of the result, only what hangs below it.
    std::vector<Transform*> found;
    CollectBones(t, found);
    for (Transform* bone : found) baseBones.emplace_back(bone);
}

void RoboPlayer::TakeWeapon(engine::SceneObject* weaponModel) {
    // A null model clears the weapon too, so a failed load leaves the robot unarmed instead of
    // holding the old one.
    weapon = weaponModel ? weaponModel->GetComponentInChildren<Weapon>(true) : nullptr;
}

const RoboParts& RoboPlayer::SetUpParts() {
    const RoboParts& parts = Account().currentPartSets;
    // Made once for all slots; the part models share one skeleton.
    const std::vector<Transform*> bones = BoneList();
    for (int slot = 0; slot < kPartSlots; ++slot) {
        if (slot == 0 && weapon) {
            // InitReset may already have marked this object for destruction, and the Alive test
            // keeps it from being destroyed twice.
            if (Alive(weapon->sceneObject())) engine::Destroy(weapon->sceneObject());
            weapon = nullptr;
        }
        const auto& part = parts[slot];
        if (!part) {
            engine::Debug::LogError("RoboPlayer: part slot " + std::to_string(slot) + " is empty; left bare");
            // One empty slot does not stop the build; the remaining slots are still filled.
            continue;
        }
        engine::SceneObject* made = Qelt_SkinnedMeshRenderer::Create(bones, SlotAnchor(slot), part->itemName);
        if (!made)
            engine::Debug::LogError("RoboPlayer: part slot " + std::to_string(slot) + " (" + part->itemName +
                                    ") has no model; left bare");
        // Null is stored as well, so a missing model does not leave an older reference in the
        // slot.
        curParts[slot] = made;
        if (slot == 0) TakeWeapon(made);
    }
    for (int slot = kPartSlots; slot < static_cast<int>(parts.size()); ++slot) {
        const auto& part = parts[slot];
        // Pets are optional, so an empty slot here is passed over without an error.
        if (!part) continue;
        // A lobby pet needs only a name and an anchor; a battle pet also gets the owned part and
        // this robot.
        Pet* pet = lobbySwpan ? Pet::SpawnLobby(part->itemName, SlotAnchor(slot))
                              : Pet::SpawnBattle(part, SlotAnchor(slot), this);
        curParts[slot] = pet ? pet->sceneObject() : nullptr;
    }
    SetUpEffectObjects(parts, PilotName());
    return parts;
}

void RoboPlayer::SetUpEffectObjects(const RoboParts& partSet, const std::string& pilotName) {
    bool show = false;
    Infos::PartSetType setType = Infos::PartSetType::End;
    const auto& tables = Account().RoboPartInfos;
    // Nothing is shown unless IsSet accepts the parts and the tables are loaded. The body's
    // definition, when there is one, then decides which set type is looked up.
    if (RoboStatus::IsSet(partSet, setType) && tables) {
        const auto& body = partSet[static_cast<int>(Infos::RoboPartType::Body)];
        if (body && body->info()) setType = body->info()->partsetType;
        for (const Infos::PartSetInfo& row : tables->datas.Entities_PartSetInfos)
            if (row.partsetType == setType) {
                // Only the first row of the set type counts: the effect appears when that row
                // names the current pilot.
                show = row.effect1_PilotName == pilotName;
                break;
            }
    }
    // The old effect goes before the early returns, so leaving a set or changing pilot removes it
    // even when no new one follows.
    if (setEffectObject) engine::Destroy(setEffectObject.get());
    setEffectObject = nullptr;
    if (!show) return;
    const auto& pilots = Account().PilotInfos;
    const Infos::PilotInfo* pilot = pilots ? pilots->FindPilotInfo(pilotName) : nullptr;
    if (!pilot) return;
    const std::string name = path_SetObject + pilot->setObjectPath;
    auto* prototype = RoboResources::Load<engine::TemplateAsset>(name, "RoboPart");
    // With an empty setObjectPath the name would be just the folder, so that counts as missing
    // too.
    if (!prototype || pilot->setObjectPath.empty()) {
        engine::Debug::LogError("RoboPlayer: no part-set effect \"" + name + "\" in the bundle robopart");
        return;
    }
    engine::SceneObject* made = engine::Instantiate(prototype->get(), spinePoint.get());
    // The local transform is reset so the effect sits exactly on spinePoint, whatever offset or
    // scale its template carries.
    made->transform()->SetLocalPosition({0, 0, 0});
    made->transform()->SetLocalRotation(engine::Quaternion::identity());
    made->transform()->SetLocalScale({1, 1, 1});
    setEffectObject = made;
}

void RoboPlayer::ChangePart(int32_t roboPartType, const std::string& partName, const std::string& itemID,
                            int32_t partSetIdx, bool partSetChange, bool isPartSetEffect) {
    // A type outside the part and pet slots changes no model but still reaches the account and
    // effect steps at the end.
    if (roboPartType >= 0 && roboPartType < kPartSlots) {
        engine::Ref<engine::SceneObject>& slot = curParts[roboPartType];
        if (slot) engine::Destroy(slot.get());
        slot = nullptr;
        if (roboPartType == 0 && weapon) {
            // When the weapon sits on the slot's own object, that object was already marked just
            // above and is not destroyed again.
            if (Alive(weapon->sceneObject())) engine::Destroy(weapon->sceneObject());
            weapon = nullptr;
        }
        slot = Qelt_SkinnedMeshRenderer::Create(BoneList(), SlotAnchor(roboPartType), partName);
        if (roboPartType == 0) {
            TakeWeapon(slot.get());
            // Only a part name is at hand here, and the clip is set up with rate 0. Init and
            // InitReset pass the rate of the equipped weapon.
            SetUpWeaponClip(0);
        }
    } else if (roboPartType == kPartSlots || roboPartType == kPartSlots + 1) {
        engine::Ref<engine::SceneObject>& slot = curParts[roboPartType];
        if (slot) engine::Destroy(slot.get());
        slot = nullptr;
        // An empty name takes the pet off and leaves the slot bare.
        if (!partName.empty()) {
            Pet* pet = Pet::SpawnLobby(partName, SlotAnchor(roboPartType));
            slot = pet ? pet->sceneObject() : nullptr;
        }
    }
    // A negative index or partSetChange shows the part without writing it to the account. The
    // write comes before the effect check, which reads the account's current parts.
    if (partSetIdx >= 0 && !partSetChange) Account().SetPartSet(partSetIdx, itemID, roboPartType, false);
    if (isPartSetEffect) SetUpEffectObjects(Account().currentPartSets, PilotName());
}

void RoboPlayer::CheckPilotSkill() {
    const auto& pilot = Account().currentPilot;
    // Does nothing before Init, since skillCtrl is made there. The level test comes before the
    // skill's name is looked up.
    if (pilot && skillCtrl && pilot->IsPassive_SkillOpen()) skillCtrl->AddSkill(pilot->Passive3_SkillOpen());
}

void RoboPlayer::SetAniState(const std::string& triggerName) {
    // Skipping a state that is already playing lets Move call this every frame without setting the
    // trigger again. A destroyed robot takes no trigger through here.
    if (destroyed || !animator || GetAniState(triggerName)) return;
    animator->SetTrigger(triggerName);
}

bool RoboPlayer::GetAniState(const std::string& stateName) {
    // SetAniState compares trigger names with state names, so on layer 0 a state has to be called
    // like its trigger.
    return animator && animator->GetCurrentAnimatorStateInfo(0).IsName(stateName);
}

void RoboPlayer::ResetHpBar() {
    ShowHp();
}

void RoboPlayer::ShowHp() {
    // Quietly does nothing in the lobby, where Init makes no bar.
    if (playerHpBar && Status) playerHpBar->Hit_HpBar(Status->Hp, Status->Full_hp);
}

void RoboPlayer::OnStart() {
    Unit::OnStart();
    const auto& pilots = Account().PilotInfos;
    // Decides how long the robot cannot be hurt after taking damage; 0.15 seconds if the pilot
    // tables are not loaded.
    ignoreHitAfterTimer = pilots ? pilots->IgnoreHitAfter_Timer : kDefaultIgnoreHitAfter;
}

void RoboPlayer::OnLateUpdate() {
    Unit::OnLateUpdate();
    // Placed in the late update so the bar follows where the robot ended up after the frame's
    // movement.
    if (playerHpBar && dummyHpbar) playerHpBar->UpdatePosition(dummyHpbar->position());
}

// ---- animation events ------------------------------------------------------------------------------------

// A puff of the running dust, a child of the robot where the foot is.
static void PlaceRunEffect(engine::SceneObject* runEffect, Transform* robot, Transform* toe) {
    if (!runEffect || !toe) return;
    engine::SceneObject* dust = engine::Instantiate(runEffect, robot);
    // The copy is switched on explicitly, so runEffect itself can stay inactive as a pattern.
    dust->SetActive(true);
    dust->transform()->SetPosition(toe->position());
}

void RoboPlayer::RunEffectR() {
    PlaceRunEffect(runEffect.get(), transform(), toeR.get());
}

void RoboPlayer::RunEffectL() {
    PlaceRunEffect(runEffect.get(), transform(), toeL.get());
}

void RoboPlayer::OnDashEffect() {
    if (dashEffect) dashEffect->SetActive(true);
}

void RoboPlayer::OffDashEffect() {
    if (dashEffect) dashEffect->SetActive(false);
}

void RoboPlayer::Fire_Weapon() {
    if (!weapon || !Status) return;
    // The height part of the direction is dropped below, so a tilted model still fires level.
    const Vector3 forward = model ? model->forward() : transform()->forward();
    const Bullet::SkillList skills = skillCtrl ? skillCtrl->GetSkillDatas(SkillType::BulletTransform)
                                               : Bullet::SkillList{};
    // The callback holds the status and not the robot, so a bullet that outlives the robot can
    // still ask for damage. The amount is worked out when it asks, from the stats of that moment.
    std::shared_ptr<RoboStatus> status = Status;
    weapon->Fire(bulletTarget.get(), Vector3(forward.x, 0, forward.z), skills,
                 [status](float ratio) { return status->GetTotalDamage(ratio); });
}

// ---- in play ---------------------------------------------------------------------------------------------

Vector3 RoboPlayer::CameraRelative(const engine::Vector2& d) const {
    // Only the camera's yaw is used, so looking down does not push the robot into the ground. At
    // yaw 0 an input of (1, 0) gives world +x; at yaw 90 an input of (0, 1) gives the same.
    engine::Camera* camera = engine::Camera::main();
    const float yaw = camera ? camera->transform()->eulerAngles().y : 0;
    const Vector3 forward = engine::Quaternion::Euler(0, yaw, 0) * Vector3(0, 0, 1);
    const Vector3 right = engine::Quaternion::Euler(0, 90, 0) * forward;
    return (forward * d.y + right * d.x).normalized();
}

void RoboPlayer::Move(const engine::Vector2& direction) {
    if (destroyed || IsDash) return;
    SetAniState("Run");
    const engine::Vector2 d = direction.normalized();
    const Vector3 w = CameraRelative(d);
    // Scaled by the frame time, so the distance covered in a second does not depend on the frame
    // rate.
    transform()->Translate(w * applyMoveSpeed * engine::Time::deltaTime(), true);
    LookAlong(model.get(), Vector3(d.x, 0, d.y));
    if (weapon) weapon->ResetFire();
}

void RoboPlayer::FireBullet(Transform* target, const engine::Vector2& direction) {
    if (destroyed || IsDash) return;
    LookAlong(model.get(), Vector3(direction.x, 0, direction.y));
    SetAniState("AttackRange");
    // The target is taken only while AttackRange is the current state. A call during another state
    // asks for the change and keeps the earlier target, which Fire_Weapon uses when the shot goes
    // off.
    if (GetAniState("AttackRange")) bulletTarget = target;
}

void RoboPlayer::Dash(const Vector3& dir) {
    // IsDash stays set through the pause after a dash, so this also serves as the cooldown.
    if (IsDash) return;
    // The stick's two axes arrive in x and y; z is ignored.
    StartRoutine(DashRoutine(engine::Vector2(dir.x, dir.y)), "DashRoutine");
}

engine::Routine RoboPlayer::DashRoutine(engine::Vector2 dir) {
    if (destroyed) co_return;
    IsDash = true;
    Managers::SoundManager::GetManager()->PlaySound("Dash_1", Managers::SoundManager::SoundTypes::Fx,
                                                    kDashSoundVolume);
    SetAniState("Dash");
    const engine::Vector2 d = dir.normalized();
    const Vector3 w = CameraRelative(d);
    LookAlong(model.get(), Vector3(d.x, 0, d.y));
    if (weapon) weapon->ResetFire();
    // Every step of the dash runs in a physics step, so its length does not depend on the frame rate.
    float t = dashTimer;
    // The last step may overshoot, as time is taken off in whole steps: a timer of 0.1 with steps
    // of 0.04 runs three steps, leaving 0.06, 0.02 and -0.02.
    while (t > 0) {
        co_await engine::WaitForPhysicsStep();
        const float dt = engine::Time::deltaTime();
        t -= dt;
        transform()->Translate(w * dt * applyMoveSpeed * dashPower, false);
    }
    // IsDash is still true here, so moving, firing and a new dash stay blocked. Real time keeps
    // this pause unaffected by slowed or stopped game time.
    co_await engine::WaitForSecondsRealtime(dashDealy);
    IsDash = false;
    co_await engine::WaitForFrame();
}

void RoboPlayer::SetHit(const Infos::DamageInfoPtr& hit) {
    // Protections are tried in order: these flags, skills, trap immunity, the one-hit barrier, the
    // lasting barrier, shields, the evasion roll, and damage last. An earlier one spares the later
    // ones, so a hit stopped by Barrier uses up no shield.
    if (destroyed || !play || Power || revive_Defend || IgnoreHit || ignoreHitAfter || !hit || !Status) return;
    Infos::DamageInfoPtr damageInfo = hit;
    if (skillCtrl) skillCtrl->HitPlayerSkill(this, damageInfo);
    // The skills work on the local pointer; if it is null once they are done, the hit is dropped
    // without a trace on screen.
    if (!damageInfo) return;
    if (damageInfo->DmgType == Infos::DamageType::Trap && (WaterWalker || Status->Is_Op_Trap_free)) return;
    damageInfo->ignoreElement = true;

    if (isOpBarrier) {
        damageInfo->DmgType = Infos::DamageType::Barrier;
        ShowHit(damageInfo);
        // This barrier takes exactly one hit. It is tested before Barrier, so it is used up even
        // while the lasting barrier is on.
        isOpBarrier = false;
        if (auto* prototype = RoboResources::Load<engine::TemplateAsset>(kBarrierOneEffect, kEffectBundle))
            engine::Instantiate(prototype->get(), abilitys ? abilitys.get() : transform());
        else
            engine::Debug::LogError(std::string("no effect \"") + kBarrierOneEffect + "\" in the bundle effect");
        return;
    }
    if (Barrier) {
        damageInfo->DmgType = Infos::DamageType::Barrier;
    } else if (ShieldAction) {
        damageInfo->DmgType = Infos::DamageType::Barrier;
        // The action may clear ShieldAction (its last shield went): it runs from a copy.
        const std::function<void()> shieldAction = ShieldAction;
        shieldAction();
    } else {
        const int roll = engine::Random::Game().Range(0, 100);
        const float evasion = Status->Evasion + (Status->isConcentration ? Status->concentrationEvasion : 0);
        // The comparison is strict: evasion 30 dodges rolls 0 to 29, and evasion 0 dodges none,
        // since the lowest roll is 0.
        if (evasion > static_cast<float>(roll)) {
            damageInfo->DmgType = Infos::DamageType::Evasion;
        } else {
            Managers::PlayManager* battle = Managers::PlayManager::FindExisting();
            // The score penalty applies only in a global battle and only to hits that get this
            // far; blocked and evaded hits cost no score.
            if (battle && battle->CurrentPlayType == Managers::PlayType::GlobalBattle && battle->globalBattlePlay)
                battle->globalBattlePlay->SetGlobalBattleScore(RoboStatic::GlobalBattleScore_Penalty);
            engine::Random& random = engine::Random::Game();
            const Vector3 at = transform()->position() +
                               Vector3(random.Range(-1.0f, 1.0f), transform()->localScale().y, random.Range(-1.0f, 1.0f));
            Managers::EffectManager::GetManager()->PlayOneShot(Managers::EffectManager::ActionType::PlayerHit,
                                                               battle ? battle->bulletParent.get() : nullptr, at,
                                                               false, false);
            HitPlayer = true;
            // Both counters leave out blocked and evaded hits, which never reach this branch.
            ++opBarrierHitCount;
            ++HitCount;
            float dmg = damageInfo->GetResultDmg(myElementType);
            bool takes = true;
            switch (damageInfo->AtkType) {
                // Defence is a flat deduction with a floor, so strong armour cannot turn a hit
                // into healing: 50 damage against 80 defence costs MinDamage, not -30. Ignore
                // skips both the deduction and the floor.
                case Infos::AtkType::Melee: dmg = std::max(dmg - Status->Def_melee, RoboStatic::MinDamage); break;
                case Infos::AtkType::Ranged: dmg = std::max(dmg - Status->Def_ranged, RoboStatic::MinDamage); break;
                case Infos::AtkType::Ignore: break;
                // An attack type not listed above costs no health, but it is still shown and still
                // starts the pause between hits.
                default: takes = false; break;
            }
            if (takes) {
                Status->Hp -= dmg;
                // Written back before ShowHit, so what is shown is the amount really taken.
                damageInfo->Damage = dmg;
            }
            ShowHit(damageInfo);
            // The cast drops the fraction, so 0.9 health left counts as dead and 1.2 does not.
            // This only marks the death; the animation is started by Die.
            if (static_cast<int>(Status->Hp) < 1) {
                Status->Hp = 0;
                destroyed = true;
            }
            if (playerHpBar) {
                ShowHp();
                playerHpBar->transform()->SetAsLastSibling();
            }
            Status->Hit_AbiltySkills();
            // Until this routine ends, SetHit returns at its first test, so several bullets
            // landing together do not all count.
            StartRoutine(IgnoreHitAfterRoutine(), "IgnoreHitAfterRoutine");
            return;
        }
    }
    // Barrier, shield and evasion end here: the hit is shown with its changed type, but no health
    // is lost and no pause starts.
    ShowHit(damageInfo);
}

engine::Routine RoboPlayer::IgnoreHitAfterRoutine() {
    ignoreHitAfter = true;
    co_await engine::WaitForSeconds(ignoreHitAfterTimer);
    ignoreHitAfter = false;
}

bool RoboPlayer::BarrrierEnterAction(engine::Collider* other) {
    if (!other || other->sceneObject()->layer() != engine::LayerMask::NameToLayer("MonsterBullet")) return false;
    // The collider that touches the barrier sits on a child, and the Bullet component is expected
    // on its parent.
    Transform* parent = other->transform()->parent();
    Bullet* bullet = parent ? parent->GetComponent<Bullet>() : nullptr;
    if (!bullet) return false;
    // The bullet is cancelled whatever SetHit then decides. During the revive protection SetHit
    // returns at once, yet the bullet is gone.
    bullet->OnAnnulment();
    // A fresh record stands in for the bullet's own, so its damage and attack type are not carried
    // over.
    auto blocked = Infos::DamageInfo::Create();
    blocked->DmgType = Infos::DamageType::Barrier;
    SetHit(blocked);
    return true;
}

engine::SceneObject* RoboPlayer::PlayBarrier(const char* effectName, float lifeTime) {
    auto* prototype = RoboResources::Load<engine::TemplateAsset>(effectName, kEffectBundle);
    if (!prototype) {
        engine::Debug::LogError(std::string("no effect \"") + effectName + "\" in the bundle effect");
        return nullptr;
    }
    engine::SceneObject* barrier = engine::Instantiate(prototype->get(), abilitys ? abilitys.get() : transform());
    if (auto* check = barrier->GetComponentInChildren<ColliderCheck>(true)) {
        // The callback holds a checked reference instead of this, so a barrier touched after the
        // robot is gone returns false.
        engine::Ref<RoboPlayer> self = this;
        check->enterTriggerAction = [self](engine::Collider* other) {
            return self && self->BarrrierEnterAction(other);
        };
    }
    // Destruction is scheduled at once, so the returned pointer must not be used beyond lifeTime.
    engine::Destroy(barrier, lifeTime);
    return barrier;
}

void RoboPlayer::Die() {
    // The trigger is set directly, because SetAniState refuses once destroyed is true, as it is
    // after a killing hit.
    if (animator) animator->SetTrigger("Die");
}

void RoboPlayer::Revive() {
    // Cleared first, or SetAniState at the end would ignore the "Revive" trigger. Health is
    // restored before the skills and the bar read it.
    destroyed = false;
    if (Status) {
        Status->Hp = Status->Full_hp;
        Status->Hit_AbiltySkills();
    }
    ShowHp();
    PlayBarrier(kBarrierEffect, kReviveDefendSeconds);
    // The flag and the barrier effect both last two seconds, so the protection ends about when its
    // picture does.
    revive_Defend = true;
    StartRoutine(ReviveDefendRoutine(kReviveDefendSeconds), "ReviveDefendRoutine");
    SetAniState("Revive");
}

engine::Routine RoboPlayer::ReviveDefendRoutine(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    revive_Defend = false;
}

void RoboPlayer::ResetPosition(const Vector3& pos) {
    SetAniState("Normal");
    transform()->SetPosition(pos);
    // SetHit ignores hits while play is false, so the robot cannot be hurt until play is set
    // again.
    play = false;
    HitCount = 0;
    for (int slot = kPartSlots; slot < static_cast<int>(curParts.size()); ++slot) {
        if (!curParts[slot]) continue;
        if (Pet* pet = curParts[slot]->GetComponent<Pet>()) {
            // Read after the robot has moved, so anchors attached to it already give the new
            // place. A pet without an anchor goes to pos.
            Transform* anchor = SlotAnchor(slot);
            pet->ResetPosition(anchor ? anchor->position() : pos);
        }
    }
}

void RoboPlayer::PausePlayer(float timer) {
    StartRoutine(PausePlayerRoutine(timer), "PausePlayer");
}

engine::Routine RoboPlayer::PausePlayerRoutine(float timer) {
    co_await engine::WaitForEndOfFrame();
    if (animator) animator->SetSpeed(0);
    isStop = true;
    // Death ends the pause early and restores the animator's speed, so the death animation is not
    // left frozen.
    while (timer > 0 && !destroyed) {
        co_await engine::WaitForEndOfFrame();
        timer -= engine::Time::deltaTime();
    }
    isStop = false;
    if (animator) animator->SetSpeed(1);
}

void RoboPlayer::SetSlowBeam(float ratio, float timer) {
    if (!Status) return;
    // A running slow is lifted and its routine stopped first. Otherwise the old timer would end
    // the new slow early: with one second left on it, a new slow of three seconds would last only
    // one.
    if (slowMoveSpeed) {
        Status->Debuff_MoveSpeed(0);
        StopRoutine(slowMoveSpeed);
    }
    Status->Debuff_MoveSpeed(ratio);
    slowMoveSpeed = StartRoutine(SlowBeamRoutine(timer), "SlowBeamRoutine");
}

engine::Routine RoboPlayer::SlowBeamRoutine(float timer) {
    co_await engine::WaitForSeconds(timer);
    if (Status) Status->Debuff_MoveSpeed(0);
    // Clearing the handle tells SetSlowBeam that no slow is left to lift.
    slowMoveSpeed = {};
}

void RoboPlayer::SetUpTemporaryMoveSpeed(float ratio) {
    // The ratio is kept apart from the stat speed, so a later stat change does not lose it.
    applyMoveRatio = ratio;
    applyMoveSpeed = playerMoveSpeed * ratio;
}

void RoboPlayer::SetUpMoveSpeedStat(float moveSpeed_Stat) {
    // The stat is a percentage. A moveSpeed of 5 with a stat of 120 gives 6, and a temporary ratio
    // of 0.5 brings the applied speed to 3.
    playerMoveSpeed = moveSpeed * moveSpeed_Stat * 0.01f;
    applyMoveSpeed = playerMoveSpeed * applyMoveRatio;
}

Transform* RoboPlayer::GetPlayerTransform(Transform* dst, bool aggro) {
    // A living shadow clone stands in for the robot as the target. The guardian replaces either
    // one only if it is strictly nearer to dst: at 3 against 4 it is chosen, at a tie it is not.
    // With aggro set or no dst it is never considered.
    Transform* candidate = Alive(skillShadow.get()) ? skillShadow->transform() : transform();
    if (dst && GuardianObject && !aggro &&
        Vector3::Distance(dst->position(), candidate->position()) >
            Vector3::Distance(dst->position(), GuardianObject->transform()->position()))
        return GuardianObject->transform();
    return candidate;
}

Transform* RoboPlayer::GetPlayerHeadTransform(Transform* dst, bool aggro) {
    Transform* chosen = GetPlayerTransform(dst, aggro);
    // The target's kind is found by comparing transforms, so a new kind of target in
    // GetPlayerTransform needs a branch here as well. A target without a head point is aimed at by
    // its own transform.
    if (GuardianObject && chosen == GuardianObject->transform())
        return GuardianObject->headPoint ? GuardianObject->headPoint.get() : chosen;
    if (Alive(skillShadow.get()) && chosen == skillShadow->transform())
        return skillShadow->headPoint ? skillShadow->headPoint.get() : chosen;
    return headPoint ? headPoint.get() : chosen;
}

// ---- wall walking ----------------------------------------------------------------------------------------

bool RoboPlayer::WallWalker() const {
    // The two reasons are kept apart, so a skill that ends does not take away the wall walking an
    // option gives.
    return wallWalkerReasons_[0] || wallWalkerReasons_[1];
}

void RoboPlayer::SetWallWalker(WallWalkerReason reason, bool on) {
    const bool before = WallWalker();
    wallWalkerReasons_[static_cast<int>(reason)] = on;
    // Acts only when the combined answer changes. With Option on and then Skill on, the second
    // call does nothing; applying again would overwrite the saved collision setting with the one
    // made here.
    if (WallWalker() != before) ApplyWallPass(WallWalker());
}

void RoboPlayer::ReleaseWallWalker() {
    // Collision is restored at most once, by whichever call clears the last active reason.
    SetWallWalker(WallWalkerReason::Option, false);
    SetWallWalker(WallWalkerReason::Skill, false);
}

void RoboPlayer::ApplyWallPass(bool ignore) {
    ApplyLayerPass("Wall_Pass", ignore, wallPassIgnoredBefore_);
}

bool RoboPlayer::FloorWalker() const {
    return std::any_of(floorWalkerReasons_.begin(), floorWalkerReasons_.end(), [](bool on) { return on; });
}

void RoboPlayer::SetFloorWalker(FloorWalkerReason reason, bool on) {
    const bool before = FloorWalker();
    floorWalkerReasons_[static_cast<size_t>(reason)] = on;
    // Follows the same rule as wall walking, with a saved setting of its own so the two layers do
    // not mix.
    if (FloorWalker() != before) ApplyLayerPass("Floor_Pass", FloorWalker(), floorPassIgnoredBefore_);
}

void RoboPlayer::ReleaseFloorWalker() {
    SetFloorWalker(FloorWalkerReason::Skill, false);
}

void RoboPlayer::ApplyLayerPass(const char* layer, bool ignore, bool& ignoredBefore) {
    const int player = engine::LayerMask::NameToLayer("Player");
    const int other = engine::LayerMask::NameToLayer(layer);
    // A negative index means the layer name is unknown. Leaving here keeps it away from the
    // physics calls and leaves ignoredBefore as it was.
    if (player < 0 || other < 0) {
        engine::Debug::LogError(std::string("the layers \"Player\" and \"") + layer +
                                "\" are not set up; walking through them changes no collision");
        return;
    }
    if (ignore) {
        // The earlier setting is saved before it is overwritten and put back on release, so a pair
        // that was ignored from the start stays ignored.
        ignoredBefore = engine::Physics::GetIgnoreLayerCollision(player, other);
        engine::Physics::IgnoreLayerCollision(player, other, true);
    } else {
        engine::Physics::IgnoreLayerCollision(player, other, ignoredBefore);
    }
}
