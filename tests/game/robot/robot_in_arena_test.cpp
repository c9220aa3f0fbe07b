// The robot a battle builds, in chapter 1's walled arena with the shipped bundles: its own shots hit a
// shooter whose body is kinematic and end at the walls, and a body that comes to stand in on it (a boss
// teleporting onto it) neither lifts it off the floor, where its shots would pass over the monsters, nor
// leaves it sliding.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/combat/projectile.h"
#include "game/monsters/fight_scene_fixture.h"

namespace {

using engine::Vector3;

class RobotInArenaTest : public korvane_test::FightSceneTest {
protected:
    // One frame of the robot firing at target as the battle loop has it fire.
    void FireAt(engine::Transform* target) {
        const Vector3 delta = target->position() - robot->transform()->position();
        robot->FireBullet(target, engine::Vector2(delta.x, delta.z).normalized());
        robot->Status->Hp = robot->Status->Full_hp;
        Frames(1);
    }
};

TEST_F(RobotInArenaTest, ItsShotsKillAShooterOnAKinematicBody) {
    ASSERT_TRUE(Arena("L"));
    robot->transform()->SetPosition({0, 0, 3});
    engine::Ref<Monster> shooter = FromTemplate<Monster>("RangedBasic", {0, 0, 9});
    ASSERT_TRUE(shooter);
    Frames(2);
    ASSERT_TRUE(shooter->GetComponent<engine::Rigidbody>()->isKinematic());
    for (int frame = 0; frame < 60 * 40 && shooter && !shooter->destroyed; ++frame)
        FireAt(shooter->GetTargetTransform());
    EXPECT_TRUE(!shooter || shooter->destroyed) << "the robot's own fire kills it";
}

TEST_F(RobotInArenaTest, ItsShotsEndAtTheWall) {
    ASSERT_TRUE(Arena("L"));
    robot->transform()->SetPosition({0, 0, 3});
    engine::SceneObject* behind = engine::SceneObject::Create("BehindTheNearWall");
    behind->transform()->SetPosition({0, 1, -20});
    const int bulletLayer = engine::LayerMask::NameToLayer("PlayerBullet");
    float farthest = 0;  // how far past the wall's outer face (z -1) a shot got
    int shots = 0;
    for (int frame = 0; frame < 60 * 4; ++frame) {
        FireAt(behind->transform());
        for (Bullet* bullet : engine::FindObjectsOfType<Bullet>()) {
            if (bullet->sceneObject()->layer() != bulletLayer) continue;
            ++shots;
            farthest = std::max(farthest, -1 - bullet->transform()->position().z);
        }
    }
    EXPECT_GT(shots, 0);
    EXPECT_LE(farthest, 0) << "a shot passed through the wall";
}

TEST_F(RobotInArenaTest, ABodyStandingInOnItNeitherLiftsItNorSetsItSliding) {
    ASSERT_TRUE(Arena("L"));
    robot->transform()->SetPosition({0, 0, 6});
    Frames(5);
    // A boss-like body (a capsule free to move, upright) placed overlapping the robot, then gone.
    engine::SceneObject* body = engine::SceneObject::Create("Intruder");
    body->SetLayer(engine::LayerMask::NameToLayer("Monster"));
    auto* capsule = body->AddComponent<engine::CapsuleCollider>();
    capsule->SetRadius(0.8f);
    capsule->SetHeight(2.6f);
    capsule->SetCenter({0, 1.3f, 0});
    auto* rigid = body->AddComponent<engine::Rigidbody>();
    rigid->SetUseGravity(false);
    rigid->SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
    body->transform()->SetPosition({0.4f, 0, 6.3f});
    Frames(30);
    engine::Destroy(body);
    Frames(60);
    const Vector3 settled = robot->transform()->position();
    Frames(120);
    const Vector3 later = robot->transform()->position();
    EXPECT_NEAR(later.y, 0, 0.01f) << "lifted off the floor";
    EXPECT_LT((later - settled).magnitude(), 0.05f) << "still sliding two seconds after the push";
}

}  // namespace
