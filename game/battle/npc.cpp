/*
 * Places characters and the supply plane in the field and runs what they do there. Both factories
 * go through Place, which yields a usable Npc or null with a logged error. Afterwards a field
 * character acts on the engine's calls: touching its trigger asks the PlayManager for an event
 * panel, and the late update starts a greeting. Two flags, pass and playSound, go up once and are
 * not lowered here. The plane instead runs one routine that draws a reward, hands it to the driver
 * and destroys the plane.
 */
#include "game/battle/npc.h"

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/data/reward_tables.h"
#include "game/framework/robo_resources.h"
#include "game/framework/sound_manager.h"
#include "game/skills/skill_ctrl.h"
#include "game/text/ui_text_tool.h"

namespace {

using EventType = UIBattleEvent::EventType;
using Managers::PlayManager;

// The event panel each field kind opens; none for the plane and the empty kind.
std::optional<EventType> EventOf(Npc::NpcType type) {
    switch (type) {
        case Npc::NpcType::Broker:
            return EventType::Broker;
        case Npc::NpcType::Management:
            return EventType::Management;
        case Npc::NpcType::Operator:
            return EventType::Operator;
        case Npc::NpcType::Sercretary:
            return EventType::Secretary;
        case Npc::NpcType::Supply:
            return EventType::Supply;
        default:
            return std::nullopt;
    }
}

// Null means the same to both callers: nothing is left in the scene. A model without an Npc
// component is therefore destroyed again before the null npc is returned.
Npc* Place(std::string_view path, engine::Transform* parent) {
    const auto* model = RoboResources::Load<engine::TemplateAsset>(path, Npc::kBundle);
    if (!model) {
        engine::Debug::LogError("No character model " + std::string(path));
        return nullptr;
    }
    engine::SceneObject* placed = engine::Instantiate(model->root(), parent, false);
    Npc* npc = placed->GetComponent<Npc>();
    if (!npc) {
        engine::Debug::LogError(std::string(path) + " has no Npc");
        engine::Destroy(placed);
    }
    return npc;
}

std::string UiText(Infos::UIText key) {
    return UITextTool::Get().GetUIText(key);
}

}  // namespace

std::string Npc::ModelPath(NpcType type) {
    switch (type) {
        case NpcType::Broker:
            return "Models/Npc/Npc_Broker_1";
        case NpcType::Management:
            return "Models/Npc/Npc_Management_1";
        case NpcType::Operator:
            return "Models/Npc/Npc_Operator_1";
        case NpcType::Sercretary:
            return "Models/Npc/Npc_Sercretary_1";
        case NpcType::Supply:
            return "Models/Npc/Npc_Cat_1";
        default:
            return "";
    }
}

Npc* Npc::Create(NpcType type, engine::Transform* parent, engine::Transform* reference,
                 const engine::Vector3& point) {
    const std::string path = ModelPath(type);
    if (path.empty()) {
        engine::Debug::LogError("No character of kind " + std::to_string(static_cast<int>(type)));
        return nullptr;
    }
    Npc* npc = Place(path, parent);
    if (!npc) return nullptr;
    engine::Transform* t = npc->transform();
    t->SetPosition(point);
    // The reference's local yaw is written as a world angle, so the rotation of the reference's
    // own parents does not count: own angles (0, 30, 0) with a reference at local yaw 180 become
    // (0, 180, 0).
    if (reference) {
        const engine::Vector3 own = t->eulerAngles();
        t->SetEulerAngles({own.x, reference->localEulerAngles().y, own.z});
    }
    return npc;
}

Npc* Npc::CreateSupplyJackie(engine::Transform* parent) {
    Npc* plane = Place(kPlanePath, parent);
    if (!plane) return nullptr;
    plane->transform()->SetLocalPosition({0, 0, 0});
    plane->InitPlane();
    return plane;
}

void Npc::InitPlane() {
    StartRoutine(DropSupply(), "DropSupply");
}

