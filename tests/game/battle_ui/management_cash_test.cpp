// The management character's pick-a-slot panel over the shipped reward table and template: the six slots
// by stage and copy, the value texts, one pick per panel granting one of the six, each kind's grant, the
// ad button's conditions and its replay counted at once, the ad copy, and panels that cannot run.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/math/random.h"
#include "game/battle_ui/management_cash.h"
#include "game/battle_ui/npc_panel_fixture.h"
#include "game/data/reward_tables.h"

namespace {

using Kind = Infos::CashRewardType;
using Reward = Management_Cash::Reward;

// Opens the panel under a chosen battle state and follows it from the locked intro through one
// pick to its end. The driver's chapter, stage and adReplayCount must be set before opening,
// because they decide the slots and whether the pick ends at closePanel or at adButton. The ad
// button leads to adCopy, a second panel made up front and kept inactive until the ad is rewarded.
// Grants are read from the driver's coins, the robot's skills and the backend balance; driver and
// robot outlive a panel, so loops reset what they measure.
class ManagementCashTest : public korvane_test::NpcPanelTest {
protected:
    Management_Cash* OpenCash() {
        return Open<Management_Cash>(UIBattleEvent::EventType::Management, &UIBattleEvent::managementPanel);
    }
    const Infos::Total_Reward& Table() const { return *Player().Total_Reward; }
    // The slots open once their intro has played.
    void WaitForSlots(const Management_Cash* panel) {
        // The first slot stands for all six. A failure here returns from this helper only, so the
        // calling test carries on with slots that may still be locked.
        ASSERT_TRUE(FramesUntil([&] { return panel->slotButtons[0]->interactable; }, 3));
    }
};

TEST_F(ManagementCashTest, TheSixSlotsComeFromTheChaptersRowByStageAndCopy) {
    driver->chapter = 1;
    const auto& first = Table().cash_FirstReward.at(1);
    const auto& mid = Table().cash_MidReward.at(1);
    const auto& special = Table().cash_SpecicalReward.at(1);
    const struct {
        const char* what;
        int stage;
        bool adCopy;
        std::vector<Reward> rewards;
    } cases[] = {
        {"the first stage",
         1,
         false,
         {{Kind::Gold, first.gold1},
          {Kind::Gold, first.gold2},
          {Kind::Gold, first.gold3},
          {Kind::Gold, first.gold4},
          {Kind::Gold, first.gold5},
          {Kind::Gold, first.gold6}}},
        {"a later stage",
         3,
         false,
         {{Kind::Gold_Exp, mid.gold_exp1},
          {Kind::Gold_Exp, mid.gold_exp2},
          {Kind::Gold_Exp, mid.gold_exp3},
          {Kind::Skill_Rand, mid.skill_rand1},
          {Kind::Skill_Rand, mid.skill_rand2},
          {Kind::Skill_Heal, mid.skill_heal}}},
        {"the ad copy",
         6,
         true,
         {{Kind::Core, special.core1},
          {Kind::Core, special.core2},
          {Kind::Core, special.core3},
          {Kind::Gold, special.gold1},
          {Kind::Gold, special.gold2},
          {Kind::Gold, special.gold3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->stage = c.stage;
        Management_Cash* panel = OpenCash();
        ASSERT_NE(panel, nullptr);
        // The copy is made at every stage, even where no ad button will follow.
        ASSERT_TRUE(panel->adCopy) << "the first panel makes its copy";
        EXPECT_FALSE(panel->adCopy->sceneObject()->activeSelf());
        if (c.adCopy) {
            // Switches to the copy by hand, without an ad, to look at its slots alone. The frame
            // lets the newly active copy fill them. The copy has no adCopy of its own, which is
            // what ends the chain after one replay.
            panel->adCopy->sceneObject()->SetActive(true);
            panel->sceneObject()->SetActive(false);
            Frames(1);
            panel = panel->adCopy.get();
            EXPECT_FALSE(panel->adCopy);
        }
        EXPECT_EQ(panel->rewards, c.rewards);
        for (size_t i = 0; i < 6; ++i) {
            const Reward& r = c.rewards[i];
            // Skill slots are identified by the name of their icon object rather than by a value
            // text, and are checked separately below.
            if (r.first == Kind::Skill_Rand || r.first == Kind::Skill_Heal) continue;
            EXPECT_EQ(panel->elementTexts[i]->text, Management_Cash::ValueText(r.second)) << i;
            EXPECT_EQ(panel->elementIcons[i]->sprite,
                      r.first == Kind::Core ? panel->coreSprite : panel->coinSprite)
                << i;
        }
        if (c.stage == 3) {
            ASSERT_EQ(panel->randSkills.size(), 2u);
            EXPECT_NE(panel->randSkills[0], panel->randSkills[1]) << "two different skills";
            // Slots 3 and 4 are the two random skills, so slot i shows randSkills[i - 3]: slot 3
            // the first, slot 4 the second. Slot 5 is the fixed healing pack.
            for (size_t i : {3u, 4u})
                EXPECT_EQ(panel->elementIcons[i]->sceneObject()->name(), panel->randSkills[i - 3]);
            EXPECT_EQ(panel->elementIcons[5]->sceneObject()->name(), "Skill_HealingPack");
        }
        for (const auto& slot : panel->slotButtons)
            EXPECT_FALSE(slot->interactable) << "locked during the intro";
        WaitForSlots(panel);
        UIBattleEvent::battlePopup->Close();
        Frames(1);
    }
}

TEST_F(ManagementCashTest, ValuesShowWithThousandsSeparators) {
    // Zero shows no digit at all, just the bare X. Separators start at four digits, so 150 stays
    // X150 and 1234567 becomes X1,234,567.
    const struct {
        int value;
        const char* text;
    } cases[] = {{1234, "X1,234"}, {0, "X"}, {7, "X7"}, {150, "X150"}, {1234567, "X1,234,567"}};
    for (const auto& c : cases) EXPECT_EQ(Management_Cash::ValueText(c.value), c.text) << c.value;
}

TEST_F(ManagementCashTest, EachKindGrantsWhatItShows) {
    driver->stage = 3;
    Management_Cash* panel = OpenCash();
    ASSERT_NE(panel, nullptr);
    // Backend calls still under way could change the balance, so they finish before the starting
    // number of cores is read.
    Settle();
    const int64_t cores = Balances()["CO"];
    const int gold = driver->battleDropCoin;
    // Calls the grant directly, without a tap or a flight. The second argument names the skill and
    // matters for the random skill; the other kinds are given an empty one.
    panel->ApplyElement({Kind::Gold, 30}, "");
    EXPECT_EQ(driver->battleDropCoin, gold + 30);
    panel->ApplyElement({Kind::Gold_Exp, 50}, "");
    // The coins add up over the calls: 30 from the first and the full 50 from this one make 80.
    EXPECT_EQ(driver->battleDropCoin, gold + 80) << "and the experience with it";
    panel->ApplyElement({Kind::Core, 5}, "");
    // Cores go to the backend and not to the driver's coins, so the call has to finish before the
    // balance can show them.
    Settle();
    Frames(2);
    EXPECT_EQ(Balances()["CO"], cores + 5) << "straight to the account";
    panel->ApplyElement({Kind::Skill_Rand, 1}, "Skill_AttackBooster");
    EXPECT_EQ(Held("Skill_AttackBooster"), 1);
    panel->ApplyElement({Kind::Skill_Heal, 1}, "");
    Frames(1);
    bool healToast = false;
    for (const std::string& t : Toasts()) healToast = healToast || t.find("+1") != std::string::npos;
    EXPECT_TRUE(healToast);
}

TEST_F(ManagementCashTest, OneTapPicksOnceAndARandomSkillIsOneOfThePreviews) {
    // The reward depends on chance, so eight fixed seeds try different draws and keep a failure
    // repeatable.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::Game().Seed(seed);
        // A new controller for each seed starts with no skills, and the coins are set back to 0,
        // so whatever is found afterwards came from this one pick.
        robot->skillCtrl = SkillCtrl::Create(robot);
        driver->stage = 3;
        driver->battleDropCoin = 0;
        containerCloses = 0;
        Management_Cash* panel = OpenCash();
        ASSERT_NE(panel, nullptr);
        WaitForSlots(panel);
        const std::vector<std::string> previews = panel->randSkills;
        panel->slotButtons[2]->Press();
        panel->slotButtons[4]->Press();  // a second tap before the flight
        // Calls the handler directly as well, so the second pick must be refused by the panel
        // itself and not just by a disabled button.
        panel->OnClickButton(4);
        EXPECT_EQ(panel->slotButtons[2]->transform()->parent(), panel->selectSlotParent.get());
        // The slot refused keeps the same parent as the untouched slot 0, while the chosen one has
        // moved under selectSlotParent.
        EXPECT_EQ(panel->slotButtons[4]->transform()->parent(), panel->slotButtons[0]->transform()->parent());
        ASSERT_TRUE(FramesUntil([&] { return panel->closePanel->sceneObject()->activeSelf(); }, 3));
        ExpectNear(panel->slotButtons[2]->transform()->localPosition(), {0, 0, 0});
        int skills = 0;
        for (const std::string& name : previews) skills += Held(name);
        // The tapped slot does not fix the reward: slot 2 may turn out to hold gold or a skill.
        // Neither is accepted too, since a healing pack adds no coins and no previewed skill.
        const bool gold = driver->battleDropCoin > 0;
        EXPECT_LE(skills, 1);
        EXPECT_FALSE(gold && skills > 0) << "one reward";
        // The previews count at most one skill, so an equal total means that no skill outside the
        // two shown was given.
        EXPECT_EQ(robot->skillCtrl->GetSkillCount(), skills) << "a random skill is one of the two shown";
        panel->closePanel->Press();
        Frames(2);
        EXPECT_EQ(containerCloses, 1);
    }
}

TEST_F(ManagementCashTest, TheAdButtonComesOnlyOutsideTheCopyBeforeAnyReplayFromStageFive) {
    const struct {
        const char* what;
        int stage;
        int replays;
        bool ad;
    } cases[] = {
        {"stage 4", 4, 0, false},
        {"stage 5", 5, 0, true},
        {"after a replay", 7, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver->stage = c.stage;
        driver->adReplayCount = c.replays;
        Management_Cash* panel = OpenCash();
        ASSERT_NE(panel, nullptr);
        WaitForSlots(panel);
        panel->OnClickButton(0);
        // Waits for either button, so a wrong choice shows up in the two checks below instead of
        // as a timeout.
        ASSERT_TRUE(FramesUntil(
            [&] {
                return panel->closePanel->sceneObject()->activeSelf() ||
                       panel->adButton->sceneObject()->activeSelf();
            },
            3));
        EXPECT_EQ(panel->adButton->sceneObject()->activeSelf(), c.ad);
        EXPECT_EQ(panel->closePanel->sceneObject()->activeSelf(), !c.ad);
        UIBattleEvent::battlePopup->Close();
        Frames(1);
    }
}

TEST_F(ManagementCashTest, TheReplayCountsBeforeTheAdAnswersAndItsRewardOpensTheCopy) {
    const struct {
        const char* what;
        platform::AdOutcome outcome;
        bool copy;
    } cases[] = {{"rewarded", platform::AdOutcome::Reward, true},
                 {"closed early", platform::AdOutcome::Close, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        containerCloses = 0;
        driver->stage = 6;
        // The case before leaves the count at 1, which would keep the ad button from appearing.
        driver->adReplayCount = 0;
        UseAds(c.outcome);
        Management_Cash* panel = OpenCash();
        ASSERT_NE(panel, nullptr);
        // Held as a Ref because the copy may be destroyed while the test waits; the later checks
        // can then see that it is gone instead of reading a dead object.
        const engine::Ref<Management_Cash> copy = panel->adCopy;
        ASSERT_TRUE(copy);
        WaitForSlots(panel);
        ASSERT_TRUE(copy) << "after the intro";
        panel->OnClickButton(1);
        ASSERT_TRUE(FramesUntil([&] { return panel->adButton->sceneObject()->activeSelf(); }, 3));
        panel->adButton->Press();
        panel->adButton->Press();
        EXPECT_EQ(driver->adReplayCount, 1) << "counted at once, once";
        ASSERT_TRUE(copy) << "after the presses";
        // Stops on any of three ends: the container closed, the copy destroyed, or the copy shown.
        // The test for a destroyed copy comes before its use, so a dead copy is not dereferenced.
        ASSERT_TRUE(FramesUntil(
            [&] { return containerCloses > 0 || !copy || copy->sceneObject()->activeSelf(); }, 5));
        EXPECT_EQ(copy && copy->sceneObject()->activeSelf(), c.copy);
        if (c.copy) {
            EXPECT_FALSE(panel->sceneObject()->activeSelf());
            Frames(1);
            // Cores in the first slot show that the copy was filled from the special row and not
            // from the stage's ordinary one.
            EXPECT_EQ(copy->rewards.front().first, Kind::Core);
            WaitForSlots(copy.get());
            copy->OnClickButton(0);
            ASSERT_TRUE(FramesUntil([&] { return copy->closePanel->sceneObject()->activeSelf(); }, 3));
            EXPECT_FALSE(copy->adButton->sceneObject()->activeSelf()) << "no second copy";
            copy->closePanel->Press();
            Frames(2);
        }
        // One close in both cases: the unrewarded ad closes the container itself, while the
        // rewarded one leaves that to the copy's close button.
        EXPECT_EQ(containerCloses, 1);
    }
}

TEST_F(ManagementCashTest, APanelThatCannotRunClosesAndAnEmptySkillPoolShowsHealingPacks) {
    driver->chapter = 99;  // no row
    EXPECT_EQ(OpenCash(), nullptr) << "the panel closes at once";
    EXPECT_EQ(containerCloses, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no reward row for chapter 99"));

    driver->chapter = 1;
    driver->stage = 3;
    registry->skills.clear();  // nothing left to offer
    // Drops the messages of the failed opening, so the check below can only match what this panel
    // logs.
    log.Clear();
    Management_Cash* panel = OpenCash();
    ASSERT_NE(panel, nullptr);
    // With no skills to draw, both random slots fall back to the same healing pack, so the rule
    // that the two differ does not hold here. The panel still runs, unlike the one without a row.
    EXPECT_EQ(panel->randSkills, (std::vector<std::string>{"Skill_HealingPack", "Skill_HealingPack"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no random skill"));
    EXPECT_TRUE(ContainerOpen());
}

}  // namespace
