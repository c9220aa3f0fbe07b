// The elemental, defence and movement spells in a headless battle: the packed bundles, the shipped skill
// table registered by the battle driver, the content's robot and monsters from chapter 1. Each spell,
// taken by name, acts within ten seconds of frames.
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "game/combat/projectile.h"
#include "game/skills/element_spells.h"
#include "game/skills/skill_shield.h"
#include "game/skills/spell_fight_fixture.h"

namespace {

using Infos::ElementType;

class SpellsBattleTest : public korvane_test::SpellFightTest {
protected:
    // The angles of the live objects of a shared list of one element, in order.
    template <class T>
    static std::vector<float> Angles(const std::optional<std::vector<engine::Ref<T>>>& list,
                                     std::optional<ElementType> element = std::nullopt) {
        std::vector<float> angles;
        if (list)
            for (const engine::Ref<T>& o : *list) {
                if (SkillOrbit::Gone(o.get())) continue;
                if constexpr (std::is_base_of_v<SkillElementOrbit, T>)
                    if (element && o->elementType != *element) continue;
                angles.push_back(o->angle);
            }
        return angles;
    }
};

TEST_F(SpellsBattleTest, EachSpellTakenByNameActsWithinTenSeconds) {
    ASSERT_NE(PlaceFromChapterOne("RangedBasic", {0, 0, 3}), nullptr);
    for (const engine::Vector3& at : {engine::Vector3(-6, 0, 4), engine::Vector3(6, 0, 4)}) Spawn(at);
    Frames(1);
    // The spells are watched, not the fight: nobody dies meanwhile.
    robot->IgnoreHit = true;
    for (Monster* monster : battle->GetMonsters()) monster->fullHp = monster->currentHp = 1e7f;
    const char* colonies[] = {"Skill_BoltColony", "Skill_FireColony", "Skill_IceColony", "Skill_ToxicColony"};
    const char* others[] = {"Skill_BoltPanel", "Skill_FirePanel", "Skill_IcePanel", "Skill_ToxicPanel",
                            "Skill_BoltSword", "Skill_FireSword", "Skill_IceSword", "Skill_ToxicSword",
                            "Skill_Alchemist", "Skill_Awakening", "Skill_Barrier", "Skill_ExtraLife",
                            "Skill_FrontGrenade", "Skill_MindCtrl", "Skill_ShadowClone", "Skill_Shield",
                            "Skill_WallWalker", "Skill_WaterWalker"};
    for (const char* name : colonies) ctrl->AddSkill(name);
    for (const char* name : others) ctrl->AddSkill(name);
    for (const char* name : colonies) EXPECT_NE(ctrl->FindHasSkill(name), nullptr) << name;
    for (const char* name : others) EXPECT_NE(ctrl->FindHasSkill(name), nullptr) << name;

    // Missiles landing within reach of a monster, per element word; the barrier and grenades seen.
    std::set<std::string> missilesNearMonsters;
    bool barrierSeen = false, grenadeSeen = false;
    const float reach = 4 * std::sqrt(2.0f) + 0.5f;
    for (int frame = 0; frame < 612; ++frame) {
        Frames(1);
        barrierSeen = barrierSeen || robot->Barrier;
        engine::Transform* parent = battle->bulletParent.get();
        for (int i = 0; i < parent->childCount(); ++i) {
            engine::SceneObject* o = parent->GetChild(i)->sceneObject();
            grenadeSeen = grenadeSeen || (o->name().starts_with("A_Bullet_Grenade_1") && o->GetComponent<Bullet>());
            for (const char* word : {"Bolt", "Fire", "Ice", "Dark"}) {
                if (!o->name().starts_with(std::string("A_Effect_Missile_") + word)) continue;
                for (Monster* monster : battle->GetMonsters()) {
                    engine::Vector3 d = o->transform()->position() - monster->transform()->position();
                    d.y = 0;
                    if (d.magnitude() <= reach) missilesNearMonsters.insert(word);
                }
            }
        }
    }
    EXPECT_EQ(missilesNearMonsters, (std::set<std::string>{"Bolt", "Dark", "Fire", "Ice"}));
    EXPECT_TRUE(barrierSeen);
    EXPECT_TRUE(grenadeSeen);

    // Two objects of each element in each list, spread over the whole list.
    const std::vector<float> eight = {45, 90, 135, 180, 225, 270, 315, 360};
    EXPECT_EQ(Angles(Skill_Spell::panelSkills), eight);
    EXPECT_EQ(Angles(Skill_Spell::swordSkills), eight);
    for (ElementType e : {ElementType::Lighting, ElementType::Fire, ElementType::Ice, ElementType::Dark}) {
        EXPECT_EQ(Angles(Skill_Spell::panelSkills, e).size(), 2u);
        EXPECT_EQ(Angles(Skill_Spell::swordSkills, e).size(), 2u);
    }
    EXPECT_EQ(Angles(Skill_Spell::shieldSkills), (std::vector<float>{120, 240, 360}));
    EXPECT_TRUE(robot->ShieldAction);

    const Infos::SkillInfo* alchemist = registry->FindSkill("Skill_Alchemist");
    EXPECT_FLOAT_EQ(robot->alchemistRatio, alchemist->skill_Datas[0].data);
    EXPECT_TRUE(battle->awakening);
    EXPECT_TRUE(robot->ExtraLife);
    EXPECT_TRUE(robot->IsMindCtrl);
    EXPECT_TRUE(robot->Status->isShadowClone);
    EXPECT_TRUE(robot->WallWalker());
    EXPECT_TRUE(PairIgnored("Wall_Pass"));
    EXPECT_TRUE(robot->WaterWalker);
    EXPECT_TRUE(PairIgnored("Floor_Pass"));
    EXPECT_FALSE(log.Contains("_Data 없음"));
    for (const engine::LogLine& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
