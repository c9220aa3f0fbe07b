// The ground-decal launcher with the fixed kind's shipped marker and damaging object: when markers come
// and strike, when a launch's list empties, clearing, the line variant's spacing, which side is hit, and
// launches that overlap.
#include <algorithm>
#include <set>
#include <tuple>

#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "game/monsters/bullet_decal.h"
#include "game/monsters/ranged_fixture.h"

namespace {

using engine::Vector3;
using korvane_test::RangedTest;
using korvane_test::TestKind;

class RangedDecalTest : public RangedTest {
public:
    // A launcher with the fixed kind's shipped templates, tracking the robot, on its first frame.
    template <class T = Bullet_Decal>
    T* Launcher(int count, float cycle, const std::string& tag = "Untagged") {
        engine::SceneObject* o = engine::SceneObject::Create("Launcher");
        o->SetTag(tag);
        auto* launcher = o->AddComponent<T>();
        launcher->decalObject = {"Prefabs/Decal/RangedFixed_Decal", "monster"};
        launcher->decalAfterObject = {"Prefabs/Decal/RangedFixed_DecalAfter", "monster"};
        launcher->decalCnt = count;
        launcher->decalShootCycle = cycle;
        launcher->isTrakingPlayer = true;
        launcher->SetDecalDamage(50);
        Frames(1);
        return launcher;
    }
    // Markers and damaging objects standing under the bullet parent now.
    int Standing(const char* name) const {
        int count = 0;
        for (int i = 0; i < battle->bulletParent->childCount(); ++i)
            count += battle->bulletParent->GetChild(i)->name().starts_with(name) &&
                     !battle->bulletParent->GetChild(i)->name().starts_with(std::string(name) + "After");
        return count;
    }
    int Markers() const { return Standing("RangedFixed_Decal"); }
    // Damaging objects made so far (each removes itself after a moment), counted by instance.
    int Strikes() {
        for (int i = 0; i < battle->bulletParent->childCount(); ++i) {
            engine::Transform* child = battle->bulletParent->GetChild(i);
            if (child->name().starts_with("RangedFixed_DecalAfter"))
                strikes_.insert(child->sceneObject()->GetInstanceID());
        }
        return static_cast<int>(strikes_.size());
    }
    static int Live(const std::vector<engine::Ref<engine::SceneObject>>& list) {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [](const auto& m) { return bool(m); }));
    }

private:
    std::set<int> strikes_;
};

TEST_F(RangedDecalTest, MarkersStrikeAfterTheirDelayAndTheListEmptiesASecondAfterTheLast) {
    // (seconds after the launch, markers standing, damaging objects made so far, listed)
    const struct {
        float cycle;
        std::vector<std::tuple<float, int, int, int>> timeline;
    } cases[] = {
        {0, {{0.05f, 3, 0, 3}, {0.95f, 3, 0, 3}, {1.05f, 0, 3, 3}, {1.95f, 0, 3, 3}, {2.05f, 0, 3, 0}}},
        {0.5f,
         {{0.05f, 1, 0, 1},
          {0.55f, 2, 0, 2},
          {1.05f, 2, 1, 3},
          {1.55f, 1, 2, 3},
          {2.05f, 0, 3, 3},
          {2.95f, 0, 3, 3},
          {3.05f, 0, 3, 0}}},
    };
    for (const auto& c : cases) {
        Bullet_Decal* launcher = Launcher(3, c.cycle);
        const int before = Strikes();
        float at = 0;
        launcher->FireDecal();
        for (const auto& [time, markers, strikes, listed] : c.timeline) {
            while (at < time) {
                Frames(1, 0.01f);
                at += 0.01f;
                Strikes();
            }
            EXPECT_EQ(Markers(), markers) << c.cycle << " at " << time;
            EXPECT_EQ(Strikes() - before, strikes) << c.cycle << " at " << time;
            EXPECT_EQ(static_cast<int>(launcher->decals.size()), listed) << c.cycle << " at " << time;
        }
        engine::Destroy(launcher->sceneObject());
        Frames(60);
    }
}

