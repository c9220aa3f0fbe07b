#pragma once
// Monsters on the real engine: a test kind with the states every kind shares, a battle driver that writes
// down what the dead leave behind, the robot with its real stat model, and the shown numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "game/account/player_info.h"
#include "game/battle/play_manager.h"
#include "game/battle_ui/ui_battle_ui.h"
#include "game/battle_ui/ui_damage.h"
#include "game/battle_ui/ui_hp_bar.h"
#include "game/data/robo_static.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/monster.h"
#include "game/robot/robo_player.h"
#include "game/robot/robo_status.h"
#include "game/account/fresh_player_info.h"
#include "game/content/content_fixture.h"
#include "game/data/table_fixtures.h"
#include "support/engine_fixture.h"

namespace korvane_test {


// A kind with routines for "Normal" and "Run" only; it counts their passes and its pauses.
class TestKind : public Monster {
    KORVANE_COMPONENT(TestKind, Monster)

public:
    TestKind() {
        RegisterRoutine("Normal", &TestKind::Normal);
        RegisterRoutine("Run", &TestKind::Run);
    }
    void OnStart() override {
        Monster::OnStart();
        StartRoutine(Routine(), "Routine");
    }
    void InitPause() override { ++pausesBegun; }
    void ResetPause() override { ++pausesEnded; }

    int normalPasses = 0;
    int runPasses = 0;
    int pausesBegun = 0;
    int pausesEnded = 0;

private:
    engine::Routine Normal() {
        ++normalPasses;
        co_await engine::WaitForPhysicsStep();
    }
    engine::Routine Run() {
        ++runPasses;
        co_await engine::WaitForPhysicsStep();
    }
};

// The battle driver with its drops written down in order.
class DropBattle : public Managers::PlayManager {
    KORVANE_COMPONENT(DropBattle, Managers::PlayManager)

public:
    void DropItem(const engine::Vector3&, Infos::ItemID id) override {
        drops.push_back("item " + std::to_string(static_cast<int>(id)));
    }
    void DropCoin(const engine::Vector3&, float coinCnt, int gold, float expRatio, bool immediately) override {
        drops.push_back("coins " + Text(coinCnt) + " gold " + std::to_string(gold) + " exp " + Text(expRatio) +
                        (immediately ? " now" : " later"));
    }
    void DropSkill(const engine::Vector3&) override { drops.push_back("skill"); }
    void DropHealingHearts(int count, const engine::Vector3&, int healingHP, bool immediately) override {
        drops.push_back(std::to_string(count) + " hearts of " + std::to_string(healingHP) +
                        (immediately ? " now" : " later"));
    }
    void MonsterDieCheck(bool bossMonster) override { drops.push_back(bossMonster ? "boss died" : "monster died"); }

