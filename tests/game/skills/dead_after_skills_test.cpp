// The dead-after skills on the battle's robot among shipped monsters: which kills run them, the burst's
// directions, the pulse's stun, the mine's hits, the pets' chance, the vampire's heal and the part options
// the skills take over once. The gun pets are built with the skill objects: doubles stand in.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/combat/collider_check.h"
#include "game/combat/projectile.h"
#include "game/combat/splash_hit.h"
#include "game/skills/dead_after_skills.h"
#include "game/skills/skill_pet.h"
#include "game/skills/spell_fight_fixture.h"

namespace {

using engine::Vector3;
using Infos::OverlapType;

class DeadAfterSkillsTest : public korvane_test::SpellFightTest {
protected:
    struct PetCall {
        std::string kind;
        float lifeTime, damage;
    };
    void SetUp() override {
        SpellFightTest::SetUp();
        SkillPet::hooks.create_Laser = [this](float lifeTime, float damage) {
            pets.push_back({"laser", lifeTime, damage});
            return nullptr;
        };
        SkillPet::hooks.create_Machinegun = [this](float lifeTime, float damage) {
            pets.push_back({"machinegun", lifeTime, damage});
            return nullptr;
        };
    }
    void TearDown() override {
        SkillPet::hooks = {};
        SpellFightTest::TearDown();
    }
    // A copy of the row as a player takes it.
    template <class T>
    std::shared_ptr<T> Copy(const std::string& name, std::vector<float> data) {
        Register({korvane_test::SkillRow(name, OverlapType::OnlyOne, 1, std::move(data))});
        auto copy = std::dynamic_pointer_cast<T>(registry->FindSkill(name)->Skill->Clone());
        EXPECT_NE(copy, nullptr) << name;
        return copy;
    }
    static Infos::DamageInfoPtr Kill(float basicAtk, Infos::ObjectType atker = Infos::ObjectType::Player) {
        Infos::DamageInfoPtr record = Infos::DamageInfo::Create();
        record->Atker = atker;
        record->BasicAtk = basicAtk;
        record->Damage = 1e9f;
        return record;
    }
    std::vector<engine::SceneObject*> Under(const std::string& prefix) const {
        std::vector<engine::SceneObject*> found;
        engine::Transform* parent = battle->bulletParent.get();
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::SceneObject* o = parent->GetChild(i)->sceneObject();
            if (o->name().starts_with(prefix)) found.push_back(o);
        }
        return found;
    }
    static float Degrees(const Vector3& dir) {
        const float d = std::atan2(dir.x, dir.z) * 180 / 3.14159265f;
        return d < -1e-3f ? d + 360 : std::max(0.0f, d);
    }
    Monster* Sturdy(const Vector3& at) {
        Monster* m = Spawn(at);
        if (m) m->fullHp = m->currentHp = 1e7f;
        return m;
    }

    std::vector<PetCall> pets;
};

