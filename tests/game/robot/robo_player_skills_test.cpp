// What skills and part options do to the robot on a headless scene: heals, the periodic and the option
// barrier, colonies, grenades, the shadow clone and the element ratio.
#include <set>

#include "engine/core/template.h"
#include "engine/core/time.h"
#include "game/combat/collider_check.h"
#include "game/combat/projectile.h"
#include "game/content/content_fixture.h"
#include "game/framework/robo_resources.h"
#include "game/monsters/monster.h"
#include "game/skills/skill_fixture.h"
#include "game/skills/skill_shadow_clone.h"
#include "support/bundle_fixture.h"

namespace {

using engine::SceneObject;

// The same name is used to set the bundle and to load from it; the two must agree.
constexpr const char* kBundle = "skill_effects_test";

// A robot whose battle has the monsters the test places, and whose clones are plain objects.
class ArenaRobot : public RoboPlayer {
    KORVANE_COMPONENT(ArenaRobot, RoboPlayer)

public:
    // What BattleMonsters hands to the robot. It stays empty until AddMonster is called, so a test
    // can begin with nothing to aim at.
    std::vector<Monster*> monsters;
    // The action the robot passes along for the clone's end, kept so that a test can decide when
    // it runs.
    std::function<void()> cloneFalls;
    int clonesMade = 0;

protected:
    std::vector<Monster*> BattleMonsters() const override { return monsters; }
    // Does not run afterAction and gives the clone no hit points; a clone here ends only when the
    // test destroys it and calls cloneFalls.
    SkillShadowClone* MakeShadowClone(std::function<void()> afterAction, float hp) override {
        (void)hp;
        ++clonesMade;
        cloneFalls = std::move(afterAction);
        return SceneObject::Create("Clone")->AddComponent<SkillShadowClone>();
    }
};

// Swaps in ArenaRobot through MakeRobot, so the base set-up builds the robot with its monster list
// and clone making in the test's hands.
class RoboPlayerSkillsTest : public korvane_test::SkillTest {
protected:
    void SetUp() override {
        SkillTest::SetUp();
        // Clears the bundles left by the base set-up; it has to come before the two SetBundle
        // calls or it would drop them too.
        RoboResources::UnLoadAll();
        // Two small templates made in place. The colony carries a ColliderCheck, whose trigger
        // action the colony test calls; the grenade carries the Bullet that StartGrenade takes as
        // its prototype.
        RoboResources::SetBundle(kBundle, korvane_test::MakeBundle(
                                              {{"Colony.template.json",
                                                R"({"name": "Colony", "components": [{"type": "SphereCollider", "radius": 1,
                                                   "isTrigger": true}, {"type": "ColliderCheck"}]})"},
                                               {"Grenade.template.json",
                                                R"({"name": "Grenade", "components": [{"type": "Bullet", "moveType": "Diractional",
                                                   "motion": "."}, {"type": "Motion"}, {"type": "SphereCollider", "radius": 0.1,
                                                   "isTrigger": true}, {"type": "Rigidbody", "useGravity": false,
                                                   "isKinematic": true}]})"}},
                                              kBundle));
        RoboResources::SetBundle("effect", korvane_test::OpenShippedBundle("effect"));
        // Placed colonies and fired grenades hang under this object; Placed() and the grenade test
        // count by that parent.
        driver->bulletParent = SceneObject::Create("Bullets")->transform();
        // The cast holds only because MakeRobot below adds an ArenaRobot.
        arena = static_cast<ArenaRobot*>(robot);
        robot->abilitys = SceneObject::Create("Abilitys")->transform();
        robot->abilitys->SetParent(robot->transform());
        robot->play = true;
        Frames(1);
    }
    void TearDown() override {
        SkillTest::TearDown();
        RoboResources::UnLoadAll();
    }
    RoboPlayer* MakeRobot(SceneObject* o) override { return o->AddComponent<ArenaRobot>(); }

    // Gives null when the bundle has no such template, so callers check it before use.
    static const SceneObject* Prototype(const char* name) {
        auto* asset = RoboResources::Load<engine::TemplateAsset>(name, kBundle);
        return asset ? asset->get().root() : nullptr;
    }
    static void RunFor(float seconds) {
        const float end = engine::Time::time() + seconds;
        while (engine::Time::time() < end - 1e-5f) Frames(1);
    }
    Monster* AddMonster(float x) {
        Monster* monster = SceneObject::Create("Monster")->AddComponent<Monster>();
        // Each monster stands 10 away along z, on the ground, and only x differs.
        monster->transform()->SetPosition({x, 0, 10});
        arena->monsters.push_back(monster);
        return monster;
    }
    // Counts direct children by the start of their name, so a suffix on a placed copy does no
    // harm.
    int Placed(const std::string& name) const {
        int count = 0;
        engine::Transform* parent = driver->bulletParent.get();
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i)->name().starts_with(name)) ++count;
        return count;
    }
    static Infos::DamageInfoPtr Hit(float damage) {
        auto record = Infos::DamageInfo::Create();
        // Ignoring defence keeps the sums plain: a hit of 5 takes 5.
        record->AtkType = Infos::AtkType::Ignore;
        record->Damage = damage;
        return record;
    }

    ArenaRobot* arena = nullptr;
};

