#pragma once
// Melee monsters on the real engine: the monster fixture with the shipped bundles "monster" and "stage", a
// robot with a solid body that writes down the hits it takes, chapter 1's walled arena with its navigation
// mesh, and monsters made from their shipped templates or put together by hand.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/template.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/collider_check.h"
#include "game/monsters/melee_monster.h"
#include "game/monsters/monster_fixture.h"

namespace korvane_test {

// The robot's class with the damage of each hit it takes written down, in order.
class HitRecordingRobot : public RoboPlayer {
    KORVANE_COMPONENT(HitRecordingRobot, RoboPlayer)

public:
    void SetHit(const Infos::DamageInfoPtr& damageInfo) override {
        if (damageInfo) hits.push_back(damageInfo->Damage);
    }
    std::vector<float> hits;
};

class MeleeTest : public MonsterTest {
public:
    void SetUp() override {
        MonsterTest::SetUp();
        for (const char* bundle : {"monster", "stage"})
            RoboResources::SetBundle(bundle, OpenShippedBundle(bundle));
        // The fixture's robot stands in for the battle; this one with a body takes the hits.
        engine::Destroy(robot->sceneObject());
        engine::SceneObject* o = engine::SceneObject::Create("Robot");
        o->SetTag("Player");
        o->SetLayer(engine::LayerMask::NameToLayer("Player"));
        o->transform()->SetPosition({0, 0, -20});
        auto* capsule = o->AddComponent<engine::CapsuleCollider>();
        capsule->SetCenter({0, 1, 0});
        auto* body = o->AddComponent<engine::Rigidbody>();
        body->SetUseGravity(false);
        body->SetConstraints(112);  // upright
        engine::SceneObject* head = engine::SceneObject::Create("HeadPoint");
        head->transform()->SetParent(o->transform(), false);
        head->transform()->SetLocalPosition({0, 1.9f, 0});
        target = o->AddComponent<HitRecordingRobot>();
        target->headPoint = head->transform();
        target->Status = RoboStatus::Create(nullptr, nullptr, target);
        battle->RoboPlayer = target;
        Frames(1);
    }

    // Chapter 1's middle-sized arena: floor from z 0 to 20 between x -7 and 7, walls all round.
    engine::SceneObject* Arena() {
        auto* prototype =
            RoboResources::Load<engine::TemplateAsset>("Prefabs/Stage/Chapter1_BG_Stage_A_M", "stage");
        EXPECT_NE(prototype, nullptr);
        if (!prototype) return nullptr;
        engine::SceneObject* arena = engine::Instantiate(prototype->get());
        Frames(1);
        return arena;
    }

    // The kind's shipped template at a point, adjusted before its first frame, after that frame.
    template <class Kind>
    Kind* FromTemplate(const std::string& name, const engine::Vector3& at,
                       const std::function<void(Kind&)>& adjust = nullptr) {
        auto* prototype = RoboResources::Load<engine::TemplateAsset>("Models/Monster/" + name, "monster");
        EXPECT_NE(prototype, nullptr) << name;
        if (!prototype) return nullptr;
        engine::SceneObject* o = engine::Instantiate(prototype->get());
        o->transform()->SetPosition(at);
        auto* monster = o->GetComponent<Kind>();
        EXPECT_NE(monster, nullptr) << name;
        if (monster && adjust) adjust(*monster);
        Frames(1);
        return monster;
    }

    // A bare monster of the kind with the shared controller, adjusted before its first frame.
    template <class Kind>
    Kind* ByHand(const engine::Vector3& at, const std::function<void(Kind&)>& adjust = nullptr) {
        engine::SceneObject* o = engine::SceneObject::Create("Melee_Test");
        o->transform()->SetPosition(at);
        o->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(controller_);
        auto* monster = o->AddComponent<Kind>();
        monster->fullHp = 1000;
        if (adjust) adjust(*monster);
        Frames(1);
        return monster;
    }

    // The robot's collider, as a monster's attack volume meets it.
    engine::Collider* RobotCollider() const { return target->GetComponent<engine::Collider>(); }

    HitRecordingRobot* target = nullptr;
};

}  // namespace korvane_test
