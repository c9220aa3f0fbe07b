// The bullet and dead-after skills in a headless battle: the packed bundles, the shipped skill table as
// the battle driver registers it, the content's robot firing its weapon at monsters of chapter 1.
#include "engine/core/engine.h"
#include "game/combat/projectile.h"
#include "game/robot/weapon.h"
#include "game/skills/spell_fight_fixture.h"

namespace {

using engine::Vector3;

// Sets up a robot that takes no hits and monsters that stand still, so that hits and bullets can
// be counted exactly.
class BulletSkillsBattleTest : public korvane_test::SpellFightTest {
protected:
    // The base set-up comes first because it provides the robot. Position and rotations are then
    // zeroed, so that the monsters placed along z stand straight ahead.
    void SetUp() override {
        SpellFightTest::SetUp();
        robot->IgnoreHit = true;  // the skills are watched, not the fight
        robot->transform()->SetPosition({0, 0, 0});
        robot->transform()->SetRotation(engine::Quaternion::identity());
        if (robot->model) robot->model->SetLocalRotation(engine::Quaternion::identity());
        Frames(1);
    }
    // The line the robot's bullets leave along.
    Vector3 Muzzle() const {
        engine::Transform* point = robot->weapon && robot->weapon->bulletPoint ? robot->weapon->bulletPoint.get()
                                                                               : robot->transform();
        return point->position();
    }
    // A monster of the shipped kind on the muzzle's line at z, or beside it by dx, held still.
    Monster* Standing(float z, float dx = 0, float hp = 1e7f) {
        Monster* m = Spawn({Muzzle().x + dx, 0, z});
        // The tests assert on the result before using it.
        if (!m) return nullptr;
        // The large default keeps a target alive through the hits; a test that wants a kill passes
        // 1.
        m->fullHp = m->currentHp = hp;
        m->transform()->SetPosition({Muzzle().x + dx, 0, z});
        m->isKnockBack = false;
        m->SetStun(60);
        return m;
    }
    void Shoot(Monster* at) {
        robot->bulletTarget = at->transform();
        robot->Fire_Weapon();
    }
    // Counts live bullets whose name starts with that of the weapon's prototype. Effects that
    // skills put under the same parent are left out, as are bullets already marked destroyed.
    int RobotBullets() const {
        int n = 0;
        const std::string name = robot->weapon->BulletPrototype()->sceneObject()->name();
        engine::Transform* parent = battle->bulletParent.get();
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::SceneObject* o = parent->GetChild(i)->sceneObject();
            auto* b = o->GetComponent<Bullet>();
            if (b && !b->destroyed && o->name().starts_with(name)) ++n;
        }
        return n;
    }
    // Unlike RobotBullets, this also counts objects already marked destroyed.
    int Under(const std::string& prefix) const {
        int n = 0;
        engine::Transform* parent = battle->bulletParent.get();
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i)->sceneObject()->name().starts_with(prefix)) ++n;
        return n;
    }
    void ExpectNoErrors() {
        for (const engine::LogLine& line : log.Lines())
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    }
};

TEST_F(BulletSkillsBattleTest, TwoForwardStacksFireThreeBulletsAShot) {
    ctrl->AddSkill("Skill_ForwardBullet");
    ctrl->AddSkill("Skill_ForwardBullet");
    Monster* monster = Standing(10);
    ASSERT_NE(monster, nullptr);
    for (int shot = 0; shot < 2; ++shot) {
        Shoot(monster);
        Frames(2);
        EXPECT_EQ(RobotBullets(), 3);
        // The second shot waits until the first one's bullets are gone; otherwise its count of 3
        // would include them.
        RunUntil([&] { return RobotBullets() == 0; }, 3);
        EXPECT_EQ(RobotBullets(), 0);
    }
    // Two shots of three bullets, all of them hitting.
    EXPECT_EQ(monster->hitCount, 6);
    ExpectNoErrors();
}

TEST_F(BulletSkillsBattleTest, ARicochetRunsThroughThreeMonsters) {
    ctrl->AddSkill("Skill_Bounding");
    Monster* a = Standing(6);
    // From a, b is 3 away and c about 3.9; from b, c is 2.5 away. Both b and c stand 3 beside the
    // line of fire, so a straight shot would miss them.
    Monster* b = Standing(6, 3);
    Monster* c = Standing(8.5f, 3);
    ASSERT_TRUE(a && b && c);
    Frames(2);
    Shoot(a);
    RunUntil([&] { return RobotBullets() == 0; }, 3);
    EXPECT_EQ(a->hitCount, 1);
    EXPECT_EQ(b->hitCount, 1);
    EXPECT_EQ(c->hitCount, 1);
    EXPECT_EQ(RobotBullets(), 0);
    ExpectNoErrors();
}

TEST_F(BulletSkillsBattleTest, AKillBringsTheBurstTheMineThePulseAndTheHeal) {
    for (const char* name : {"Skill_EMP", "Skill_DeadMavel", "Skill_DeadMine", "Skill_Vampire"}) ctrl->AddSkill(name);
    // Half health leaves room for the heal, 1.5% of full health, to show.
    robot->Status->Hp = robot->Status->Full_hp * 0.5f;
    const float hp = robot->Status->Hp;
    Monster* victim = Standing(8, 0, 1);
    Monster* left = Standing(8, -2.5f);
    Monster* right = Standing(9, 2.5f);
    ASSERT_TRUE(victim && left && right);
    // Shortens the stun that Standing gave. Both must be free before the shot, so that isStop
    // afterwards can only come from the kill.
    for (Monster* m : {left, right}) m->SetStun(0.01f);
    Frames(3);
    ASSERT_FALSE(left->isStop);
    Shoot(victim);
    RunUntil([&] { return victim->destroyed; }, 2);
    ASSERT_TRUE(victim->destroyed);
    // Counted right after the kill, before more frames can change what lies under the parent.
    EXPECT_EQ(Under("A_Effect_DeadMavel"), 8);
    EXPECT_EQ(Under("A_Effect_DeadMine"), 1);
    EXPECT_EQ(Under("A_Effect_EMP"), 1);
    EXPECT_NEAR(robot->Status->Hp, hp + robot->Status->Full_hp * 0.015f, 1e-2f);
    Frames(3);
    EXPECT_TRUE(left->isStop);
    EXPECT_TRUE(right->isStop);
    ExpectNoErrors();
}

}  // namespace