TEST_F(RoboPlayerSkillsTest, HeartAndRatioHealsCountTheirBonusesAndStopAtTheMaximum) {
    RoboStatus& s = *robot->Status;
    s.full_hp = 200;
    // Derives Full_hp from the base value just set, so the cap becomes 200.
    s.SetUpAbiltyStat(Infos::StatType::Full_hp);
    s.Recovery = 10;
    s.Recovery_and_lv_up = 30;
    s.Op_HealingHeart = 5;
    // The fever raises the base amount by its percent and the flat bonuses come on top. Heart: 50
    // × 1.2 + 10 + 5 = 75. Level-up heart: the 30 takes the place of the 10, giving 95. Healing
    // pack: a tenth of 200, × 1.2, + 10 = 34, without the heart option. Vampire: the bare 20, with
    // no bonus.
    struct Case {
        const char* what;
        std::function<void()> heal;
        float from, to;
        float fever;
    } cases[] = {
        {"heart", [&] { robot->SetUpHealingHeart(50, false); }, 100, 175, 20},
        {"level-up heart", [&] { robot->SetUpHealingHeart(50, true); }, 100, 195, 20},
        {"heart capped", [&] { robot->SetUpHealingHeart(50, false); }, 190, 200, 20},
        {"healing pack", [&] { robot->SetUpHealRatio(0.1f, false); }, 100, 134, 20},
        {"vampire", [&] { robot->SetUpHealRatio(0.1f, true); }, 100, 120, 20},
        {"full", [&] { robot->HealingFull(); }, 3, 200, 0},
    };
    for (const Case& c : cases) {
        // The fever percent is what the stat model keeps for the missing hit points; set it as it stands.
        s.isHealingFever = false;
        // Set again for each case, since the heal before has changed Hp.
        s.Hp = c.from;
        s.HealingFever = c.fever;
        c.heal();
        EXPECT_NEAR(s.Hp, c.to, 1e-3f) << c.what;
    }
}

TEST_F(RoboPlayerSkillsTest, TheOptionBarrierBlocksAfterUnhitTimeAndAHitRestartsTheCount) {
    robot->Option_Barrier_None_Hit(10);
    RunFor(9);
    // The count restarts at 9 s. Without that the barrier would be up at 10 s and the check at
    // 18.5 s would find it; with it the barrier comes at 19 s, before the last check at 19.5 s.
    robot->SetHit(Hit(5));
    EXPECT_EQ(robot->Status->Hp, 95);
    RunFor(9.5f);
    EXPECT_FALSE(robot->isOpBarrier);
    RunFor(1);
    EXPECT_TRUE(robot->isOpBarrier);
    robot->SetHit(Hit(5));
    EXPECT_EQ(robot->Status->Hp, 95);  // blocked, and the barrier is used
    EXPECT_FALSE(robot->isOpBarrier);
    robot->StopOptionRoutines();
    // Longer than the full count of 10 s, so a routine that outlived the stop would have raised a
    // new barrier by now.
    RunFor(12);
    EXPECT_FALSE(robot->isOpBarrier);
}

TEST_F(RoboPlayerSkillsTest, ThePeriodicBarrierStandsEachCycleAndItsReleaseLetsTheNextHitLand) {
    // One second without the barrier, then two with it: it stands from 1 to 3 s and again from 4
    // s. The checks fall at 0.5, 1.5, 3.5 and 4.5 s, each well inside its stretch.
    robot->SetUpBarrier(1, 2);
    RunFor(0.5f);
    EXPECT_FALSE(robot->Barrier);
    RunFor(1);
    EXPECT_TRUE(robot->Barrier);
    // The standing barrier has one object under abilitys, which must be gone after the release.
    ASSERT_EQ(robot->abilitys->childCount(), 1);
    robot->SetHit(Hit(5));
    EXPECT_EQ(robot->Status->Hp, 100);
    RunFor(2);
    EXPECT_FALSE(robot->Barrier);
    RunFor(1);
    EXPECT_TRUE(robot->Barrier);
    robot->ReleaseBarrier();
    Frames(1);
    EXPECT_FALSE(robot->Barrier);
    EXPECT_EQ(robot->abilitys->childCount(), 0);
    robot->SetHit(Hit(5));
    EXPECT_EQ(robot->Status->Hp, 95);
    // Four seconds are more than a whole cycle of three, and end where an unreleased cycle would
    // have its barrier up again.
    RunFor(4);
    EXPECT_FALSE(robot->Barrier);
}

