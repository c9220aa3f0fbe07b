// The weapon in a headless scene (1/60 s frames, 0.02 s physics steps): the attack clip's speed from the
// rate of fire, multishot's delayed bullets with their records and their cancelling, and the shotgun fan.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "game/battle/play_manager.h"
#include "game/framework/robo_resources.h"
#include "game/robot/weapon.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector3;

constexpr const char* kBundle = "weapon_test";

// The signed turn from +z to dir about the vertical, in degrees.
float Yaw(const Vector3& dir) {
    // Taking x before z makes +z the zero and turns toward +x positive, so a direction of (1, 0,
    // 0) gives 90. Results lie within -180 to 180.
    return std::atan2(dir.x, dir.z) * 180.0f / 3.14159265f;
}

// Each test starts with a weapon parented to an animated robot and a target 50 units ahead on +z.
// Tests call Shoot or Fire, let Frames advance time where delayed bullets matter, then read the
// outcome from the bullets found in the scene, so leftovers from an earlier shot count too unless
// a test removes them.
class WeaponTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Bundles are registered through static calls rather than held by the fixture, so they are
        // cleared here before this test's bundle is set and again on the way out.
        RoboResources::UnLoadAll();
        RoboResources::SetBundle(
            kBundle,
            korvane_test::MakeBundle(
                {{"Bullets/TestShell.template.json",
                  R"({"name": "TestShell", "components": [{"type": "Bullet", "moveType": "Diractional", "motion": "."},
                     {"type": "Motion"}, {"type": "SphereCollider", "radius": 0.1, "isTrigger": true},
                     {"type": "Rigidbody", "useGravity": false, "isKinematic": true}]})"},
                 {"Anim/HalfSecond.clip.json", R"({"name": "HalfSecond", "length": 0.5})"},
                 {"Anim/OneSecond.clip.json", R"({"name": "OneSecond", "length": 1})"}},
                kBundle));
        auto* driver = Managers::PlayManager::GetManager();
        driver->bulletParent = SceneObject::Create("Bullets")->transform();

        SceneObject* robot = SceneObject::Create("Robot");
        animator_ = robot->AddComponent<engine::Animator>();
        // The attack state takes its speed from AttackSpeed. Its base clip lasts 0.25 s, unlike
        // both bundled clips, so a length check can tell whether the clip was replaced.
        animator_->SetRuntimeAnimatorController(engine::AnimatorController::FromJson(
            engine::Json::parse(R"({"parameters": [{"name": "AttackSpeed", "type": "Float", "default": 1}],
                "clips": [{"name": "BaseAttackRange", "length": 0.25}],
                "states": [{"name": "AttackRange", "clip": "BaseAttackRange", "speedParameter": "AttackSpeed"}]})"),
            "test robot"));
        SceneObject* model = SceneObject::Create("Weapon");
        model->transform()->SetParent(robot->transform());
        weapon_ = model->AddComponent<Weapon>();
        weapon_->bulletObject = {"Bullets/TestShell", kBundle};
        weapon_->attack = {"Anim/HalfSecond", kBundle};
        target_ = SceneObject::Create("Target")->transform();
        target_->SetPosition({0, 0, 50});
    }
    void TearDown() override {
        EngineTest::TearDown();
        RoboResources::UnLoadAll();
    }

    // A record of 100 for every shot, as the stat model makes one.
    static Infos::DamageInfoPtr Record(float) {
        // The argument is ignored and a new record is made on each call. Any damage other than 100
        // therefore comes from scaling done after this returns, and record pointers can identify
        // separate shots.
        auto record = Infos::DamageInfo::Create();
        record->Atker = Infos::ObjectType::Player;
        record->Damage = 100;
        return record;
    }
    void Shoot() { weapon_->Fire(target_, {0, 0, 1}, {}, &WeaponTest::Record); }
    static std::vector<Bullet*> Bullets() { return engine::FindObjectsOfType<Bullet>(); }

    engine::Animator* animator_ = nullptr;
    Weapon* weapon_ = nullptr;
    engine::Transform* target_ = nullptr;
};

