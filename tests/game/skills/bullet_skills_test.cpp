// The bullet skills on the battle's robot among shipped monsters: what each elemental shot deals and
// starts and when, the ricochets off monsters and walls, the extra bullets' patterns and copies, piercing
// and the support attack.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/combat/projectile.h"
#include "game/robot/weapon.h"
#include "game/skills/bullet_skills.h"
#include "game/skills/spell_fight_fixture.h"

namespace {

using engine::Vector3;
using Infos::ElementType;
using Infos::OverlapType;
using Action = Managers::EffectManager::ActionType;

class BulletSkillsTest : public korvane_test::SpellFightTest {
protected:
    // Takes the row stacks times and returns the held copy.
    template <class T>
    std::shared_ptr<T> Take(const Infos::SkillInfo& row, int stacks = 1) {
        Register({row});
        for (int i = 0; i < stacks; ++i) ctrl->AddSkill(row.skillName);
        auto held = HeldAs<T>(row.skillName);
        EXPECT_NE(held, nullptr) << row.skillName;
        return held;
    }
    // A bullet of the robot's weapon standing at `at` (speed 0) along dir, carrying fresh copies of the
    // skills and a player's record of that damage, after its start.
    Bullet* Fire(const Vector3& at, const Vector3& dir, const Bullet::SkillList& skills, float damage = 100) {
        Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
        record->Atker = Infos::ObjectType::Player;
        record->Damage = record->BasicAtk = damage;
        Bullet* bullet = Bullet::Clone(battle->bulletParent.get(), dir, static_cast<engine::Transform*>(nullptr),
                                       robot->weapon->BulletPrototype(), at, &skills, 5, 0, record,
                                       engine::LayerMask::NameToLayer("PlayerBullet"), false);
        EXPECT_NE(bullet, nullptr);
        Frames(1);
        return bullet;
    }
    Bullet* FireHeld(const Vector3& at, const Vector3& dir, float damage = 100) {
        return Fire(at, dir, ctrl->GetSkillDatas(SkillType::BulletTransform), damage);
    }
    // A contact with other's collider, with that normal.
    static engine::Collision Touch(engine::SceneObject* other, const Vector3& normal = Vector3::zero()) {
        engine::Collision touch;
        touch.collider = other->GetComponent<engine::Collider>();
        if (normal != Vector3::zero()) {
            touch.contactCount = 1;
            touch.contacts[0].point = other->transform()->position();
            touch.contacts[0].normal = normal;
        }
        return touch;
    }
    // The live bullets under the bullet parent whose name starts with prefix.
    std::vector<Bullet*> Bullets(const std::string& prefix = "") const {
        std::vector<Bullet*> found;
        engine::Transform* parent = battle->bulletParent.get();
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::SceneObject* o = parent->GetChild(i)->sceneObject();
            auto* b = o->GetComponent<Bullet>();
            if (b && !b->destroyed && o->name().starts_with(prefix)) found.push_back(b);
        }
        return found;
    }
    int Named(engine::Transform* parent, const std::string& prefix) const {
        int n = 0;
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i)->sceneObject()->name().starts_with(prefix)) ++n;
        return n;
    }
    // A plain object with a box collider, tagged as asked.
    static engine::SceneObject* Block(const Vector3& at, const std::string& tag, const Vector3& size = Vector3::one()) {
        engine::SceneObject* o = engine::SceneObject::Create("Block");
        o->SetTag(tag);
        o->transform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>()->SetSize(size);
        return o;
    }
    static float Degrees(const Vector3& dir) { return std::atan2(dir.x, dir.z) * 180 / 3.14159265f; }
    // Monsters that live through anything.
    Monster* Sturdy(const Vector3& at) {
        Monster* m = Spawn(at);
        if (m) m->fullHp = m->currentHp = 1e7f;
        return m;
    }
};