TEST_F(RoboPlayerSkillsTest, AColonyPlacesOneObjectACycleNearAMonsterAndARestartLeavesOneRoutine) {
    const SceneObject* colony = Prototype("Colony");
    ASSERT_NE(colony, nullptr);
    int touched = 0;
    // Counts its calls and returns true each time; it never looks at the collider, so the null
    // passed below is fine.
    auto action = [&](engine::Collider*) { return ++touched > 0; };
    robot->StartColony(1, colony, 0.5f, 100, action, Infos::ElementType::Fire);
    // Spans two full cycles, so finding no monster is met more than once.
    RunFor(2.5f);
    EXPECT_EQ(Placed("Colony"), 0);  // no monsters, nothing placed

    Monster* monster = AddMonster(4);
    robot->StartColony(1, colony, 0.5f, 100, action, Infos::ElementType::Fire);
    Frames(1);
    EXPECT_EQ(Placed("Colony"), 1);  // at once
    robot->StartColony(1, colony, 0.5f, 100, action, Infos::ElementType::Fire);  // replaces the running one
    Frames(1);
    EXPECT_EQ(Placed("Colony"), 2);
    // Two cycles add two objects to the two already placed. Had the replaced routine gone on as
    // well, there would be six.
    RunFor(2.1f);
    EXPECT_EQ(Placed("Colony"), 4);  // one routine: one a cycle
    engine::Transform* placed = driver->bulletParent->GetChild(0);
    EXPECT_LE(std::abs(placed->position().x - monster->transform()->position().x), 0.5f);
    EXPECT_NEAR(placed->position().y, 0, 1e-4f);
    auto* check = placed->sceneObject()->GetComponentInChildren<ColliderCheck>(true);
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(check->enterTriggerAction);
    // Calls the trigger action by hand. A count of exactly 1 shows that it reaches the action
    // given to StartColony and that nothing touched the colony before.
    check->enterTriggerAction(nullptr);
    EXPECT_EQ(touched, 1);

    robot->ReleaseColony(Infos::ElementType::Fire);
    // Two more cycles pass without a new colony, while those already placed stay.
    RunFor(2);
    EXPECT_EQ(Placed("Colony"), 4);
}

TEST_F(RoboPlayerSkillsTest, EveryGrenadeCarriesItsOwnCopyOfTheRecord) {
    auto* asset = RoboResources::Load<engine::TemplateAsset>("Grenade", kBundle);
    ASSERT_NE(asset, nullptr);
    const Bullet* grenade = asset->get().root()->GetComponent<Bullet>();
    auto record = Infos::DamageInfo::Create();
    record->Atker = Infos::ObjectType::Player;
    record->Damage = 40;
    robot->StartGrenade(1, 2, grenade, record);
    RunFor(1.5f);
    EXPECT_TRUE(engine::FindObjectsOfType<Bullet>().size() <= 1u);  // the prototype's own object only, no monsters
    AddMonster(0);
    robot->StartGrenade(1, 2, grenade, record);
    RunFor(1.5f);
    // Holds addresses, so two grenades sharing one record would leave a single entry.
    std::set<const Infos::DamageInfo*> records;
    int fired = 0;
    for (Bullet* bullet : engine::FindObjectsOfType<Bullet>()) {
        // Skips bullets that were not fired in the battle, such as the prototype's own object.
        if (bullet->transform()->parent() != driver->bulletParent.get()) continue;
        ++fired;
        ASSERT_NE(bullet->DmgInfo, nullptr);
        EXPECT_NE(bullet->DmgInfo.get(), record.get());
        EXPECT_EQ(bullet->DmgInfo->Atker, Infos::ObjectType::Player);
        EXPECT_EQ(bullet->DmgInfo->Damage, 40);
        records.insert(bullet->DmgInfo.get());
    }
    // Also fails if a routine left over from the first start kept firing beside the new one.
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(records.size(), 2u);
    robot->ReleaseGrenade();
}

TEST_F(RoboPlayerSkillsTest, OneCloneIsMadePerCoolDown) {
    robot->IsCanClone = true;
    // The first call makes the clone; the other two find one already made and do nothing.
    for (int i = 0; i < 3; ++i) robot->StartShadowClone(5);
    EXPECT_EQ(arena->clonesMade, 1);
    ASSERT_TRUE(arena->cloneFalls);
    // The object goes first and the action follows, so the robot must cope with a clone that no
    // longer exists when it is told of the fall.
    engine::DestroyImmediate(robot->skillShadow->sceneObject());
    arena->cloneFalls();
    Frames(1);
    robot->StartShadowClone(5);
    EXPECT_EQ(arena->clonesMade, 1);  // cooling down
    // Just past the 5 s given to StartShadowClone, after which the robot itself sets IsCanClone
    // again.
    RunFor(5.1f);
    EXPECT_TRUE(robot->IsCanClone);
    robot->StartShadowClone(5);
    EXPECT_EQ(arena->clonesMade, 2);
}

TEST_F(RoboPlayerSkillsTest, HeadShotAndElementRatio) {
    robot->SetUpHeadShot(10, true);
    EXPECT_TRUE(robot->Status->IsHeadShot);
    EXPECT_EQ(robot->Status->HeadShotRatio, 10);
    // The second argument switches the skill, so the same call with false turns it off.
    robot->SetUpHeadShot(10, false);
    EXPECT_FALSE(robot->Status->IsHeadShot);
    robot->SetAlchemistRatio(0.25f);
    EXPECT_FLOAT_EQ(robot->AddElementRatio(Infos::ElementType::Fire), 0.25f);  // no pilot passive
}

}  // namespace