TEST_F(RangedDecalTest, ClearingStopsWaitingMarkersFromStriking) {
    Bullet_Decal* launcher = Launcher(2, 0);
    launcher->FireDecal();
    Frames(30);
    ASSERT_EQ(Markers(), 2);
    launcher->ClearDecals();
    Frames(1);
    EXPECT_EQ(Markers(), 0);
    EXPECT_TRUE(launcher->decals.empty());
    Frames(120);
    EXPECT_EQ(Strikes(), 0);
}

TEST_F(RangedDecalTest, OverlappingLaunchesEachStrikeWithTheirOwnMarkers) {
    // The second launch's markers still wait when the first launch ends (1.5 s delay + 1 s): that end
    // used to take them with it, and they never struck.
    Bullet_Decal* launcher = Launcher(2, 0);
    launcher->decalDealy = 1.5f;
    launcher->FireDecal();
    Frames(72, 1.0f / 60);  // 1.2 s
    launcher->FireDecal();
    for (int i = 1; i <= 240; ++i) {
        Frames(1, 1.0f / 60);
        Strikes();
        if (i == 84) {  // 2.6 s: the first launch is over
            EXPECT_EQ(Live(launcher->decals), 2) << "the second launch's markers wait on";
            EXPECT_EQ(Markers(), 2);
        }
    }
    EXPECT_EQ(Strikes(), 4);
    EXPECT_TRUE(launcher->decals.empty());
}

TEST_F(RangedDecalTest, TheLineVariantLaysItsDecalsThroughTheTargetAwayFromTheLauncher) {
    robot->transform()->SetPosition({0, 0, 10});
    const struct {
        int count;
        std::vector<float> offsets;  // along the line, from the target
    } cases[] = {{3, {-2, 0, 2}}, {4, {-4, -2, 0, 2}}};
    for (const auto& c : cases) {
        auto* launcher = Launcher<BulletDecal_TheEqualizer>(c.count, 0);
        launcher->intervalDecal = 2;
        launcher->FireDecal();
        std::vector<float> placed;
        for (const auto& marker : launcher->decals) placed.push_back(marker->transform()->position().z - 10);
        ASSERT_EQ(placed.size(), c.offsets.size());
        for (size_t i = 0; i < placed.size(); ++i) EXPECT_NEAR(placed[i], c.offsets[i], 1e-4f) << c.count;
        launcher->ClearDecals();
        engine::Destroy(launcher->sceneObject());
        Frames(1);
    }
}

TEST_F(RangedDecalTest, ALauncherTaggedPlayerHurtsOnlyMonsters) {
    TestKind* monster = Spawn(1000);
    monster->sceneObject()->SetTag("Monsters");
    const struct {
        const char* launcherTag;
        const char* expectedTarget;
    } cases[] = {{"Player", "Monsters"}, {"Monsters", "Player"}, {"Untagged", "Player"}};
    for (const auto& c : cases) {
        Bullet_Decal* launcher = Launcher(1, 0, c.launcherTag);
        EXPECT_EQ(launcher->targetTag, c.expectedTarget) << c.launcherTag;
        engine::Destroy(launcher->sceneObject());
    }
    Bullet_Decal* launcher = Launcher(1, 0, "Player");
    auto* robotCollider = robot->sceneObject()->AddComponent<engine::CapsuleCollider>();
    auto* monsterCollider = monster->sceneObject()->AddComponent<engine::CapsuleCollider>();
    EXPECT_TRUE(launcher->HitCheck(monsterCollider));
    EXPECT_FLOAT_EQ(monster->currentHp, 950);
    EXPECT_FALSE(launcher->HitCheck(robotCollider));
    monster->currentHp = 1;
    EXPECT_TRUE(launcher->HitCheck(monsterCollider));
    ASSERT_TRUE(monster->destroyed);
    EXPECT_TRUE(launcher->HitCheck(monsterCollider)) << "a dead monster is of the side, but not hit again";
}

}  // namespace