// Attack 100, element bonus 0.1, part options 7 / 5 / 3 / 2 on bolt / fire / ice / toxic, the shipped rows'
// numbers.
TEST_F(BulletSkillsTest, EachShotStrikesWithItsElementsNumbers) {
    robot->Status->Atk = 100;
    robot->alchemistRatio = 0.1f;
    robot->Status->Op_Thunder_damage = 7;
    robot->Status->Op_Fire_damage = 5;
    robot->Status->Op_Ice_damage = 3;
    robot->Status->Op_Toxic_damage = 2;
    Monster* monster = Spawn({0, 0, 8});
    ASSERT_NE(monster, nullptr);
    monster->Sturn_Ratio = 2;
    struct FollowUp {
        ElementCC kind;
        float total, cycle, immunity;
        std::optional<float> chance;
        float dotDamage;  // of the damage-over-time record, or -1 for none
    };
    struct Case {
        const char* name;
        std::vector<float> data;
        float damage;  // of the direct hit, or -1 for none
        ElementType element;
        std::optional<Action> effect;
        bool effectOnMonster;
        std::optional<FollowUp> followUp;
    };
    const Case cases[] = {
        {"Skill_BoltShot", {0.2f, 0.1f, 1.5f}, 37, ElementType::Lighting, Action::LightningHit, false,
         FollowUp{ElementCC::Stun, 1.5f, 0, -1, 20.0f, -1}},
        {"Skill_FireShot", {0.3f}, 45, ElementType::Fire, Action::FireHit, true, std::nullopt},
        {"Skill_IceShot", {0.15f, 2, 4}, 28, ElementType::None, std::nullopt, false,
         FollowUp{ElementCC::Cooling, 2, 0, 6, std::nullopt, -1}},
        {"Skill_ToxicShot", {0.4f, 3, 1}, -1, ElementType::None, std::nullopt, false,
         FollowUp{ElementCC::Toxic, 3, 1, -1, std::nullopt, 52}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shot = Take<Skill_ElementShot>(korvane_test::SkillRow(c.name, OverlapType::OnlyOne, 1, c.data,
                                                                   Infos::SkillElementType::Shot));
        ASSERT_NE(shot, nullptr);
        const ElementStrike strike = shot->Strike(*robot, *monster);
        korvane_test::ExpectStrike(strike, c);
        EXPECT_FALSE(strike.followUpFirst);
    }
    EXPECT_FALSE(log.Contains("_Data 없음"));
}

// A bullet whose own hit kills still lets the strike land first; a dead monster or anything else is left
// alone.
TEST_F(BulletSkillsTest, AShotStrikesLiveMonstersBeforeTheBulletsHit) {
    robot->Status->Atk = 100;
    for (const char* name : {"Skill_BoltShot", "Skill_FireShot", "Skill_IceShot"}) {
        SCOPED_TRACE(name);
        auto shot = Take<Skill_ElementShot>(korvane_test::SkillRow(name, OverlapType::OnlyOne, 1, {0.2f, 1, 2}));
        ASSERT_NE(shot, nullptr);
        Monster* monster = Spawn({0, 0, 8});
        monster->fullHp = monster->currentHp = 1000;
        Bullet* bullet = FireHeld({0, 1, 2}, {0, 0, 1}, 1e5f);
        bullet->OnCollisionEnter(Touch(monster->sceneObject()));
        EXPECT_TRUE(monster->destroyed);
        EXPECT_EQ(monster->hitCount, 2);  // the strike, then the bullet

        const int effects = battle->bulletParent->childCount() + monster->transform()->childCount();
        shot->CallCollision(*bullet, Touch(monster->sceneObject()));
        EXPECT_EQ(monster->hitCount, 2);
        engine::SceneObject* block = Block({0, 0, 20}, "Untagged");
        shot->CallCollision(*bullet, Touch(block));
        EXPECT_EQ(battle->bulletParent->childCount() + monster->transform()->childCount(), effects);
        ctrl->ReleaseSkill(name);
    }
}

// The shipped ricochet (3 bounces, 0.3 off each after the first): 1, 0.7, 0.49 of the damage, then the
// bullet dies.
TEST_F(BulletSkillsTest, ARicochetHitsThreeMonstersAtFallingDamageAndDies) {
    auto held = Take<Skill_Bounding>(korvane_test::SkillRow("Skill_Bounding", OverlapType::OnlyOne, 1, {3, 0.3f}));
    ASSERT_NE(held, nullptr);
    Monster* a = Sturdy({0, 0, 8});
    Monster* b = Sturdy({3, 0, 8});
    Monster* c = Sturdy({3, 0, 10.5f});
    Bullet* bullet = FireHeld({0, 1, 5}, {0, 0, 1});
    auto& skill = dynamic_cast<Skill_Bounding&>(*bullet->Skills[0]);
    EXPECT_EQ(skill.boundingCnt, 3);
    struct Step {
        Monster* struck;
        float damage;
        Monster* next;
    } steps[] = {{a, 100, b}, {b, 70, c}, {c, 49, b}};
    for (const Step& s : steps) {
        // Where the two stand at the hit: the bullet's own hit then knocks the struck monster back.
        const Vector3 at = s.struck->transform()->position();
        const Vector3 next = s.next->transform()->position();
        bullet->OnCollisionEnter(Touch(s.struck->sceneObject()));
        EXPECT_NEAR(bullet->DmgInfo->Damage, s.damage, 1e-3f);
        ASSERT_TRUE(skill.target);
        EXPECT_EQ(skill.target.get(), s.next->transform());
        EXPECT_NEAR(bullet->transform()->position().x, at.x, 1e-4f);
        EXPECT_NEAR(bullet->transform()->position().z, at.z, 1e-4f);
        EXPECT_NEAR(bullet->transform()->position().y, 1, 1e-4f);  // keeps its height
        Vector3 way = next - at;
        way.y = 0;
        EXPECT_LT((bullet->direction - way.normalized()).magnitude(), 1e-4f);
    }
    EXPECT_TRUE(bullet->destroyed);
    EXPECT_TRUE(held->EndBounding() == false);  // the held skill keeps its own count
}

// The next target skips the struck monster and the previous target; with no other it is the previous one.
// A lone monster reflects the bullet, which flies on.
TEST_F(BulletSkillsTest, ARicochetPicksItsNextTargetOrReflects) {
    Take<Skill_Bounding>(korvane_test::SkillRow("Skill_Bounding", OverlapType::OnlyOne, 1, {3, 0.3f}));
    Monster* struck = Sturdy({0, 0, 8});
    Monster* previous = Sturdy({1, 0, 8});
    Monster* other = Sturdy({2, 0, 8});
    Bullet* bullet = FireHeld({0, 1, 5}, {0, 0, 1});
    auto& skill = dynamic_cast<Skill_Bounding&>(*bullet->Skills[0]);
    skill.target = previous->transform();
    skill.CallCollision(*bullet, Touch(struck->sceneObject()));
    EXPECT_EQ(skill.target.get(), other->transform());

    engine::DestroyImmediate(other->sceneObject());
    skill.target = previous->transform();
    skill.CallCollision(*bullet, Touch(struck->sceneObject()));
    EXPECT_EQ(skill.target.get(), previous->transform());

    // A target straight above the struck monster gives no flat way: the flight stays as it was. (The new
    // monster's spawn runs a frame, in which the bullet, now at the struck monster, would meet it.)
    engine::DestroyImmediate(previous->sceneObject());
    bullet->GetComponent<engine::Collider>()->SetEnabled(false);
    Monster* above = Sturdy({0, 0, 9});
    bullet->GetComponent<engine::Collider>()->SetEnabled(true);
    above->transform()->SetPosition(struck->transform()->position() + Vector3(0, 2, 0));
    bullet->direction = {0, 0, 1};
    skill.CallCollision(*bullet, Touch(struck->sceneObject()));
    EXPECT_EQ(skill.target.get(), above->transform());
    EXPECT_EQ(bullet->direction, Vector3(0, 0, 1));

    engine::DestroyImmediate(above->sceneObject());
    Bullet* lone = FireHeld({0, 1, 5}, {0, 0, 1});
    auto& loneSkill = dynamic_cast<Skill_Bounding&>(*lone->Skills[0]);
    lone->OnCollisionEnter(Touch(struck->sceneObject(), {0, 0, -1}));
    EXPECT_FALSE(loneSkill.target);
    EXPECT_LT((lone->direction - Vector3(0, 0, -1)).magnitude(), 1e-4f);
    EXPECT_FALSE(lone->destroyed);
    EXPECT_EQ(loneSkill.boundingCnt, 3);
    // No normal: nothing to mirror on, the flight stays.
    lone->OnCollisionEnter(Touch(struck->sceneObject()));
    EXPECT_LT((lone->direction - Vector3(0, 0, -1)).magnitude(), 1e-4f);
    EXPECT_FALSE(std::isnan(lone->direction.x));
}

// The shipped wall ricochet (2 bounces at half damage): the flight is mirrored on the wall, also on a long
// wall whose centre is far off, and the third wall ends the bullet.
TEST_F(BulletSkillsTest, AWallRicochetMirrorsTheFlightTwiceAndDiesAtTheThirdWall) {
    Take<Skill_BoundingWall>(korvane_test::SkillRow("Skill_BoundingWall", OverlapType::OnlyOne, 1, {2, 0.5f}));
    engine::SceneObject* longWall = Block({6, 0, 0}, "Wall", {1, 2, 60});
    engine::SceneObject* passWall = Block({0, 0, 30}, "Wall_Pass", {60, 2, 1});
    const float r = std::sqrt(0.5f);
    Bullet* bullet = FireHeld({5, 1, 20}, Vector3(1, 0, 1).normalized());
    bullet->OnCollisionEnter(Touch(longWall, {-1, 0, 0}));
    EXPECT_LT((bullet->direction - Vector3(-r, 0, r)).magnitude(), 1e-4f);  // 45 degrees in, 45 out
    EXPECT_NEAR(bullet->DmgInfo->Damage, 50, 1e-3f);
    EXPECT_FALSE(bullet->destroyed);
    bullet->OnCollisionEnter(Touch(passWall, {0, 0, -1}));
    EXPECT_LT((bullet->direction - Vector3(-r, 0, -r)).magnitude(), 1e-4f);
    EXPECT_NEAR(bullet->DmgInfo->Damage, 25, 1e-3f);
    EXPECT_FALSE(bullet->destroyed);
    // A monster is no wall: no bounce is spent on it.
    Monster* monster = Sturdy({0, 0, 8});
    auto& skill = dynamic_cast<Skill_BoundingWall&>(*bullet->Skills[0]);
    skill.CallCollision(*bullet, Touch(monster->sceneObject(), {0, 0, -1}));
    EXPECT_EQ(skill.boundingCnt, 0);
    // A wall without a normal keeps the flight.
    skill.boundingCnt = 1;
    skill.CallCollision(*bullet, Touch(longWall));
    EXPECT_LT((bullet->direction - Vector3(-r, 0, -r)).magnitude(), 1e-4f);
    bullet->OnCollisionEnter(Touch(longWall, {1, 0, 0}));
    EXPECT_TRUE(bullet->destroyed);
}

// The patterns by stacks: offsets across the flight (forward, rear), turns (diagonal, side), and the
// forward row's damage lowered once; none of the extra bullets spawns more.
TEST_F(BulletSkillsTest, ExtraBulletPatternsByStacks) {
    const Vector3 origin(0, 1, -20), dir(0, 0, 1);
    struct Shot {
        Vector3 offset;  // from the origin
        float degrees;   // of the flight
    };
    auto shots = [&](const std::vector<Bullet*>& bullets) {
        std::vector<Shot> s;
        for (Bullet* b : bullets) s.push_back({b->transform()->position() - origin, Degrees(b->direction)});
        return s;
    };
    auto sorted = [](std::vector<float> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    auto near = [](const std::vector<float>& got, const std::vector<float>& want) {
        if (got.size() != want.size()) return false;
        for (size_t i = 0; i < got.size(); ++i)
            if (std::abs(got[i] - want[i]) > 1e-3f) return false;
        return true;
    };
    struct Case {
        const char* name;
        int stacks;
        std::vector<float> xs;       // side offsets, sorted
        std::vector<float> zs;       // offsets along the flight, sorted
        std::vector<float> degrees;  // flights, sorted
        float damage;
    };
    const Case cases[] = {
        {"Skill_ForwardBullet", 1, {-0.2f, 0.2f}, {0, 0}, {0, 0}, 70},
        {"Skill_ForwardBullet", 2, {-0.2f, 0, 0.2f}, {0, 0, 0}, {0, 0, 0}, 70},
        {"Skill_ForwardBullet", 3, {-0.3f, -0.1f, 0.1f, 0.3f}, {0, 0, 0, 0}, {0, 0, 0, 0}, 70},
        {"Skill_DiagonalBullet", 1, {0, 0, 0}, {0, 0, 0}, {-30, 0, 30}, 100},
        {"Skill_DiagonalBullet", 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {-30, -15, 0, 15, 30}, 100},
        {"Skill_DiagonalBullet", 3, std::vector<float>(7, 0), std::vector<float>(7, 0), {-30, -15, -10, 0, 10, 15, 30}, 100},
        {"Skill_RearBullet", 1, {-0.2f, 0}, {0, 0}, {0, 180}, 100},
        {"Skill_RearBullet", 2, {-0.2f, 0, 0}, {0, 0, 0}, {0, 180, 180}, 100},
        {"Skill_RearBullet", 3, {-0.3f, -0.1f, 0, 0.1f}, {0, 0, 0, 0}, {0, 180, 180, 180}, 100},
        {"Skill_SideBullet", 1, {0, 0, 0}, {0, 0, 0}, {-90, 0, 90}, 100},
        {"Skill_SideBullet", 2, {0, 0, 0, 0, 0}, {0, 0, 0, 0.5f, 0.5f}, {-90, -90, 0, 90, 90}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " x" << c.stacks);
        auto held = Take<Skill_ExtraBullets>(korvane_test::SkillRow(c.name, OverlapType::Counting, 3, {1, 0.3f}), c.stacks);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->bulletCnt, c.stacks);
        FireHeld(origin, dir);
        Frames(2);  // the copies' own start
        const std::vector<Bullet*> bullets = Bullets();
        std::vector<float> xs, zs, degrees;
        for (const Shot& s : shots(bullets)) {
            xs.push_back(s.offset.x);
            zs.push_back(s.offset.z);
            degrees.push_back(std::abs(s.degrees) > 179.9f ? 180 : s.degrees);
        }
        // The side axis (the flight crossed with up) points to -x for a flight along +z.
        for (float& x : xs) x = -x;
        EXPECT_TRUE(near(sorted(xs), c.xs)) << testing::PrintToString(sorted(xs));
        EXPECT_TRUE(near(sorted(zs), c.zs)) << testing::PrintToString(sorted(zs));
        EXPECT_TRUE(near(sorted(degrees), c.degrees)) << testing::PrintToString(sorted(degrees));
        for (Bullet* b : bullets) {
            EXPECT_NEAR(b->DmgInfo->Damage, c.damage, 1e-3f);
            if (b->GetChildBullets() != nullptr) continue;  // the fired bullet
            for (const auto& skill : b->Skills) {
                EXPECT_TRUE(!skill || !skill->SpawnsBullets());
            }
        }
        for (Bullet* b : bullets) engine::DestroyImmediate(b->sceneObject());
        while (ctrl->FindHasSkill(c.name)) ctrl->ReleaseSkill(c.name);
    }
}

// The copies never carry a pattern skill, whatever the row's rule; a release fires one fewer next shot.
TEST_F(BulletSkillsTest, CopiesCarryNoPatternSkillAndAReleaseFiresOneFewer) {
    for (OverlapType rule : {OverlapType::Counting, OverlapType::OnlyOne}) {
        SCOPED_TRACE(static_cast<int>(rule));
        Register({korvane_test::SkillRow("Skill_ForwardBullet", rule, 3, {2, 0.3f}),
                  korvane_test::SkillRow("Skill_PiercingShot", OverlapType::OnlyOne, 1, {0.25f})});
        ctrl->AddSkill("Skill_ForwardBullet");
        ctrl->AddSkill("Skill_PiercingShot");
        Bullet* fired = FireHeld({0, 1, -20}, {0, 0, 1});
        Frames(3);
        ASSERT_NE(fired->GetChildBullets(), nullptr);
        EXPECT_EQ(fired->GetChildBullets()->size(), 2u);
        EXPECT_EQ(Bullets().size(), 3u);
        for (const engine::Ref<Bullet>& child : *fired->GetChildBullets()) {
            ASSERT_TRUE(child);
            EXPECT_EQ(child->GetChildBullets(), nullptr);
            bool pierces = false;
            for (const auto& skill : child->Skills) {
                EXPECT_TRUE(!skill || !skill->SpawnsBullets());
                pierces = pierces || std::dynamic_pointer_cast<Skill_PiercingShot>(skill) != nullptr;
            }
            EXPECT_TRUE(pierces);  // the other skills go on
            EXPECT_TRUE(child->IsPiercing);
            EXPECT_FLOAT_EQ(child->PiercingRatio, 0.25f);
        }
        for (Bullet* b : Bullets()) engine::DestroyImmediate(b->sceneObject());
        if (rule == OverlapType::Counting) {
            ctrl->AddSkill("Skill_ForwardBullet");
            ctrl->ReleaseSkill("Skill_ForwardBullet");
            FireHeld({0, 1, -20}, {0, 0, 1});
            Frames(2);
            EXPECT_EQ(Bullets().size(), 3u);
            for (Bullet* b : Bullets()) engine::DestroyImmediate(b->sceneObject());
            ctrl->ReleaseSkill("Skill_ForwardBullet");
            EXPECT_EQ(ctrl->FindHasSkill("Skill_ForwardBullet"), nullptr);
        }
        while (ctrl->FindHasSkill("Skill_ForwardBullet")) ctrl->ReleaseSkill("Skill_ForwardBullet");
        ctrl->ReleaseSkill("Skill_PiercingShot");
    }
}

// Rows whose numbers differ from the constructor defaults: the taken skill reads them, and a bullet's copy
// carries the held skill's current values.
TEST_F(BulletSkillsTest, RowNumbersReachTheTakenSkillAndTheBulletsCopies) {
    Register({korvane_test::SkillRow("Skill_ForwardBullet", OverlapType::Counting, 3, {2, 0.5f}),
              korvane_test::SkillRow("Skill_BoundingWall", OverlapType::OnlyOne, 1, {4, 0.25f}),
              korvane_test::SkillRow("Skill_PiercingShot", OverlapType::OnlyOne, 1, {0.6f}),
              korvane_test::SkillRow("Skill_SupportAttack", OverlapType::Counting, 3, {0.1f, 0.2f, 0.3f, 3, 40})});
    for (const char* name : {"Skill_ForwardBullet", "Skill_ForwardBullet", "Skill_BoundingWall",
                             "Skill_PiercingShot", "Skill_SupportAttack"})
        ctrl->AddSkill(name);
    auto forward = HeldAs<Skill_ForwardBullet>("Skill_ForwardBullet");
    auto wall = HeldAs<Skill_BoundingWall>("Skill_BoundingWall");
    auto pierce = HeldAs<Skill_PiercingShot>("Skill_PiercingShot");
    auto support = HeldAs<Skill_SupportAttack>("Skill_SupportAttack");
    ASSERT_TRUE(forward && wall && pierce && support);
    EXPECT_EQ(forward->bulletCnt, 3);  // 2 from the row, one more stack
    EXPECT_FLOAT_EQ(forward->ratio, 0.5f);
    EXPECT_EQ(wall->boundingCnt, 4);
    EXPECT_FLOAT_EQ(wall->ratio, 0.25f);
    EXPECT_FLOAT_EQ(pierce->ratio, 0.6f);
    EXPECT_FLOAT_EQ(support->ratio, 3);
    EXPECT_FLOAT_EQ(support->bulletSpeed, 40);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(support->ratios[i], 10.0f * static_cast<float>(i + 1), 1e-4f);

    const Bullet::SkillList held = ctrl->GetSkillDatas(SkillType::BulletTransform);
    Bullet* bullet = Fire({0, 1, -20}, {0, 0, 1}, held);
    auto copyOf = [&](auto* kind) -> std::shared_ptr<std::remove_pointer_t<decltype(kind)>> {
        for (const auto& skill : bullet->Skills)
            if (auto typed = std::dynamic_pointer_cast<std::remove_pointer_t<decltype(kind)>>(skill)) return typed;
        return nullptr;
    };
    auto fwd = copyOf(static_cast<Skill_ForwardBullet*>(nullptr));
    auto wl = copyOf(static_cast<Skill_BoundingWall*>(nullptr));
    auto pc = copyOf(static_cast<Skill_PiercingShot*>(nullptr));
    auto sp = copyOf(static_cast<Skill_SupportAttack*>(nullptr));
    ASSERT_TRUE(fwd && wl && pc && sp);
    EXPECT_EQ(fwd->bulletCnt, 3);
    EXPECT_FLOAT_EQ(fwd->ratio, 0.5f);
    EXPECT_EQ(wl->boundingCnt, 4);
    EXPECT_FLOAT_EQ(wl->ratio, 0.25f);
    EXPECT_FLOAT_EQ(pc->ratio, 0.6f);
    EXPECT_FLOAT_EQ(sp->ratio, 3);
    EXPECT_EQ(sp->ratios, support->ratios);
    EXPECT_NEAR(bullet->DmgInfo->Damage, 50, 1e-3f);
    EXPECT_FLOAT_EQ(bullet->PiercingRatio, 0.6f);
    EXPECT_EQ(Bullets().size(), 4u);
    // A release of a stack shows in the next bullet's copy.
    ctrl->ReleaseSkill("Skill_ForwardBullet");
    EXPECT_EQ(forward->bulletCnt, 2);
}

// The support attack: only a critical hit on a monster may bring it, by the chance of the stacks (three at
// most), with ratio times the basic attack.
TEST_F(BulletSkillsTest, TheSupportAttackAnswersCriticalHitsOnMonsters) {
    auto held = Take<Skill_SupportAttack>(
        korvane_test::SkillRow("Skill_SupportAttack", OverlapType::Counting, 5, {1, 1, 1, 2, 60}), 4);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->SkillCount, 3);
    EXPECT_FLOAT_EQ(held->Chance(), held->ratios[2]);
    robot->transform()->SetPosition({0, 0, 0});
    Monster* monster = Sturdy({0, 0, 8});
    engine::SceneObject* block = Block({5, 0, 8}, "Untagged");
    Bullet* bullet = FireHeld({0, 1, 5}, {0, 0, 1}, 40);
    auto& support = dynamic_cast<Skill_SupportAttack&>(*bullet->Skills[0]);
    const std::string kPrefab = "A_Effect_SupportAttack_1";

    support.CallCollision_After(*bullet, Touch(monster->sceneObject()));
    EXPECT_TRUE(Bullets(kPrefab).empty());  // not a critical
    bullet->DmgInfo->DmgType = Infos::DamageType::Critical;
    support.CallCollision_After(*bullet, Touch(block));
    EXPECT_TRUE(Bullets(kPrefab).empty());  // not a monster
    support.CallCollision_After(*bullet, Touch(monster->sceneObject()));
    const std::vector<Bullet*> fired = Bullets(kPrefab);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0]->DmgInfo->Damage, 80, 1e-3f);
    EXPECT_LT((fired[0]->direction - Vector3(0, 0, 1)).magnitude(), 0.05f);
    EXPECT_FLOAT_EQ(fired[0]->Speed, 60);
    EXPECT_TRUE(fired[0]->Skills.empty());
    // The robot standing on the monster has no way to shoot.
    robot->transform()->SetPosition(monster->transform()->position());
    support.CallCollision_After(*bullet, Touch(monster->sceneObject()));
    EXPECT_EQ(Bullets(kPrefab).size(), 1u);
}

