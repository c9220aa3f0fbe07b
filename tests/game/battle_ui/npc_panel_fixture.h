#pragma once
// The in-battle characters and their panels over a fresh account on the in-process backend: the shipped
// bundles "ui", "local" and "npc", the battle's skill registry of the shipped table, a robot with real
// skills that the characters' triggers see, the driver's scene parents and its toast stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/battle/npc.h"
#include "game/battle_ui/battle_panel_fixture.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/framework/sound_manager.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/services/google_admob.h"
#include "game/skills/skill_ctrl.h"
#include "game/skills/skill_data_setter.h"
#include "game/ui/ui_popup.h"

namespace korvane_test {

// The driver with its drop entry points writing down what they were asked ("2 coins, 2 gold, ratio 1,
// at once").
class WatchingDriver : public Managers::PlayManager {
    KORVANE_COMPONENT(WatchingDriver, Managers::PlayManager)

public:
    void DropCoin(const engine::Vector3&, float coinCnt, int gold, float expRatio,
                  bool immediately) override {
        drops.push_back(std::to_string(static_cast<int>(coinCnt)) + " coins, " + std::to_string(gold) +
                        " gold, ratio " + std::to_string(static_cast<int>(expRatio)) +
                        (immediately ? ", at once" : ""));
    }
    void DropHealingHeart(const engine::Vector3&, int healingHP, bool immediately) override {
        drops.push_back("heart of " + std::to_string(healingHP) + (immediately ? ", at once" : ""));
    }
    std::vector<std::string> drops;
};

class NpcPanelTest : public BattlePanelTest {
protected:
    void SetUp() override {
        BattlePanelTest::SetUp();
        // The fixture's driver gives way to one that writes its drops down.
        driver->sceneObject()->SetActive(false);
        engine::Destroy(driver->sceneObject());
        watching = engine::SceneObject::Create("PlayManager")->AddComponent<WatchingDriver>();
        ASSERT_EQ(Managers::PlayManager::FindExisting(), watching);
        driver = watching;
        driver->ItemSetter = std::make_shared<DropItemSetter>();
        RoboResources::SetBundle("npc", ShippedBundle("npc"));
        ASSERT_NE(RoboResources::Find("npc"), nullptr);
        driver->battleUIparent = ui_support::CreateFilling("BattleUIParent", uiParent);
        driver->monsterParent = engine::SceneObject::Create("MonsterParent")->transform();
        driver->itemParent = engine::SceneObject::Create("ItemParent")->transform();
        driver->stage = 3;
        registry = std::make_shared<SkillDataSetter>();
        registry->Init();
        driver->SkillDataSetter = registry;
        robot = MakeRobot();
        driver->RoboPlayer = robot;
        // The toast stack: a list and its hidden line.
        engine::SceneObject* stack = engine::SceneObject::Create("BattlePopUp");
        engine::SceneObject* line = engine::SceneObject::Create("Line");
        line->transform()->SetParent(stack->transform(), false);
        line->AddComponent<engine::Text>();
        toastList = engine::SceneObject::Create("Lines")->transform();
        toastList->SetParent(stack->transform(), false);
        PushPopUp* toasts = stack->AddComponent<PushPopUp>();
        toasts->textElement = line;
        toasts->popUpTexts = toastList;
        driver->battlePopUp = toasts;
        Frames(1);
        log.Clear();
    }

    // A robot as the battle makes it for what the characters need: the "Player" tag and layer, a body
    // the triggers see, a stat model and an empty skill container.
    static RoboPlayer* MakeRobot() {
        engine::SceneObject* body = engine::SceneObject::Create("Robot");
        body->SetTag("Player");
        body->SetLayer(engine::LayerMask::NameToLayer("Player"));
        body->AddComponent<engine::CapsuleCollider>();
        body->AddComponent<engine::Rigidbody>()->SetKinematic(true);
        RoboPlayer* made = body->AddComponent<RoboPlayer>();
        made->Status = std::shared_ptr<RoboStatus>(RoboStatus::Create(nullptr, nullptr, nullptr).release());
        made->skillCtrl = SkillCtrl::Create(made);
        return made;
    }

    // The container opened on the panel of the kind, one frame on (none when it closed at once); its close
    // counted.
    UIBattleEvent* OpenEvent(UIBattleEvent::EventType type) {
        const engine::Ref<UIBattleEvent> event(
            UIBattleEvent::Create(driver->battleUIparent.get(), type, robot, [this] { ++containerCloses; }));
        Frames(1);
        return event && !event->sceneObject()->IsDestroying() ? event.get() : nullptr;
    }
    template <class Panel>
    Panel* Open(UIBattleEvent::EventType type, engine::Ref<engine::SceneObject> UIBattleEvent::*child) {
        UIBattleEvent* event = OpenEvent(type);
        if (!event) return nullptr;
        return (event->*child)->template GetComponent<Panel>();
    }
    static bool ContainerOpen() {
        const UIBattleEvent* open = engine::FindObjectOfType<UIBattleEvent>();
        return open && !open->sceneObject()->IsDestroying();
    }

    // Stacks of a held skill.
    int Held(const std::string& name) const {
        std::shared_ptr<Skill> held = robot->skillCtrl->FindHasSkill(name);
        return held ? held->SkillCount : 0;
    }
    // The texts on the toast stack now.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < toastList->childCount(); ++i)
            if (auto* text = toastList->GetChild(i)->sceneObject()->GetComponentInChildren<engine::Text>())
                texts.push_back(text->text);
        return texts;
    }
    // The names of the clips the voice player sounds now.
    static std::vector<std::string> Voices() {
        std::vector<std::string> names;
        for (const engine::AudioSource::Sounding& s :
             Managers::SoundManager::GetManager()->GetVoicePlayer()->sounding())
            if (s.clip) names.push_back(s.clip->name());
        return names;
    }
    static void ExpectNear(const engine::Vector3& a, const engine::Vector3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
        EXPECT_NEAR(a.z, b.z, 1e-3f);
    }
    static std::string UiText(Infos::UIText key) { return UITextTool::Get().GetUIText(key); }

    WatchingDriver* watching = nullptr;
    std::shared_ptr<SkillDataSetter> registry;
    RoboPlayer* robot = nullptr;
    engine::Transform* toastList = nullptr;
    int containerCloses = 0;
};

}  // namespace korvane_test
