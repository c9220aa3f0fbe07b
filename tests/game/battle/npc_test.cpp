// The field characters from the shipped bundle "npc": each kind's model placed and turned, the kinds
// without one refused; walking into one opens its panel once, paused, and the panel's close hides the
// talk box; the greeting after the first stage; the supply plane's four rewards and its lifetime.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "game/battle/npc.h"
#include "game/battle_ui/npc_panel_fixture.h"
#include "game/battle_ui/support_panel_hana.h"
#include "game/data/data_enums.h"

namespace {

using engine::Vector3;
using NpcType = Npc::NpcType;

// Adds nothing to the panel fixture; it gives these tests a suite name of their own.
class NpcTest : public korvane_test::NpcPanelTest {};

TEST_F(NpcTest, CreatePlacesTheKindsModelTurnedToTheReference) {
    engine::Transform* reference = engine::SceneObject::Create("NpcPoint")->transform();
    reference->SetLocalEulerAngles({0, 90, 0});
    const struct {
        NpcType type;
        bool made;
    } cases[] = {
        {NpcType::None, false},         {NpcType::Broker, true},     {NpcType::Management, true},
        {NpcType::Operator, true},      {NpcType::Sercretary, true}, {NpcType::Supply, true},
        {NpcType::Supply_Plane, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Without clearing, the error from a refused kind would still be in the log and satisfy
        // the next refusal.
        log.Clear();
        // The position comes from the last argument, while the reference gives only the turn, here
        // 90 degrees about the vertical axis. Supply_Plane is refused here because the plane has
        // its own factory, CreateSupplyJackie.
        Npc* npc = Npc::Create(c.type, driver->monsterParent.get(), reference, {1, 0, 4});
        if (!c.made) {
            EXPECT_EQ(npc, nullptr);
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No character of kind"));
            continue;
        }
        ASSERT_NE(npc, nullptr);
        EXPECT_EQ(npc->myType, c.type);
        EXPECT_EQ(npc->transform()->parent(), driver->monsterParent.get());
        ExpectNear(npc->transform()->position(), {1, 0, 4});
        EXPECT_NEAR(npc->transform()->eulerAngles().y, 90, 1e-3f);
        EXPECT_NEAR(npc->transform()->eulerAngles().x, 0, 1e-3f);
    }
    // The characters made in the loop are all still in the field, and the two refused kinds left
    // nothing behind: seven cases give five.
    EXPECT_EQ(driver->GetFieldNpc().size(), 5u);
}

TEST_F(NpcTest, WalkingInTwiceOpensOnePausedPanelWhoseCloseHidesTheTalkBox) {
    Npc* hana = Npc::Create(NpcType::Operator, driver->monsterParent.get(), nullptr, {0, 0, 6});
    ASSERT_NE(hana, nullptr);
    ASSERT_TRUE(hana->npcTalkBox);
    // The box is switched on by hand so that its hiding at the end can be seen.
    hana->npcTalkBox->SetActive(true);
    Frames(5);
    EXPECT_FALSE(ContainerOpen()) << "the robot is not there yet";

    robot->transform()->SetPosition({0, 0, 6});
    Frames(5);
    ASSERT_TRUE(ContainerOpen());
    EXPECT_TRUE(hana->pass);
    EXPECT_EQ(engine::Time::timeScale(), 0) << "play pauses while the panel is open";
    SupportPanel_Hana* panel = engine::FindObjectOfType<SupportPanel_Hana>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->sceneObject()->activeInHierarchy());

    panel->OnClickSkill_1();
    // Play is paused at time scale 0, so the panel's closing wait has to run on real time. 40
    // frames at 60 per second are about 0.67 s, enough for the half second.
    Frames(40);  // the panel's half real second
    EXPECT_FALSE(ContainerOpen());
    EXPECT_EQ(engine::Time::timeScale(), 1) << "play resumes";
    EXPECT_FALSE(hana->npcTalkBox->activeSelf()) << "the after-action hides the talk box";

    // The robot has to leave and come back for a new contact to begin. The event has already been
    // spent, so the second contact opens nothing.
    robot->transform()->SetPosition({0, 0, 0});
    Frames(5);
    robot->transform()->SetPosition({0, 0, 6});
    Frames(5);
    EXPECT_FALSE(ContainerOpen()) << "a character's event comes once";
}

TEST_F(NpcTest, GreetsOnceAfterTheFirstStage) {
    // The operator's line comes from one draw of 0 to 9 at its first frame: above 5 "Hana_0".
    const auto hanaLine = [](uint64_t seed) {
        // A separate generator with the same seed gives the same first draw as the game's, so the
        // line can be known in advance. Draws 6 to 9 give Hana_0 and draws 0 to 5 give Hana_0_1.
        engine::Random probe(seed);
        return std::string(probe.Range(0, 10) > 5 ? "Hana_0" : "Hana_0_1");
    };
    uint64_t high = 0, low = 0;
    // Zero means not found yet, which is why the seeds start at 1. The search stops as soon as
    // there is one seed for each line, and until then a later seed replaces an earlier one of the
    // same kind.
    for (uint64_t seed = 1; (high == 0 || low == 0) && seed < 100; ++seed)
        (hanaLine(seed) == "Hana_0" ? high : low) = seed;
    const struct {
        const char* what;
        NpcType type;
        int stage;
        uint64_t seed;
        std::optional<std::string> voice;
    } cases[] = {
        {"operator, high draw", NpcType::Operator, 3, high, "Hana_0"},
        {"operator, low draw", NpcType::Operator, 3, low, "Hana_0_1"},
        {"management", NpcType::Management, 3, 1, "Cash_0"},
        {"broker", NpcType::Broker, 3, 1, std::nullopt},
        {"operator on the first stage", NpcType::Operator, 1, high, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->stage = c.stage;
        Managers::SoundManager::GetManager()->GetVoicePlayer()->Stop();
        // The generator is seeded just before the character is made, so that the character's draw
        // is the first one taken from it. Any other draw in between would shift the line away from
        // the predicted one.
        engine::Random::Game().Seed(c.seed);
        Npc* npc = Npc::Create(c.type, driver->monsterParent.get(), nullptr, {0, 0, 12});
        ASSERT_NE(npc, nullptr);
        Frames(6);  // 0.1 s: not yet
        EXPECT_TRUE(Voices().empty());
        // 18 frames make 0.3 s, so the greeting comes between 0.1 and 0.3 s after the character is
        // made.
        Frames(12);
        const std::vector<std::string> voices = Voices();
        if (c.voice) {
            ASSERT_EQ(voices.size(), 1u);
            EXPECT_EQ(voices[0], "ja_" + *c.voice);
            EXPECT_TRUE(npc->playSound);
        } else {
            EXPECT_TRUE(voices.empty());
        }
        // The first line is stopped so that anything heard in the next half second must be a
        // second greeting.
        Managers::SoundManager::GetManager()->GetVoicePlayer()->Stop();
        Frames(30);
        EXPECT_TRUE(Voices().empty()) << "it greets once";
        // The character is removed before the next case, which must hear only its own.
        engine::Destroy(npc->sceneObject());
        Frames(1);
    }
}

TEST_F(NpcTest, TheSupplyPlaneDropsEachRewardWithItsToast) {
    std::vector<std::string> granted;
    std::vector<int> charges;
    // The rewards that are not dropped on the field reach the game through these two hooks, so the
    // test collects their calls.
    driver->hooks.AddSkill = [&](RoboPlayer&, const std::string& skill) { granted.push_back(skill); };
    driver->hooks.ChargeSkillGage = [&](int exp) { charges.push_back(exp); };
    using Kind = Infos::JackieRewardType;
    const struct {
        const char* what;
        Kind kind;
        // What the amount means depends on the kind. 2 hearts are two separate drops with a toast
        // each, 100 gold is one drop of 100 coins with one toast, and 40 for the gauge is passed
        // on as the charge without any drop.
        int amount;
        std::vector<std::string> drops;
        std::vector<Infos::UIText> toasts;
        std::vector<std::string> skills;
        std::vector<int> charges;
    } cases[] = {
        {"two hearts",
         Kind::HealingHeart,
         2,
         {"heart of 300, at once", "heart of 300, at once"},
         {Infos::UIText::JACKEY_1, Infos::UIText::JACKEY_1},
         {},
         {}},
        {"gold and experience",
         Kind::Gold_Exp,
         100,
         {"100 coins, 100 gold, ratio 1, at once"},
         {Infos::UIText::JACKEY_2},
         {},
         {}},
        {"the skill gauge", Kind::SkillGage, 40, {}, {Infos::UIText::JACKEY_3}, {}, {40}},
        {"an extra life", Kind::Skill_ExtraLife, 1, {}, {Infos::UIText::JACKEY_4}, {"Skill_ExtraLife"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        watching->drops.clear();
        granted.clear();
        charges.clear();
        Npc* plane = Npc::CreateSupplyJackie(driver->itemParent.get());
        ASSERT_NE(plane, nullptr);
        // The reward is given directly rather than waited for. Only one frame passes before the
        // plane is destroyed, so its own timed reward cannot come on top.
        plane->GiveSupply(c.kind, c.amount);
        Frames(1);
        EXPECT_EQ(watching->drops, c.drops);
        std::vector<std::string> expected;
        for (Infos::UIText key : c.toasts) expected.push_back(UiText(key));
        EXPECT_EQ(Toasts(), expected);
        EXPECT_EQ(granted, c.skills);
        EXPECT_EQ(charges, c.charges);
        engine::Destroy(plane->sceneObject());
        // 200 frames are about 3.3 s. A toast still showing would be counted among those of the
        // next case.
        Frames(200);  // the toasts go
    }
}

TEST_F(NpcTest, TheSupplyPlaneDropsTwoRealSecondsOnAndIsGoneAfterThree) {
    std::vector<std::string> granted;
    driver->hooks.AddSkill = [&](RoboPlayer&, const std::string& skill) { granted.push_back(skill); };
    // The kind of the reward is not fixed in this test, so both hooks are set in case it is a
    // skill or a gauge charge.
    driver->hooks.ChargeSkillGage = [](int) {};
    engine::Time::SetTimeScale(0);  // real seconds, even while the battle is paused
    Npc* plane = Npc::CreateSupplyJackie(driver->itemParent.get());
    ASSERT_NE(plane, nullptr);
    // The plane destroys itself during the test. This reference turns false when that happens,
    // while the plain pointer would dangle.
    const engine::Ref<Npc> held(plane);
    EXPECT_EQ(plane->myType, NpcType::Supply_Plane);
    EXPECT_EQ(plane->GetComponent<engine::Collider>(), nullptr) << "the plane meets nobody";
    ExpectNear(plane->transform()->localPosition(), {0, 0, 0});
    Frames(114);  // 1.9 s
    EXPECT_TRUE(Toasts().empty());
    // 126 frames make 2.1 s, so the reward falls between 1.9 and 2.1 s while the plane is still
    // there.
    Frames(12);
    EXPECT_FALSE(Toasts().empty()) << "the reward has come";
    EXPECT_TRUE(held);
    Frames(60);  // 3.1 s
    EXPECT_FALSE(held) << "the plane is gone";
}

}  // namespace