// With the shipped chances, a seeded run of critical hits brings about the chance's share of support
// bullets at each stack count.
TEST_F(BulletSkillsTest, TheSupportChanceFollowsTheStacks) {
    Register({korvane_test::SkillRow("Skill_SupportAttack", OverlapType::Counting, 3, {0.15f, 0.3f, 0.6f, 2, 60})});
    robot->transform()->SetPosition({0, 0, 0});
    Monster* monster = Sturdy({0, 0, 8});
    for (int stacks = 1; stacks <= 3; ++stacks) {
        SCOPED_TRACE(stacks);
        ctrl->AddSkill("Skill_SupportAttack");
        Bullet* bullet = FireHeld({0, 1, 5}, {0, 0, 1});
        bullet->DmgInfo->DmgType = Infos::DamageType::Critical;
        auto& support = dynamic_cast<Skill_SupportAttack&>(*bullet->Skills[0]);
        const size_t before = Bullets("A_Effect_SupportAttack_1").size();
        constexpr int kHits = 1000;
        for (int i = 0; i < kHits; ++i) support.CallCollision_After(*bullet, Touch(monster->sceneObject()));
        const float share = static_cast<float>(Bullets("A_Effect_SupportAttack_1").size() - before) / kHits;
        EXPECT_NEAR(share, support.Chance() / 100, 0.05f);
        for (Bullet* b : Bullets()) engine::DestroyImmediate(b->sceneObject());
    }
}