// The expected speed is clip length × rate / 60 and the cycle is 60 / rate. The 0.5 s clip at 60
// gives 0.5 and 1 s; the 1 s clip at 120 gives 2 and 0.5 s. At rate 0 the division is avoided, and
// without a clip the cycle still follows the rate.
TEST_F(WeaponTest, TheAttackClipPlaysOncePerCycleOfTheRate) {
    struct Case {
        const char* clip;
        float rpm;
        float attackSpeed;
        float cycle;
    };
    const Case cases[] = {
        {"Anim/HalfSecond", 60, 0.5f, 1},
        {"Anim/OneSecond", 120, 2, 0.5f},
        {"Anim/HalfSecond", 0, 0, 1},  // stands still, and the cycle stays finite
        {"", 90, 0, 60.0f / 90},       // no clip: nothing to play
    };
    for (const Case& c : cases) {
        weapon_->attack = {c.clip, *c.clip ? kBundle : ""};
        weapon_->basicCycle = 1;
        weapon_->SetUpAttackClip(animator_, target_, c.rpm);
        EXPECT_FLOAT_EQ(animator_->GetFloat("AttackSpeed"), c.attackSpeed) << c.clip << " at " << c.rpm;
        EXPECT_FLOAT_EQ(weapon_->basicCycle, c.cycle) << c.clip << " at " << c.rpm;
        EXPECT_TRUE(std::isfinite(weapon_->basicCycle));
    }
    // The installed clip replaces the base attack clip, and the stat keeps the speed in step.
    weapon_->attack = {"Anim/OneSecond", kBundle};
    weapon_->SetUpAttackClip(animator_, target_, 60);
    // A count of one shows that the base clip was replaced, not joined by a second one.
    ASSERT_EQ(animator_->animationClips().size(), 1u);
    EXPECT_FLOAT_EQ(animator_->animationClips()[0]->length(), 1);
    // No clip is passed here, so the speed must come from the one installed above: 1 s × 120 / 60
    // = 2.
    weapon_->SetUpAttackSpeedAnimator(120);
    EXPECT_FLOAT_EQ(animator_->GetFloat("AttackSpeed"), 2);
    weapon_->SetUpAttackSpeedAnimator(0);
    EXPECT_FLOAT_EQ(animator_->GetFloat("AttackSpeed"), 0);
}

TEST_F(WeaponTest, MultishotAddsDelayedBulletsWithTheirOwnScaledRecords) {
    // Each call adds one extra bullet, so two calls and one shot make three. The ratio does not
    // compound: both extras do 100 × 0.6 = 60, not 36.
    weapon_->SetUpMultiShot(0.6f, 0);
    weapon_->SetUpMultiShot(0.6f, 0);
    const float start = engine::Time::time();
    Shoot();
    std::vector<float> firedAt;
    std::vector<float> damages;
    std::set<const Infos::DamageInfo*> records;
    for (int frame = 0; frame <= 30; ++frame) {
        for (Bullet* bullet : Bullets()) {
            // A bullet stays in the scene over many frames, so its time and damage are noted only
            // when its record is first seen. The first look comes before any frame runs, which
            // puts the shot's own bullet at time 0.
            if (records.insert(bullet->DmgInfo.get()).second) {
                firedAt.push_back(engine::Time::time() - start);
                damages.push_back(bullet->DmgInfo->Damage);
                EXPECT_EQ(bullet->DmgInfo->Atker, Infos::ObjectType::Player);
            }
        }
        Frames(1);
    }
    ASSERT_EQ(firedAt.size(), 3u);
    EXPECT_NEAR(firedAt[0], 0, 1e-4f);
    // The 0.04 s tolerance covers one frame plus one physics step, about 0.037 s.
    EXPECT_NEAR(firedAt[1], 0.1f, 0.04f);
    EXPECT_NEAR(firedAt[2], 0.2f, 0.04f);
    EXPECT_FLOAT_EQ(damages[0], 100);  // the shot's own bullet keeps the record as built
    EXPECT_FLOAT_EQ(damages[1], 60);
    EXPECT_FLOAT_EQ(damages[2], 60);
}

