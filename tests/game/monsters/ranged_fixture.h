#pragma once
// Ranged monsters on the real engine with the shipped bundles "monster" and "effect": an arena area for
// random points, walls on the layer "Wall", the battle driver's bullet parent, and the kinds made from
// their shipped templates, with the fields a test changes set before their first frame.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/assets/asset.h"
#include "engine/core/layers.h"
#include "engine/core/template.h"
#include "engine/physics/collider.h"
#include "game/battle/stage_gold_event.h"
#include "game/battle/stage_setter.h"
#include "game/combat/projectile.h"
#include "game/monsters/monster_fixture.h"

namespace korvane_test {

class RangedTest : public MonsterTest {
public:
    void SetUp() override {
        MonsterTest::SetUp();
        RoboResources::SetBundle("monster", OpenShippedBundle("monster"));
        battle->bulletParent = engine::SceneObject::Create("BulletParent")->transform();
        battle->monsterParent = engine::SceneObject::Create("MonsterParent")->transform();
        engine::SceneObject* stage = engine::SceneObject::Create("Stage");
        area = stage->AddComponent<StageGoldEvent>();
        area->minX = -8;
        area->maxX = 8;
        area->minZ = -8;
        area->maxZ = 8;
        battle->StageSetter = stage->AddComponent<StageSetter>();
        battle->StageSetter->goldEvent = area;
    }
    void TearDown() override {
        clips_.clear();
        MonsterTest::TearDown();
    }

    // A wall box centred at `at`.
    static engine::SceneObject* Wall(const std::string& name, const engine::Vector3& at,
                                     const engine::Vector3& size) {
        engine::SceneObject* wall = engine::SceneObject::Create(name);
        wall->SetTag("Wall");
        wall->SetLayer(engine::LayerMask::NameToLayer("Wall"));
        wall->transform()->SetPosition(at);
        wall->AddComponent<engine::BoxCollider>()->SetSize(size);
        return wall;
    }
    // A square room whose inner faces stand at x, z = ±half, 1 unit thick.
    static void Room(float half) {
        Wall("WallE", {half + 0.5f, 1, 0}, {1, 4, 2 * half + 2});
        Wall("WallW", {-half - 0.5f, 1, 0}, {1, 4, 2 * half + 2});
        Wall("WallN", {0, 1, half + 0.5f}, {2 * half + 2, 4, 1});
        Wall("WallS", {0, 1, -half - 0.5f}, {2 * half + 2, 4, 1});
    }

    // A kind from its shipped template at `at`, before its first frame.
    template <class T>
    T* Place(const std::string& kind, const engine::Vector3& at = {}) {
        auto* prototype = RoboResources::Load<engine::TemplateAsset>("Models/Monster/" + kind, "monster");
        EXPECT_NE(prototype, nullptr) << kind;
        if (!prototype) return nullptr;
        engine::SceneObject* o = engine::Instantiate(prototype->get(), battle->monsterParent.get());
        o->transform()->SetPosition(at);
        T* monster = o->GetComponent<T>();
        EXPECT_NE(monster, nullptr) << kind;
        return monster;
    }
    // An attack clip of that length whose events, at those times, go to the receiver that does nothing.
    engine::AnimationClip* Clip(float length, const std::vector<float>& events) {
        auto clip = std::make_unique<engine::AnimationClip>();
        clip->SetLength(length);
        for (float t : events) clip->AddEvent({t, "BlockAnimationEvent"});
        clips_.push_back(std::move(clip));
        return clips_.back().get();
    }
    // Yaw in whole degrees of every bullet flying, relative to +z, in the order they were fired.
    std::vector<int> BulletYaws() const {
        std::vector<int> yaws;
        for (int i = 0; i < battle->bulletParent->childCount(); ++i)
            if (auto* b = battle->bulletParent->GetChild(i)->sceneObject()->GetComponent<Bullet>()) {
                const float yaw = std::atan2(b->direction.x, b->direction.z) * 180 / 3.14159265f;
                yaws.push_back(static_cast<int>(std::lround(yaw < -0.5f ? yaw + 360 : yaw)));
            }
        return yaws;
    }
    // Removes every bullet flying.
    void ClearBullets() {
        for (int i = 0; i < battle->bulletParent->childCount(); ++i)
            engine::Destroy(battle->bulletParent->GetChild(i)->sceneObject());
        Frames(1);
    }
    // The bullets flying now.
    int Bullets() const {
        int count = 0;
        for (int i = 0; i < battle->bulletParent->childCount(); ++i)
            if (battle->bulletParent->GetChild(i)->sceneObject()->GetComponent<Bullet>()) ++count;
        return count;
    }

    StageGoldEvent* area = nullptr;

private:
    std::vector<std::unique_ptr<engine::AnimationClip>> clips_;
};

}  // namespace korvane_test
