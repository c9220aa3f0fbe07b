// The elemental colonies, panels and swords on the battle's robot among shipped monsters: what each
// strike deals and starts, the colony's contacts and stun draw, the spread of the circling objects and
// the stacks a release takes back.
#include <optional>

#include "engine/core/engine.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "game/skills/element_spells.h"
#include "game/skills/spell_fight_fixture.h"

namespace {

using Infos::ElementType;
using Infos::OverlapType;
using Action = Managers::EffectManager::ActionType;

class ElementSpellsTest : public korvane_test::SpellFightTest {
protected:
    // A copy of the named spell read from data, as a player takes it.
    std::shared_ptr<Skill_ElementSpell> Copy(const std::string& name, std::vector<float> data) {
        Register({korvane_test::SkillRow(name, OverlapType::Counting, 3, std::move(data))});
        auto copy = std::dynamic_pointer_cast<Skill_ElementSpell>(registry->FindSkill(name)->Skill->Clone());
        EXPECT_NE(copy, nullptr) << name;
        return copy;
    }
    // The angles of the shared list's live objects, in order.
    template <class T>
    static std::vector<float> Angles(const std::optional<std::vector<engine::Ref<T>>>& list) {
        std::vector<float> angles;
        if (list)
            for (const engine::Ref<T>& o : *list)
                if (!SkillOrbit::Gone(o.get())) angles.push_back(o->angle);
        return angles;
    }
    static bool Running(const Monster& monster, ElementCC kind) {
        return static_cast<bool>(monster.dotDamageRoutines[static_cast<size_t>(kind)]);
    }
};

// Attack 100, element bonus 0.1 (the alchemist's), part options 7 / 5 / 3 / 2 on bolt / fire / ice / toxic.
TEST_F(ElementSpellsTest, EachStrikeDealsAndStartsWhatItsElementAndKindSay) {
    robot->Status->Atk = 100;
    robot->alchemistRatio = 0.1f;
    for (ElementType e : {ElementType::Lighting, ElementType::Fire, ElementType::Ice, ElementType::Dark})
        ASSERT_FLOAT_EQ(robot->AddElementRatio(e), 0.1f);
    robot->Status->Op_Thunder_damage = 7;
    robot->Status->Op_Fire_damage = 5;
    robot->Status->Op_Ice_damage = 3;
    robot->Status->Op_Toxic_damage = 2;
    Monster* monster = Spawn({0, 0, 8});
    ASSERT_NE(monster, nullptr);
    struct FollowUp {
        ElementCC kind;
        float total, cycle, immunity;
        std::optional<float> chance;
        float dotDamage;  // of the damage-over-time record, or -1 for none
        bool first;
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
        // The bolt and fire colonies' element ratio adds its share of a basic attack of 0: nothing.
        {"Skill_BoltColony", {1, 0.6f, 0.2f, 0.1f, 1.5f}, 77, ElementType::Lighting, Action::LightningHit, false,
         FollowUp{ElementCC::Stun, 1.5f, 0, -1, 10.0f, -1, true}},
        {"Skill_FireColony", {1, 0.7f, 0.3f}, 75, ElementType::Fire, Action::FireHit, false, std::nullopt},
        {"Skill_IceColony", {1, 1, 0.3f, 2, 4}, 43, ElementType::None, Action::IceHit, true,
         FollowUp{ElementCC::Cooling, 2, 0, 6, std::nullopt, -1, true}},
        // The toxic colony's ratio (data 0) is read and unused, and it adds no part option.
        {"Skill_ToxicColony", {0.9f, 0.4f, 3, 1}, -1, ElementType::None, Action::PosionHit, true,
         FollowUp{ElementCC::Toxic, 3, 1, -1, std::nullopt, 50, false}},
        {"Skill_BoltPanel", {0.5f, 0.2f, 0.05f, 1}, 22, ElementType::Lighting, Action::LightningHit, true,
         FollowUp{ElementCC::Stun, 1, 0, -1, 5.0f, -1, false}},
        {"Skill_FirePanel", {0.5f, 0.3f}, 25, ElementType::Fire, Action::FireHit, true, std::nullopt},
        {"Skill_IcePanel", {0.5f, 0.2f, 2, 4}, 18, ElementType::None, std::nullopt, false,
         FollowUp{ElementCC::Cooling, 2, 0, 4, std::nullopt, -1, false}},
        {"Skill_ToxicPanel", {0.3f, 0.4f, 3, 1}, -1, ElementType::None, std::nullopt, false,
         FollowUp{ElementCC::Toxic, 3, 1, -1, std::nullopt, 17, false}},
        {"Skill_BoltSword", {0.6f, 0.2f, 0.05f, 1}, 25, ElementType::Lighting, Action::LightningHit, true,
         FollowUp{ElementCC::Stun, 1, 0, -1, 5.0f, -1, false}},
        {"Skill_FireSword", {0.6f, 0.3f}, 29, ElementType::Fire, Action::FireHit, true, std::nullopt},
        {"Skill_IceSword", {0.6f, 0.2f, 2, 4}, 21, ElementType::None, std::nullopt, false,
         FollowUp{ElementCC::Cooling, 2, 0, 6, std::nullopt, -1, false}},
        {"Skill_ToxicSword", {0.35f, 0.4f, 3, 1}, -1, ElementType::None, std::nullopt, false,
         FollowUp{ElementCC::Toxic, 3, 1, -1, std::nullopt, 19.5f, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Skill_ElementSpell> spell = Copy(c.name, c.data);
        ASSERT_NE(spell, nullptr);
        const ElementStrike strike = spell->Strike(*robot, *monster);
        korvane_test::ExpectStrike(strike, c);
        if (!c.followUp) continue;
        if (strike.hit) {
            EXPECT_EQ(strike.followUpFirst, c.followUp->first);
        }
    }
    EXPECT_FALSE(log.Contains("_Data 없음"));
}

// A missile's contact: only monsters count; the dead are left alone (but for the toxic colony, which
// does not look); once the robot is gone nothing counts.
TEST_F(ElementSpellsTest, ColonyTriggersStrikeOnlyLiveMonstersOfARobotInPlay) {
    robot->Status->Atk = 100;
    struct Case {
        const char* name;
        std::vector<float> data;
        bool touchesTheDead;
    };
    const Case cases[] = {{"Skill_BoltColony", {1, 0.6f, 0.2f, 0, 1.5f}, false},
                          {"Skill_FireColony", {1, 0.7f, 0.3f}, false},
                          {"Skill_IceColony", {1, 1, 0.3f, 2, 4}, false},
                          {"Skill_ToxicColony", {0.4f, 0.4f, 3, 1}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto colony = std::dynamic_pointer_cast<Skill_ElementColony>(Copy(c.name, c.data));
        ASSERT_NE(colony, nullptr);
        Monster* monster = Spawn({0, 0, 8});
        engine::Collider* body = monster->GetComponent<engine::Collider>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(colony->Trigger(robot, robot->GetComponentInChildren<engine::Collider>()));
        EXPECT_FALSE(colony->Trigger(nullptr, body));

        const float hp = monster->currentHp;
        monster->destroyed = true;
        EXPECT_TRUE(colony->Trigger(robot, body));
        EXPECT_EQ(Running(*monster, ElementCC::Toxic) || Running(*monster, ElementCC::Cooling), c.touchesTheDead);
        EXPECT_FLOAT_EQ(monster->currentHp, hp);

        Monster* live = Spawn({3, 0, 8});
        const float liveHp = live->currentHp;
        EXPECT_TRUE(colony->Trigger(robot, live->GetComponent<engine::Collider>()));
        Frames(70);  // a second of damage over time
        EXPECT_LT(live->currentHp, liveHp);
    }
}

// A stored stun value of 0.01 is a 1 percent chance times the monster's susceptibility, against a draw
// of 0 to 99.
TEST_F(ElementSpellsTest, TheBoltStunDrawIsThePercentTimesTheSusceptibility) {
    auto colony = std::dynamic_pointer_cast<Skill_ElementColony>(Copy("Skill_BoltColony", {1, 0, 0.2f, 0.01f, 1.5f}));
    ASSERT_NE(colony, nullptr);
    // A seed whose next draw is r, for each r asked below.
    auto seedDrawing = [](int r) {
        for (uint64_t seed = 1; seed < 100000; ++seed) {
            engine::Random probe(seed);
            if (probe.Range(0, 100) == r) return seed;
        }
        ADD_FAILURE() << "no seed draws " << r;
        return uint64_t{0};
    };
    struct Case {
        int draw;
        float susceptibility;
        bool stunned;
    } cases[] = {{0, 1, true}, {1, 1, false}, {0, 2, true}, {1, 2, true}, {2, 2, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "draw " << c.draw << " susceptibility " << c.susceptibility);
        Monster* monster = Spawn({0, 0, 8});
        monster->Sturn_Ratio = c.susceptibility;
        const ElementStrike strike = colony->Strike(*robot, *monster);
        engine::Random::Game().Seed(seedDrawing(c.draw));
        strike.Apply(*monster);
        EXPECT_EQ(Running(*monster, ElementCC::Stun), c.stunned);
        engine::DestroyImmediate(monster->sceneObject());
    }
}

// All circling objects of a list share the circle: the j-th of L at (360 div L) × j.
TEST_F(ElementSpellsTest, CirclingObjectsSpreadOverTheWholeListWithIntegerSteps) {
    Register({korvane_test::SkillRow("Skill_BoltSword", OverlapType::Counting, 3, {0.6f, 0.2f, 0.05f, 1}),
              korvane_test::SkillRow("Skill_FireSword", OverlapType::Counting, 3, {0.6f, 0.3f})});
    ctrl->AddSkill("Skill_BoltSword");
    EXPECT_EQ(Angles(Skill_Spell::swordSkills), (std::vector<float>{180, 360}));
    ctrl->AddSkill("Skill_FireSword");
    EXPECT_EQ(Angles(Skill_Spell::swordSkills), (std::vector<float>{90, 180, 270, 360}));
    ctrl->ReleaseSkill("Skill_FireSword");
    EXPECT_EQ(Angles(Skill_Spell::swordSkills), (std::vector<float>{180, 360}));
    for (const engine::Ref<SkillSword>& sword : *Skill_Spell::swordSkills)
        if (sword) {
            EXPECT_EQ(sword->elementType, ElementType::Lighting);
        }
    EXPECT_EQ(Angles(Skill_Spell::panelSkills), std::vector<float>{});

    struct Case {
        int count;
        std::vector<float> angles;
    } cases[] = {{3, {120, 240, 360}}, {7, {51, 102, 153, 204, 255, 306, 357}}};
    for (const Case& c : cases) {
        Skill_Spell::ClearList();
        auto panels = Skill::Make<Skill_FirePanel>();
        panels->count = c.count;
        panels->ApplySkill(robot);
        EXPECT_EQ(Angles(Skill_Spell::panelSkills), c.angles) << c.count;
    }

    // A panel destroyed meanwhile is not counted in the next spread.
    Skill_Spell::ClearList();
    auto first = Skill::Make<Skill_IcePanel>();
    first->ApplySkill(robot);
    engine::Destroy(Skill_Spell::panelSkills->front()->sceneObject());
    Skill::Make<Skill_IcePanel>()->ApplySkill(robot);
    EXPECT_EQ(Angles(Skill_Spell::panelSkills), (std::vector<float>{120, 240, 360}));
}

// Panels and swords come and go per stack; a colony runs until its last stack goes.
TEST_F(ElementSpellsTest, ReleasesTakeBackWhatTheirStackGave) {
    Register({korvane_test::SkillRow("Skill_ToxicPanel", OverlapType::Counting, 3, {0.3f, 0.4f, 3, 1}),
              korvane_test::SkillRow("Skill_IceColony", OverlapType::Counting, 2, {1, 1, 0.3f, 2, 4})});
    struct Step {
        bool take;
        size_t panels;
    } steps[] = {{true, 2}, {true, 4}, {false, 2}, {false, 0}};
    for (const Step& step : steps) {
        if (step.take)
            ctrl->AddSkill("Skill_ToxicPanel");
        else
            ctrl->ReleaseSkill("Skill_ToxicPanel");
        EXPECT_EQ(Angles(Skill_Spell::panelSkills).size(), step.panels);
    }

    const auto slot = static_cast<size_t>(ElementType::Ice);
    ctrl->AddSkill("Skill_IceColony");
    ctrl->AddSkill("Skill_IceColony");
    EXPECT_TRUE(robot->colonyRoutines[slot]);
    ctrl->ReleaseSkill("Skill_IceColony");
    EXPECT_TRUE(robot->colonyRoutines[slot]);
    ctrl->ReleaseSkill("Skill_IceColony");
    EXPECT_FALSE(robot->colonyRoutines[slot]);
}

// The objects a spell left behind do nothing once their robot is gone.
TEST_F(ElementSpellsTest, ObjectsOfAGoneRobotDoNothing) {
    robot->Status->Atk = 100;
    Register({korvane_test::SkillRow("Skill_FireSword", OverlapType::Counting, 3, {0.6f, 0.3f})});
    ctrl->AddSkill("Skill_FireSword");
    ASSERT_FALSE(Skill_Spell::swordSkills->empty());
    std::function<void(Monster*)> action = Skill_Spell::swordSkills->front()->action;
    Monster* monster = Spawn({0, 0, 8});
    const float hp = monster->currentHp;
    battle->RoboPlayer = nullptr;
    engine::DestroyImmediate(robot->sceneObject());
    robot = nullptr;
    action(monster);
    EXPECT_FLOAT_EQ(monster->currentHp, hp);
}

TEST_F(ElementSpellsTest, AColonyPeriodAtOrBelowZeroIsLoggedAndKeepsTheDefault) {
    auto colony = std::dynamic_pointer_cast<Skill_ElementColony>(Copy("Skill_FireColony", {0, 0.7f, 0.3f}));
    ASSERT_NE(colony, nullptr);
    EXPECT_FLOAT_EQ(colony->cycle, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Skill_FireColony: cycle"));
    log.Clear();
}

}  // namespace