// The extras are due about 0.1 s and 0.2 s after the shot. A reset at 0.05 s leaves one bullet, at
// 0.15 s two; a move time of 1 s lies beyond the 0.4 s loop, so no reset happens and all three
// appear.
TEST_F(WeaponTest, AMoveCancelsTheExtraBulletsStillWaiting) {
    struct Case {
        const char* when;
        float moveAfter;  // seconds after the shot
        size_t bullets;
    };
    const Case cases[] = {{"before the first extra", 0.05f, 1}, {"between the extras", 0.15f, 2}, {"never", 1, 3}};
    for (const Case& c : cases) {
        for (Bullet* bullet : Bullets()) engine::DestroyImmediate(bullet->sceneObject());
        // The count carries over between cases; without this the second case would start with two
        // extras and end up with four.
        weapon_->multishotCnt = 0;
        weapon_->SetUpMultiShot(0.6f, 0);
        weapon_->SetUpMultiShot(0.6f, 0);
        const float start = engine::Time::time();
        Shoot();
        bool moved = false;
        while (engine::Time::time() - start < 0.4f) {
            if (!moved && engine::Time::time() - start >= c.moveAfter) {
                weapon_->ResetFire();
                moved = true;
            }
            Frames(1);
        }
        EXPECT_EQ(Bullets().size(), c.bullets) << c.when;
    }
}

TEST_F(WeaponTest, AReleaseWithoutAGainIsLoggedAndChangesNothing) {
    engine::LogCapture log;
    weapon_->ReleaseMultiShot(0.5f, 10);
    EXPECT_EQ(weapon_->multishotCnt, 0);
    EXPECT_FLOAT_EQ(weapon_->multishotDmgRatio, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "multishot released"));
    // A gain and its release bring the count back to zero. The ratio is not checked after this
    // pair.
    weapon_->SetUpMultiShot(0.5f, 0);
    weapon_->ReleaseMultiShot(1, 0);
    EXPECT_EQ(weapon_->multishotCnt, 0);
}

TEST_F(WeaponTest, NoTargetFiresNothing) {
    weapon_->Fire(nullptr, {0, 0, 1}, {}, &WeaponTest::Record);
    // Running frames before the check also catches a bullet that would appear late.
    Frames(2);
    EXPECT_TRUE(Bullets().empty());
}

// An odd count is rounded up to even and split between the two sides, with one more child straight
// ahead. A count of 3 at 15 degrees becomes 4, giving -30, -15, 0, 15 and 30; a count of 0 leaves
// just the centre child.
TEST_F(WeaponTest, TheShotgunFansChildrenAroundTheWeaponsForward) {
    struct Case {
        int bulletCnt;
        float angle;
        std::vector<float> yaws;
    };
    const std::vector<Case> cases = {
        {3, 15, {-30, -15, 0, 15, 30}},
        {0, 30, {0}},
        {1, 30, {-30, 0, 30}},
    };
    auto* shotgun = weapon_->sceneObject()->AddComponent<WeaponSkill_Shotgun>();
    weapon_->weaponSkills = {shotgun};
    // Shoot still passes +z, so a fan centred on 90 degrees shows that the model's rotation sets
    // it, not the firing direction.
    weapon_->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));  // the fan follows the model
    for (const Case& c : cases) {
        for (Bullet* bullet : Bullets()) engine::DestroyImmediate(bullet->sceneObject());
        shotgun->bulletCnt = c.bulletCnt;
        shotgun->angle = c.angle;
        Shoot();
        Bullet* main = nullptr;
        // The main bullet is recognised by having a child list, which is expected even for a count
        // of 0.
        for (Bullet* bullet : Bullets())
            if (bullet->GetChildBullets()) main = bullet;
        ASSERT_NE(main, nullptr) << c.bulletCnt;
        const auto& children = *main->GetChildBullets();
        ASSERT_EQ(children.size(), c.yaws.size()) << c.bulletCnt;
        for (size_t i = 0; i < children.size(); ++i) {
            // Children are expected in order from the lowest yaw up. World yaws run from 60 to
            // 120, so subtracting 90 needs no wrapping.
            EXPECT_NEAR(Yaw(children[i]->direction) - 90, c.yaws[i], 1e-3f) << c.bulletCnt << " child " << i;
            // A child must hold a record object of its own, not share the main bullet's.
            EXPECT_NE(children[i]->DmgInfo, main->DmgInfo);
        }
        EXPECT_EQ(shotgun->addBulletCnt, c.bulletCnt + (c.bulletCnt & 1));
    }
}

}  // namespace