    std::vector<std::string> drops;

private:
    static std::string Text(float v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    }
};

class MonsterTestRobot : public RoboPlayer {
    KORVANE_COMPONENT(MonsterTestRobot, RoboPlayer)
};

class MonsterTest : public EngineTest {
public:  // the tables' rows use the fixture through a reference
    void SetUp() override {
        EngineTest::SetUp();
        engine::Time::SetTimeScale(1);
        engine::Random::Game().Seed(11);
        seen_.clear();
        shown_.clear();
        saved_ = {engine::Application::persistentDataPath(), engine::Application::temporaryCachePath(),
                  engine::Application::builtinResourcesPath()};
        engine::Application::SetPaths(saved_[0], saved_[1], KORVANE_RESOURCES_DIR);
        RoboResources::UnLoadAll();
        RoboResources::SetBundle("effect", OpenShippedBundle("effect"));
        RoboStatic::BattleOption_Monster_Def = 0;
        RoboStatic::BattleOption_Monster_Atk = 0;
        RoboStatic::BattleOption_Monster_Health = 0;
        // The shape every monster controller shares, as the monster bundle ships it.
        controller_ = engine::AnimatorController::FromJson(
            ReadJsonFile(ContentRoot() / "bundles/monster/Anim/Monster/Monster.controller.json"), "monster");
        ASSERT_TRUE(controller_);
        battle = engine::SceneObject::Create(Managers::PlayManager::StaticType().name)->AddComponent<DropBattle>();
        robot = engine::SceneObject::Create("Robot")->AddComponent<MonsterTestRobot>();
        robot->sceneObject()->SetTag("Player");
        robot->transform()->SetPosition({0, 0, -20});
        robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
        battle->RoboPlayer = robot;
        // The battle interface's cameras and parents, so hits show their numbers and monsters get their
        // bars.
        engine::SceneObject* mainCamera = engine::SceneObject::Create("Main Camera");
        mainCamera->SetTag("MainCamera");
        mainCamera->transform()->SetPosition({0, 12, -8});
        mainCamera->AddComponent<engine::Camera>();
        engine::SceneObject* uiCamera = engine::SceneObject::Create("UI Camera");
        uiCamera->SetTag("UICamera");
        uiCamera->transform()->SetPosition({0, 0, -10});
        uiCamera->AddComponent<engine::Camera>()->SetOrthographic(true);
        engine::SceneObject::Create("Canvas");
        RoboResources::SetBundle("ui", OpenShippedBundle("ui"));
        battle->battleUIparent = engine::SceneObject::Create("BattleUIParent")->transform();
        battle->battleHpBarParent = engine::SceneObject::Create("BattleHpBarParent")->transform();
        battle->uiBattleUI = engine::SceneObject::Create("UIBattleUI")->AddComponent<UIBattleUI>();
        battle->uiBattleUI->popUpParent = engine::SceneObject::Create("PopUpParent")->transform();
        // The driver's first frame clears the battle options; in a battle they are set after it.
        Frames(1);
    }
    void TearDown() override {
        korvane_test::ForgetPlayerInfo();
        TestTableOwners().clear();
        RoboStatic::BattleOption_Monster_Def = 0;
        RoboStatic::BattleOption_Monster_Atk = 0;
        RoboStatic::BattleOption_Monster_Health = 0;
        engine::Time::SetTimeScale(1);
        EngineTest::TearDown();
        RoboResources::UnLoadAll();
        engine::Application::SetPaths(saved_[0], saved_[1], saved_[2]);
    }

    // A monster of the test kind, after its first frame: 1000 HP unless set otherwise, on the ground plane
    // at the origin; withAnimator false leaves it without an animator.
    TestKind* Spawn(float hp = 1000, bool withAnimator = true, const engine::Vector3& at = {}) {
        engine::SceneObject* o = engine::SceneObject::Create("Monster_Test");
        o->transform()->SetPosition(at);
        if (withAnimator) o->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller_);
        engine::SceneObject* body = engine::SceneObject::Create("Body");
        body->transform()->SetParent(o->transform(), false);
        engine::SceneObject* anchor = engine::SceneObject::Create("DummyHp");
        anchor->transform()->SetParent(o->transform(), false);
        auto* monster = o->AddComponent<TestKind>();
        monster->fullHp = hp;
        monster->hitMotion_Target = body->transform();
        monster->moveSpeed = 5;
        Frames(1);
        return monster;
    }
    static Infos::DamageInfoPtr Record(float damage, Infos::ObjectType atker = Infos::ObjectType::None) {
        Infos::DamageInfoPtr d = Infos::DamageInfo::Create();
        d->Damage = damage;
        d->BasicAtk = damage;
        d->Atker = atker;
        return d;
    }
    // What the hits have shown so far, in order: the damage numbers and the head-shot labels.
    const std::vector<std::string>& Shown() {
        for (engine::Transform* parent : {battle->uiBattleUI->popUpParent.get(), battle->battleUIparent.get()})
            for (int i = 0; i < parent->childCount(); ++i) {
                auto* number = parent->GetChild(i)->sceneObject()->GetComponent<UIDamage>();
                if (number && number->damageText && seen_.insert(number->GetInstanceID()).second)
                    shown_.push_back(number->damageText->text);
            }
        return shown_;
    }
    // Runs frames of that length until the condition holds or the seconds are up; the real seconds it took.
    static float RunUntil(const std::function<bool()>& done, float maxSeconds, float frame = 1.0f / 60.0f) {
        float elapsed = 0;
        while (!done() && elapsed < maxSeconds) {
            Frames(1, frame);
            elapsed += frame;
        }
        return elapsed;
    }

    DropBattle* battle = nullptr;
    MonsterTestRobot* robot = nullptr;
    std::shared_ptr<const engine::AnimatorController> controller_;

private:
    std::set<int> seen_;
    std::vector<std::string> shown_;
    std::vector<std::filesystem::path> saved_;
};

}  // namespace korvane_test
