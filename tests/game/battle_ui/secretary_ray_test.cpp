// The secretary's roulette over the shipped template and the battle's skill registry: what the reel holds
// (always an extra life and a blank; skills that can still stack, else healing packs), the recycle
// position, a spin that ends on one winner whatever the frame rate, and the spin's cost and reward.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "game/battle_ui/npc_panel_fixture.h"
#include "game/battle_ui/secretary_ray.h"

namespace {

// Drives the secretary's reel from creation to reward. Create() opens the container without
// running a frame, so a test can still change the panel's lists; the next frame builds the
// candidates and names the reel's entries after them. A spin, started by the button or by
// OnClickStart, settles on a winner and then shows the result panel and the close button. The
// names of the entries' scene objects carry the reel's content, and the tests both read and
// overwrite them. Tests that loop over cases share one robot, so each round gives it a new
// SkillCtrl.
class SecretaryRayTest : public korvane_test::NpcPanelTest {
protected:
    // The panel before its first frame, so that its template values can be changed.
    Secretary_Ray* Create() {
        // Unlike the fixture's OpenEvent, no frame follows. Running one here would fill the reel
        // before the caller could replace elementRandomSkills or clear elements.
        UIBattleEvent* event =
            UIBattleEvent::Create(driver->battleUIparent.get(), UIBattleEvent::EventType::Secretary, robot,
                                  [this] { ++containerCloses; });
        return event ? event->secretaryPanel->GetComponent<Secretary_Ray>() : nullptr;
    }
    // Names come in the order of the elements list, not by position on screen. Each is a skill
    // name or "Blank".
    static std::vector<std::string> Shown(const Secretary_Ray* panel) {
        std::vector<std::string> names;
        for (const auto& entry : panel->elements) names.push_back(entry->sceneObject()->name());
        return names;
    }
    static int Count(const std::vector<std::string>& names, const std::string& name) {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    // Takes a skill until it is held at its maximum.
    void Max(const std::string& name) {
        // The limit of 20 keeps the loop finite if the maximum is never reached, so a skill that
        // takes more than 20 stacks would come back below its maximum. The false argument leaves
        // out offers still waiting in the drop list.
        for (int i = 0; i < 20 && !robot->skillCtrl->IsOverLapSkill(name, false); ++i)
            robot->skillCtrl->AddSkill(name);
    }
};

TEST_F(SecretaryRayTest, TheReelHoldsAnExtraLifeABlankAndSkillsThatCanStillStack) {
    const struct {
        const char* what;
        // Replaces the template's elementRandomSkills, in order of preference.
        std::vector<std::string> preferred;
        std::vector<std::string> maxed;    // held at their maximum
        std::vector<std::string> offered;  // waiting in the drop list
        // The exact expected order: extra life, blank, then two fillers. In the last case
        // Skill_HeadShot is full and skipped, Skill_AttackBooster takes the first filler place and
        // one healing pack makes up the second.
        std::vector<std::string> candidates;
    } cases[] = {
        {"the first two that can stack",
         {"Skill_AttackBooster", "Skill_CriticalMaster", "Skill_MultiShot"},
         {},
         {},
         {"Skill_ExtraLife", "Blank", "Skill_AttackBooster", "Skill_CriticalMaster"}},
        {"an empty list", {}, {}, {}, {"Skill_ExtraLife", "Blank", "Skill_HealingPack", "Skill_HealingPack"}},
        {"every skill stacked",
         {"Skill_HeadShot", "Skill_MultiShot"},
         {"Skill_HeadShot", "Skill_MultiShot"},
         {},
         {"Skill_ExtraLife", "Blank", "Skill_HealingPack", "Skill_HealingPack"}},
        {"a maxed one skipped",
         {"Skill_HeadShot", "Skill_AttackBooster"},
         {"Skill_HeadShot"},
         {},
         {"Skill_ExtraLife", "Blank", "Skill_AttackBooster", "Skill_HealingPack"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a new container the skills maxed in one case would still be full in the next.
        robot->skillCtrl = SkillCtrl::Create(robot);
        for (const std::string& name : c.maxed) Max(name);
        Secretary_Ray* panel = Create();
        ASSERT_NE(panel, nullptr);
        // Has to come before the frame below, in which the panel reads the list.
        panel->elementRandomSkills = c.preferred;
        Frames(1);
        // Vector equality is sensitive to order, so candidates must be built in a fixed order;
        // only their places on the reel may vary.
        EXPECT_EQ(panel->candidates, c.candidates);
        const std::vector<std::string> shown = Shown(panel);
        ASSERT_EQ(shown.size(), 8u);
        // The first four hold the candidates in some order; the other four repeat them.
        std::vector<std::string> firstFour(shown.begin(), shown.begin() + 4), wanted = c.candidates;
        // Both sides are sorted because the reel's order is random, while duplicates such as two
        // healing packs must still match in number.
        std::sort(firstFour.begin(), firstFour.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(firstFour, wanted);
        for (size_t k = 4; k < 8; ++k) EXPECT_EQ(shown[k], shown[k - 4]) << k;
        // One in each half of the reel.
        EXPECT_EQ(Count(shown, "Skill_ExtraLife"), 2);
        for (const auto& entry : panel->elements)
            if (entry->sceneObject()->name() == "Blank") {
                EXPECT_EQ(entry->Find("TitleText")->sceneObject()->GetComponent<engine::Text>()->text,
                          UiText(Infos::UIText::NEXTTIME));
            }
        // Clears the way for the next case, which opens a container of its own.
        UIBattleEvent::battlePopup->Close();
        Frames(1);
    }
}

TEST_F(SecretaryRayTest, ASkillMaxedWithTheOffersWaitingIsNeverShown) {
    // One stack below the maximum held, and the last one waiting as an offer.
    const std::string name = "Skill_HeadShot";
    Max(name);
    // Gives one stack back, so the skill could be taken once more; the assertion that follows
    // confirms it.
    robot->skillCtrl->ReleaseSkill(name);
    ASSERT_FALSE(robot->skillCtrl->IsOverLapSkill(name, false));
    robot->skillCtrl->AddDropSkill(name);
    // With true the waiting offer counts as well: one below the maximum plus one waiting makes it
    // full.
    ASSERT_TRUE(robot->skillCtrl->IsOverLapSkill(name, true));
    Secretary_Ray* panel = Create();
    ASSERT_NE(panel, nullptr);
    // The only preferred skill, so a panel that looked at held stacks alone would put it on the
    // reel.
    panel->elementRandomSkills = {name};
    Frames(1);
    EXPECT_EQ(Count(Shown(panel), name), 0);
}

TEST_F(SecretaryRayTest, ARecycledEntryGoesOneStepBeyondTheFarthest) {
    Secretary_Ray* panel = Create();
    ASSERT_NE(panel, nullptr);
    Frames(1);
    // Starts far below any position on the reel, so the first entry replaces it.
    float farthest = -1e9f;
    for (const auto& entry : panel->elements) farthest = std::max(farthest, entry->localPosition().x);
    EXPECT_NEAR(panel->GetPos().x, farthest + Secretary_Ray::kSpacing, 1e-3f);
    // GetPos adds kSpacing, so entries laid out at another distance would leave an uneven gap
    // wherever one is recycled.
    for (size_t k = 1; k < panel->originPoss.size(); ++k)
        EXPECT_NEAR(panel->originPoss[k].x - panel->originPoss[k - 1].x, Secretary_Ray::kSpacing, 1e-3f)
            << "the template's spacing is the step";
}

TEST_F(SecretaryRayTest, TheSpinStopsOnOneWinnerAtAnyFrameRate) {
    std::vector<std::string> winners;
    std::vector<std::vector<std::string>> reels;
    for (float frame : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
        SCOPED_TRACE(frame);
        robot->skillCtrl = SkillCtrl::Create(robot);
        // Seeded before the panel exists, so that all three runs draw the same numbers for the
        // reel's order and for the spin.
        engine::Random::Game().Seed(11);
        Secretary_Ray* panel = Create();
        ASSERT_NE(panel, nullptr);
        Frames(1);
        // The reference turns false once the panel is gone, which lets the loop below stop instead
        // of reading a destroyed panel.
        const engine::Ref<Secretary_Ray> held(panel);
        panel->button->Press();
        EXPECT_FALSE(panel->buttons->activeSelf());
        EXPECT_TRUE(panel->audioSource && panel->audioSource->activeSelf()) << "the spin sounds";
        // Waits at most four simulated seconds, about 120 frames at 1/30 and 576 at 1/144, and
        // stops as soon as the result shows.
        for (float t = 0; t < 4 && held && !held->SelectItemPanel->activeSelf(); t += frame) Frames(1, frame);
        ASSERT_TRUE(held);
        ASSERT_TRUE(panel->SelectItemPanel->activeSelf());
        winners.push_back(panel->winner);
        reels.push_back(Shown(panel));
        EXPECT_EQ(panel->select_Item->sceneObject()->name(), panel->winner);
        UIBattleEvent::battlePopup->Close();
        Frames(1);
    }
    ASSERT_EQ(winners.size(), 3u);
    EXPECT_FALSE(winners[0].empty());
    EXPECT_EQ(winners[1], winners[0]);
    EXPECT_EQ(winners[2], winners[0]);
    EXPECT_EQ(reels[1], reels[0]);
    EXPECT_EQ(reels[2], reels[0]);
}

TEST_F(SecretaryRayTest, TheSpinCostsAStackAndGrantsTheWinnerUnlessItIsTheBlank) {
    const struct {
        const char* what;
        bool ownsASkill;
        bool blankOnly;  // every entry a blank: the winner is the blank
    } cases[] = {
        {"a skill won, a stack lost", true, false},
        {"the blank won, a stack still lost", true, true},
        {"nothing owned: nothing lost", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        robot->skillCtrl = SkillCtrl::Create(robot);
        if (c.ownsASkill) robot->skillCtrl->AddSkill("Skill_AttackBooster");
        // A " -1" line left over from an earlier case would make the third case, where nothing is
        // lost, look like a loss.
        Frames(200);  // earlier toasts go
        Secretary_Ray* panel = Create();
        ASSERT_NE(panel, nullptr);
        Frames(1);
        // Done after the frame that fills the reel, which would otherwise name the entries again.
        if (c.blankOnly)
            for (const auto& entry : panel->elements) entry->sceneObject()->SetName("Blank");
        const int before = robot->skillCtrl->GetSkillCount();
        panel->OnClickStart();
        // The close button marks the end of the spin; loss and reward are read only after it
        // appears.
        ASSERT_TRUE(FramesUntil([&] { return panel->closeButton->sceneObject()->activeSelf(); }, 6));
        const bool lost = !panel->lostSkill.empty();
        EXPECT_EQ(lost, c.ownsASkill);
        EXPECT_EQ(panel->lostSkill_Item->sceneObject()->activeSelf(), lost);
        bool minusOne = false;
        for (const std::string& t : Toasts()) minusOne = minusOne || t.ends_with(" -1");
        EXPECT_EQ(minusOne, lost);
        const bool granted = panel->winner != "Blank" && panel->winner != "Skill_HealingPack";  // never held
        // Owning one skill and winning another gives 1 - 1 + 1 = 1; the blank gives 1 - 1 + 0 = 0;
        // owning nothing and winning a skill gives 0 - 0 + 1 = 1.
        EXPECT_EQ(robot->skillCtrl->GetSkillCount(), before - (lost ? 1 : 0) + (granted ? 1 : 0))
            << panel->winner;
        if (c.blankOnly) {
            EXPECT_EQ(panel->winner, "Blank");
        }
        panel->closeButton->Press();
        Frames(2);
        EXPECT_FALSE(ContainerOpen());
    }
}

TEST_F(SecretaryRayTest, AReelWithoutEntriesClosesItsContainer) {
    Secretary_Ray* panel = Create();
    ASSERT_NE(panel, nullptr);
    // Emptied before the first frame, so the panel meets an empty reel when it starts. It must log
    // the error and close once, not again on the second frame.
    panel->elements.clear();
    Frames(2);
    EXPECT_EQ(containerCloses, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no reel"));
}

}  // namespace