void Npc::OnTriggerEnter(engine::Collider* other) {
    if (pass || !other || !other->sceneObject()->CompareTag("Player")) return;
    // Set before the lookups, so a kind without a panel, or a touch while no driver exists, also
    // uses up the trigger.
    pass = true;
    const std::optional<EventType> event = EventOf(myType);
    PlayManager* driver = PlayManager::FindExisting();
    if (!event || !driver) return;
    engine::Ref<Npc> self(this);
    driver->Show_UIEvent(*event, myType, [self] {
        if (!self) return;
        // Show_UIEvent takes an active talk box as a sign that a character still waits to be
        // visited, so hiding it on close lets the next panel of another kind open the gate.
        if (self->npcTalkBox) self->npcTalkBox->SetActive(false);
        self->pass = true;
    });
}

void Npc::OnLateUpdate() {
    if (playSound) return;
    PlayManager* driver = PlayManager::FindExisting();
    if (!driver || driver->IsFirstStage()) return;
    playSound = true;
    std::string voice;
    // The upper bound is not drawn, so the roll is 0 to 9: 6 to 9 pick "Hana_0" (4 in 10), 0 to 5
    // pick "Hana_0_1".
    if (myType == NpcType::Operator)
        voice = engine::Random::Game().Range(0, 10) > 5 ? "Hana_0" : "Hana_0_1";
    else if (myType == NpcType::Management)
        voice = "Cash_0";
    if (!voice.empty()) StartRoutine(Greet(std::move(voice)), "Greet");
}

// The text is taken by value because the routine goes on after the call that started it has
// returned.
engine::Routine Npc::Greet(std::string voice) {
    co_await engine::WaitForSeconds(kGreetingDelay);
    Managers::SoundManager::GetManager()->PlaySound(voice, Managers::SoundManager::SoundTypes::Voice, 1);
}

engine::Routine Npc::DropSupply() {
    // Real seconds keep the plane moving on while an event panel holds the time scale at 0.
    co_await engine::WaitForSecondsRealtime(kPlaneDropDelay);
    const Infos::Total_Reward* table = Infos::PlayerInfo::Get().Total_Reward.get();
    if (table) {
        const auto [kind, amount] = table->GetJakieReward();
        GiveSupply(kind, amount);
    } else {
        engine::Debug::LogError("The supply plane has no reward table");
    }
    co_await engine::WaitForSecondsRealtime(kPlaneLeaveDelay);
    engine::Destroy(sceneObject());
}

void Npc::GiveSupply(Infos::JackieRewardType kind, int amount) {
    PlayManager* driver = PlayManager::FindExisting();
    if (!driver) return;
    // Read at the moment of the drop, so the reward falls where the plane is then, not where it
    // was placed.
    const engine::Vector3 at = transform()->position();
    switch (kind) {
        case Infos::JackieRewardType::HealingHeart:
            // Each heart brings its own toast: an amount of 3 gives three hearts and three toasts,
            // while the other kinds show one toast whatever the amount.
            for (int i = 0; i < amount; ++i) {
                driver->DropHealingHeart(at, kPlaneHeartHp, true);
                driver->PushBattlePopUp(UiText(Infos::UIText::JACKEY_1));
            }
            break;
        case Infos::JackieRewardType::Gold_Exp:
            driver->DropCoin(at, static_cast<float>(amount), amount, 1, true);
            driver->PushBattlePopUp(UiText(Infos::UIText::JACKEY_2));
            break;
        case Infos::JackieRewardType::SkillGage:
            driver->SetSkillGageAddExp(amount);
            driver->PushBattlePopUp(UiText(Infos::UIText::JACKEY_3));
            break;
        case Infos::JackieRewardType::Skill_ExtraLife:
            if (driver->RoboPlayer && driver->hooks.AddSkill)
                driver->hooks.AddSkill(*driver->RoboPlayer, "Skill_ExtraLife");
            driver->PushBattlePopUp(UiText(Infos::UIText::JACKEY_4));
            break;
    }
}