// With the robot gone the shots and the support attack do nothing, and say so once.
TEST_F(BulletSkillsTest, WithTheRobotGoneTheSkillsDoNothing) {
    Register({korvane_test::SkillRow("Skill_FireShot", OverlapType::OnlyOne, 1, {0.3f}),
              korvane_test::SkillRow("Skill_SupportAttack", OverlapType::Counting, 3, {1, 1, 1, 2, 60})});
    ctrl->AddSkill("Skill_FireShot");
    ctrl->AddSkill("Skill_SupportAttack");
    Monster* monster = Sturdy({0, 0, 8});
    Bullet* bullet = FireHeld({0, 1, 5}, {0, 0, 1});
    bullet->DmgInfo->DmgType = Infos::DamageType::Critical;
    battle->RoboPlayer = nullptr;
    log.Clear();
    for (int i = 0; i < 3; ++i)
        for (const auto& skill : bullet->Skills) {
            skill->CallCollision(*bullet, Touch(monster->sceneObject()));
            skill->CallCollision_After(*bullet, Touch(monster->sceneObject()));
        }
    EXPECT_EQ(monster->hitCount, 0);
    EXPECT_TRUE(Bullets("A_Effect_SupportAttack_1").empty());
    int said = 0;
    for (const engine::LogLine& line : log.Lines()) said += line.text.find("no robot in play") != std::string::npos;
    EXPECT_EQ(said, 2);  // once per skill
    log.Clear();
    battle->RoboPlayer = robot;
}

}  // namespace