// Only the player's own kills run the skills: not the pilot's active skill, the skills' own objects or
// the elemental strikes (attacker None).
TEST_F(DeadAfterSkillsTest, OnlyThePlayersOwnKillsRunTheSkills) {
    Register({korvane_test::SkillRow("Skill_DeadMavel", OverlapType::OnlyOne, 1, {8, 10, 0.3f}),
              korvane_test::SkillRow("Skill_DeadMine", OverlapType::OnlyOne, 1, {1}),
              korvane_test::SkillRow("Skill_EMP", OverlapType::OnlyOne, 1, {2}),
              korvane_test::SkillRow("Skill_LaserPet", OverlapType::OnlyOne, 1, {8, 1, 0.5f}),
              korvane_test::SkillRow("Skill_MachineGunPet", OverlapType::OnlyOne, 1, {10, 1, 0.4f}),
              korvane_test::SkillRow("Skill_Vampire", OverlapType::OnlyOne, 1, {0.015f})});
    for (const char* name : {"Skill_DeadMavel", "Skill_DeadMine", "Skill_EMP", "Skill_LaserPet",
                             "Skill_MachineGunPet", "Skill_Vampire"})
        ctrl->AddSkill(name);
    robot->Status->Hp = robot->Status->Full_hp * 0.5f;
    struct Case {
        const char* what;
        Infos::ObjectType atker;
        bool activeSkill;
        bool runs;
    } cases[] = {{"active skill", Infos::ObjectType::Player, true, false},
                 {"skill object", Infos::ObjectType::SkillObject, false, false},
                 {"no attacker", Infos::ObjectType::None, false, false},
                 {"the player", Infos::ObjectType::Player, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Monster* monster = Spawn({0, 0, 8});
        const float hp = robot->Status->Hp;
        Infos::DamageInfoPtr record = Kill(100, c.atker);
        record->ActiveSkill = c.activeSkill;
        monster->SetHit(record);
        ASSERT_TRUE(monster->destroyed);
        EXPECT_EQ(Under("A_Effect_DeadMavel").size(), c.runs ? 8u : 0u);
        EXPECT_EQ(Under("A_Effect_DeadMine").size(), c.runs ? 1u : 0u);
        EXPECT_EQ(Under("A_Effect_EMP").size(), c.runs ? 1u : 0u);
        EXPECT_EQ(pets.size(), c.runs ? 2u : 0u);
        EXPECT_EQ(robot->Status->Hp > hp, c.runs);
        Frames(1);
    }
    ASSERT_EQ(pets.size(), 2u);
    EXPECT_EQ(pets[0].kind, "laser");
    EXPECT_FLOAT_EQ(pets[0].lifeTime, 8);
    EXPECT_FLOAT_EQ(pets[0].damage, 50);
    EXPECT_EQ(pets[1].kind, "machinegun");
    EXPECT_FLOAT_EQ(pets[1].lifeTime, 10);
    EXPECT_FLOAT_EQ(pets[1].damage, 40);
}

// The burst goes out at whole-degree steps of the world's forward axis whatever the monster's facing,
// with its own record.
TEST_F(DeadAfterSkillsTest, TheBurstSpreadsEvenlyFromTheWorldsForwardAxis) {
    Monster* monster = Sturdy({2, 0, 8});
    monster->transform()->SetRotation(engine::Quaternion::Euler(0, 73, 0));
    struct Case {
        float count;
        std::vector<float> degrees;
    } cases[] = {{8, {0, 45, 90, 135, 180, 225, 270, 315}},
                 {3, {0, 120, 240}},
                 {7, {0, 51, 102, 153, 204, 255, 306}},
                 {0, {}},
                 {-2, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        auto burst = Copy<Skill_DeadMavel>("Skill_DeadMavel", {c.count, 12, 0.3f});
        burst->DeadAfterSkill(monster->transform(), Kill(50));
        std::vector<float> degrees;
        for (engine::SceneObject* o : Under("A_Effect_DeadMavel")) {
            Bullet* b = o->GetComponent<Bullet>();
            ASSERT_NE(b, nullptr);
            degrees.push_back(std::round(Degrees(b->direction)));
            EXPECT_NEAR(b->DmgInfo->Damage, 15, 1e-3f);
            EXPECT_EQ(b->DmgInfo->Atker, Infos::ObjectType::SkillObject);
            EXPECT_TRUE(b->DmgInfo->IgnoreCritical);
            EXPECT_FLOAT_EQ(b->Speed, 12);
            EXPECT_TRUE(b->Skills.empty());
            EXPECT_LT((o->transform()->position() - monster->transform()->position()).magnitude(), 1e-3f);
            engine::DestroyImmediate(o);
        }
        std::sort(degrees.begin(), degrees.end());
        EXPECT_EQ(degrees, c.degrees);
    }
}

// The pulse stuns the monsters entering it for cycle seconds with the lightning effect on them; the
// killing record goes on unchanged, so a burst held after it still deals its share of the basic attack.
TEST_F(DeadAfterSkillsTest, ThePulseStunsEntrantsAndLeavesTheKillingRecordAlone) {
    Register({korvane_test::SkillRow("Skill_EMP", OverlapType::OnlyOne, 1, {1.5f}),
              korvane_test::SkillRow("Skill_DeadMavel", OverlapType::OnlyOne, 1, {8, 10, 0.3f})});
    ctrl->AddSkill("Skill_EMP");
    ctrl->AddSkill("Skill_DeadMavel");
    Monster* victim = Spawn({0, 0, 8});
    Monster* near = Sturdy({2, 0, 8});
    Monster* far = Sturdy({0, 0, 20});
    Frames(2);
    const Infos::DamageInfoPtr record = Kill(60);
    victim->SetHit(record);
    ASSERT_TRUE(victim->destroyed);
    EXPECT_EQ(record->DmgType, Infos::DamageType::Basic);
    EXPECT_FLOAT_EQ(record->CommonValue, 0);
    ASSERT_EQ(Under("A_Effect_EMP").size(), 1u);
    for (engine::SceneObject* o : Under("A_Effect_DeadMavel")) {
        Bullet* b = o->GetComponent<Bullet>();
        EXPECT_NEAR(b->DmgInfo->Damage, 18, 1e-3f);
        EXPECT_NE(b->DmgInfo->DmgType, Infos::DamageType::Stun);
        engine::DestroyImmediate(o);  // the burst is not what is watched here
    }
    const float nearHp = near->currentHp;
    Frames(5);
    EXPECT_TRUE(near->isStop);
    EXPECT_FALSE(far->isStop);
    EXPECT_FLOAT_EQ(near->currentHp, nearHp);  // stunned, not hurt
    bool lightning = false;
    for (int i = 0; i < near->transform()->childCount(); ++i)
        lightning = lightning || near->transform()->GetChild(i)->sceneObject()->name().starts_with("LightningLoop");
    EXPECT_TRUE(lightning);
    RunUntil([&] { return !near->isStop; }, 3);
    EXPECT_FALSE(near->isStop);
    RunUntil([&] { return Under("A_Effect_EMP").empty(); }, 2);
    EXPECT_TRUE(Under("A_Effect_EMP").empty());

    // Called with a record of its own, the pulse writes the stun into a copy of it.
    auto emp = HeldAs<Skill_EMP>("Skill_EMP");
    ASSERT_NE(emp, nullptr);
    const Infos::DamageInfoPtr kept = Kill(60);
    emp->DeadAfterSkill(far->transform(), kept);
    EXPECT_EQ(kept->DmgType, Infos::DamageType::Basic);
    EXPECT_FLOAT_EQ(kept->CommonValue, 0);
    ASSERT_EQ(Under("A_Effect_EMP").size(), 1u);
    auto* splash = Under("A_Effect_EMP")[0]->GetComponentInChildren<SplashHit>();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->dmgInfo, nullptr);
    EXPECT_NE(splash->dmgInfo, kept);
    EXPECT_EQ(splash->dmgInfo->DmgType, Infos::DamageType::Stun);
    EXPECT_FLOAT_EQ(splash->dmgInfo->CommonValue, 1.5f);
    EXPECT_FLOAT_EQ(splash->dmgInfo->BasicAtk, 60);
    EXPECT_FLOAT_EQ(splash->dmgRatio, 0.5f);
}

// Each monster entering the mine is hit by the robot's attack of that moment; anything else is let by.
TEST_F(DeadAfterSkillsTest, TheMineHitsEachEntrantWithTheAttackOfTheMoment) {
    auto mine = Copy<Skill_DeadMine>("Skill_DeadMine", {0.5f});
    ctrl->AddSkill("Skill_DeadMine");  // held, to show that the mine's own kills do not chain
    Monster* victim = Sturdy({0, 0, 8});
    mine->DeadAfterSkill(victim->transform(), Kill(10));
    const std::vector<engine::SceneObject*> placed = Under("A_Effect_DeadMine");
    ASSERT_EQ(placed.size(), 1u);
    auto* relay = placed[0]->GetComponentInChildren<ColliderCheck>();
    ASSERT_NE(relay, nullptr);
    ASSERT_TRUE(relay->enterTriggerAction);
    Monster* first = Sturdy({5, 0, 8});
    Monster* second = Sturdy({-5, 0, 8});
    for (Monster* m : {first, second}) {
        m->myElementType = Infos::ElementType::None;
        m->fullHp = m->currentHp = 1000;
    }
    robot->Status->Atk = 100;
    EXPECT_TRUE(relay->enterTriggerAction(first->GetComponent<engine::Collider>()));
    robot->Status->Atk = 300;
    EXPECT_TRUE(relay->enterTriggerAction(second->GetComponent<engine::Collider>()));
    EXPECT_FLOAT_EQ(first->currentHp, 950);
    EXPECT_FLOAT_EQ(second->currentHp, 850);
    EXPECT_FALSE(relay->enterTriggerAction(nullptr));
    EXPECT_TRUE(relay->enterTriggerAction(robot->GetComponentInChildren<engine::Collider>()));
    // The mine's hits name the skill object: a kill by them does not chain.
    first->currentHp = 1;
    EXPECT_TRUE(relay->enterTriggerAction(first->GetComponent<engine::Collider>()));
    EXPECT_TRUE(first->destroyed);
    EXPECT_EQ(Under("A_Effect_DeadMine").size(), 1u);
    // Placed only for the player's kills.
    mine->DeadAfterSkill(victim->transform(), Kill(10, Infos::ObjectType::SkillObject));
    EXPECT_EQ(Under("A_Effect_DeadMine").size(), 1u);
}

// A shipped mine stays for its template's time and hits the monsters walking in.
TEST_F(DeadAfterSkillsTest, APlacedMineStaysAndCatchesMonstersWalkingIn) {
    auto mine = Copy<Skill_DeadMine>("Skill_DeadMine", {1});
    Monster* walker = Sturdy({0, 0, 14});
    walker->SetStun(30);  // it goes only where the test puts it
    mine->DeadAfterSkill(walker->transform(), Kill(10));
    walker->transform()->SetPosition({0, 0, 20});
    Frames(2);
    const int hits = walker->hitCount;
    walker->transform()->SetPosition({0, 0, 14});
    Frames(3);
    EXPECT_EQ(walker->hitCount, hits + 1);
    EXPECT_TRUE(RunUntil([&] { return Under("A_Effect_DeadMine").empty(); }, 9) > 6);
}

// A pet chance of 0.2 brings about one pet in five kills, seeded; 0 never.
TEST_F(DeadAfterSkillsTest, PetChancesOverAThousandKills) {
    for (float chance : {0.2f, 0.0f}) {
        SCOPED_TRACE(chance);
        pets.clear();
        auto laser = Copy<Skill_LaserPet>("Skill_LaserPet", {8, chance, 0.5f});
        Monster* monster = Sturdy({0, 0, 8});
        for (int i = 0; i < 1000; ++i) laser->DeadAfterSkill(monster->transform(), Kill(100));
        if (chance > 0) {
            EXPECT_GT(pets.size(), 160u);
            EXPECT_LT(pets.size(), 240u);
        } else {
            EXPECT_TRUE(pets.empty());
        }
        for (const PetCall& p : pets) {
            EXPECT_EQ(p.kind, "laser");
            EXPECT_FLOAT_EQ(p.lifeTime, 8);
            EXPECT_FLOAT_EQ(p.damage, 50);
        }
    }
}

// The vampire heals 1.5 percent of the maximum per kill, never past it; the kill-recovery option at 10
// adds one percent.
TEST_F(DeadAfterSkillsTest, TheVampireHealsAShareOfTheMaximum) {
    auto vampire = Copy<Skill_Vampire>("Skill_Vampire", {0.015f});
    RoboStatus& s = *robot->Status;
    Monster* monster = Sturdy({0, 0, 8});
    struct Case {
        float option, from, to;  // hit points as shares of the maximum
    } cases[] = {{0, 0.5f, 0.515f}, {0, 0.99f, 1}, {10, 0.5f, 0.525f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " from " << c.from);
        s.Op_KillMonsterRecovery = c.option;
        s.Hp = s.Full_hp * c.from;
        vampire->DeadAfterSkill(monster->transform(), Kill(100));
        EXPECT_NEAR(s.Hp, s.Full_hp * c.to, 1e-2f);
    }
}

// Taking a pet or vampire skill moves its part option into the stat once.
TEST_F(DeadAfterSkillsTest, TakingASkillMovesItsOptionOnce) {
    RoboStatus& s = *robot->Status;
    s.Op_Laser_def_ranged = 5;
    s.Op_Machinegun_def_melee = 4;
    s.Op_Drain_health = 30;
    const float ranged = s.def_ranged, melee = s.def_melee, fullHp = s.full_hp;
    Register({korvane_test::SkillRow("Skill_LaserPet", OverlapType::OnlyOne, 1, {8, 0.2f, 0.5f}),
              korvane_test::SkillRow("Skill_MachineGunPet", OverlapType::OnlyOne, 1, {10, 0.2f, 0.4f}),
              korvane_test::SkillRow("Skill_Vampire", OverlapType::OnlyOne, 1, {0.015f})});
    for (int twice = 0; twice < 2; ++twice)
        for (const char* name : {"Skill_LaserPet", "Skill_MachineGunPet", "Skill_Vampire"}) ctrl->AddSkill(name);
    EXPECT_FLOAT_EQ(s.def_ranged, ranged + 5);
    EXPECT_FLOAT_EQ(s.def_melee, melee + 4);
    EXPECT_FLOAT_EQ(s.full_hp, fullHp + 30);
    EXPECT_FLOAT_EQ(s.Op_Laser_def_ranged, 0);
    EXPECT_FLOAT_EQ(s.Op_Machinegun_def_melee, 0);
    EXPECT_FLOAT_EQ(s.Op_Drain_health, 0);
}

// With the robot gone the mine lets everything by, the heal and the transfers do nothing, and each copy
// says so once.
TEST_F(DeadAfterSkillsTest, WithTheRobotGoneTheSkillsDoNothing) {
    auto mine = Copy<Skill_DeadMine>("Skill_DeadMine", {1});
    auto vampire = Copy<Skill_Vampire>("Skill_Vampire", {0.015f});
    Monster* monster = Sturdy({0, 0, 8});
    robot->Status->Op_Drain_health = 30;
    battle->RoboPlayer = nullptr;
    log.Clear();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(mine->EnterCheck(monster->GetComponent<engine::Collider>()));
        vampire->DeadAfterSkill(monster->transform(), Kill(100));
    }
    EXPECT_EQ(monster->hitCount, 0);
    Register({korvane_test::SkillRow("Skill_Vampire", OverlapType::OnlyOne, 1, {0.015f})});
    registry->FindSkill("Skill_Vampire")->Skill->Clone();
    EXPECT_FLOAT_EQ(robot->Status->Op_Drain_health, 30);
    int said = 0;
    for (const engine::LogLine& line : log.Lines()) said += line.text.find("no robot in play") != std::string::npos;
    EXPECT_EQ(said, 3);
    log.Clear();
    battle->RoboPlayer = robot;
}

}  // namespace
