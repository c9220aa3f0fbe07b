// The start roulette in its shipped container: distinct options on the wheel, the stake and its text, the
// spin's speed curve and its end the same at any frame rate, the winner highlighted and applied, the
// panel locked while it spins, and a table too short for the wheel or empty.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "game/battle_ui/battle_option_effects.h"
#include "game/battle_ui/battle_roulette.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/battle_ui/ui_battle_event.h"
#include "game/data/stage_infos.h"
#include "game/framework/robo_resources.h"
#include "game/robot/robo_player.h"

namespace {

using korvane_test::BattleOptionEffects;
using korvane_test::ChangedEffects;

// Drives the start roulette inside the popup container that holds it. The tests that need a panel
// open the container at time scale 0, run frames by hand and read the slots, the winner and the
// wheel's angle. What a spin did to the run is measured by reading the option effects before and
// after it and comparing the two maps. The roulette table hangs on the shared player info and
// several options are static values, so setup and teardown reset them; otherwise one test's spin
// would show up in the next.
class BattleRouletteTest : public korvane_test::BattleUiTest {
protected:
    void SetUp() override {
        BattleUiTest::SetUp();
        // The monster, drop and recovery options are statics that outlive a fixture, so they are
        // zeroed here as well as in TearDown.
        korvane_test::ResetBattleOptions();
        robot = engine::SceneObject::Create("Robot")->AddComponent<RoboPlayer>();
        // The attack and defence effects are read from the robot's Status and count as 0 without
        // one, so a win of either would go unnoticed if this were missing.
        robot->Status = RoboStatus::Create(nullptr, nullptr, robot);
        driver->RoboPlayer = robot;
        // Stands in for the real health booster and only records the ratio it is given; Effects()
        // reports that number as "Health".
        driver->hooks.SetUpHpBooster = [this](RoboPlayer&, float ratio) { hpBooster = ratio; };
        shipped = Player().battleRouletteInfos.get();
        ASSERT_NE(shipped, nullptr);
    }
    void TearDown() override {
        // The player info may still point at a table owned by tables_, which dies with the fixture
        // after TearDown, so the shipped one has to be back in place before then.
        Player().battleRouletteInfos = shipped;
        korvane_test::ResetBattleOptions();
        engine::Time::SetTimeScale(1);
        BattleUiTest::TearDown();
    }
    static Infos::PlayerInfo& Player() { return Infos::PlayerInfo::Get(); }

    // The container opened on the roulette at time scale 0, as the driver opens it, after its first frame.
    BattleRoulette* Open(float frame = 1.0f / 60) {
        engine::Time::SetTimeScale(0);
        event = UIBattleEvent::Create(driver->battleUIparent.get(), UIBattleEvent::EventType::BattleRoulette, robot,
                                      [this] { ++afterRuns; });
        // ASSERT_NE cannot be used in a function that returns a value, so a failed opening is
        // reported here and passed on as null; callers assert on the result.
        EXPECT_NE(event, nullptr);
        if (!event) return nullptr;
        Frames(1, frame);
        return event->battleRoulette->GetComponent<BattleRoulette>();
    }
    // Frames until the result shows (or 5 s); the roulette's winner.
    std::string SpinToResult(BattleRoulette* roulette, float frame = 1.0f / 60) {
        // The time is added up from the frame length, so the 5 s limit is 150 frames at 1/30 s and
        // about 720 at 1/144 s. The loop also ends at once if the result is already showing.
        for (float t = 0; t < 5 && !roulette->resultPanel->activeSelf(); t += frame) Frames(1, frame);
        EXPECT_TRUE(roulette->resultPanel->activeSelf());
        return roulette->winner();
    }
    // A table of the shipped options whose names are listed.
    void UseOptions(const std::vector<std::string>& names) {
        auto table = std::make_unique<Infos::BattleRouletteInfos>();
        // The names must exist in the shipped table, because the lookup's result is dereferenced
        // without a check. The options are copied, so the shipped table stays as it was.
        for (const std::string& name : names) table->battleOptions.push_back(*shipped->FindBattleOption(name));
        // Tables are kept until the fixture ends rather than replaced. Growth of the vector moves
        // the owning pointers but not the tables, so a pointer handed out earlier stays valid.
        tables_.push_back(std::move(table));
        Player().battleRouletteInfos = tables_.back().get();
    }
    std::map<std::string, float> Effects() const { return BattleOptionEffects(*driver, robot->Status.get(), hpBooster); }

    RoboPlayer* robot = nullptr;
    UIBattleEvent* event = nullptr;
    Infos::BattleRouletteInfos* shipped = nullptr;
    int afterRuns = 0;
    float hpBooster = 0;

private:
    std::vector<std::unique_ptr<Infos::BattleRouletteInfos>> tables_;
};

TEST_F(BattleRouletteTest, TheShippedPanelHoldsItsPartsAndEveryOptionHasAnIcon) {
    BattleRoulette* roulette = Open();
    ASSERT_NE(roulette, nullptr);
    EXPECT_EQ(roulette->uiParent.get(), event);
    EXPECT_EQ(roulette->elementsParent->childCount(), 6);
    EXPECT_EQ(roulette->toggleValues, (std::vector<int>{10, 20, 30}));
    ASSERT_EQ(roulette->selectToggles.size(), 3u);
    for (const engine::Ref<engine::Toggle>& toggle : roulette->selectToggles) {
        ASSERT_TRUE(toggle);
        // Sharing one group is what ties the three stakes together; the check below rules out the
        // case where all of them merely have no group.
        EXPECT_EQ(toggle->group(), roulette->selectToggles[0]->group());
        EXPECT_NE(toggle->group(), nullptr);
    }
    EXPECT_TRUE(roulette->backBoard && roulette->pin && roulette->image_Select && roulette->startButton &&
                roulette->closeButton && roulette->resultPanel && roulette->resultCloseButton &&
                roulette->txt_optionName && roulette->txt_optionValue && roulette->timeSlotAnim &&
                roulette->timeSlotAnimUI);
    ASSERT_TRUE(roulette->roulette);
    auto* spin = roulette->roulette->GetComponent<engine::AudioSource>();
    ASSERT_NE(spin, nullptr);
    EXPECT_NE(spin->clip(), nullptr);
    EXPECT_TRUE(spin->loop());
    EXPECT_FALSE(roulette->roulette->activeSelf()) << "silent until the spin";
    // The panel's own labels in the player's language.
    auto shown = [&](const std::string& path) {
        // A path that is not found is reported by name and yields an empty text, so the remaining
        // labels are still checked.
        engine::Transform* at = roulette->transform()->Find(path);
        EXPECT_NE(at, nullptr) << path;
        return at ? at->sceneObject()->GetComponent<engine::Text>()->text : "";
    };
    Frames(1);
    const struct {
        const char* path;
        Infos::UIText key;
    } labels[] = {{"Title", Infos::UIText::BATTLE_OPTION_1},
                  {"Desc", Infos::UIText::BATTLE_OPTION_2},
                  {"StartButton/Text", Infos::UIText::BATTLEROULETTE_1}};
    for (const auto& l : labels) EXPECT_EQ(shown(l.path), UITextTool::Get().GetUIText(l.key)) << l.path;
    // Goes through the whole table and not just the six slots on show, since a missing icon would
    // otherwise surface only when the draw happens to pick that option.
    for (const Infos::BattleOption& option : shipped->battleOptions)
        EXPECT_NE(RoboResources::Load<engine::Sprite>(option.sprite.path, option.sprite.bundle), nullptr)
            << option.optionName;
}

TEST_F(BattleRouletteTest, TheWheelNeverShowsAnOptionTwice) {
    BattleRoulette* roulette = Open();
    ASSERT_NE(roulette, nullptr);
    ASSERT_EQ(roulette->slots().size(), 6u);
    // Each slot shows its option: named after it, its icon and its label in the player's language.
    for (const BattleRoulette::Slot& slot : roulette->slots()) {
        const Infos::BattleOption* option = shipped->FindBattleOption(slot.optionName);
        ASSERT_NE(option, nullptr) << slot.optionName;
        // The slot's hierarchy is fixed: its first child is the icon, and the icon's first child
        // is the label.
        engine::Transform* picture = slot.slot->GetChild(0);
        EXPECT_EQ(slot.slot->sceneObject()->name(), slot.optionName);
        EXPECT_EQ(picture->sceneObject()->name(), slot.optionName);
        EXPECT_EQ(picture->sceneObject()->GetComponent<engine::Image>()->sprite, "BattleOption_" + slot.optionName);
        const std::string label = picture->GetChild(0)->sceneObject()->GetComponent<engine::Text>()->text;
        EXPECT_EQ(label, UITextTool::Get().GetUIText(option->optionDisplayName));
        EXPECT_FALSE(label.empty());
    }
    std::set<std::string> everShown;
    // Refilling the same panel under 1000 fixed seeds makes the draw repeatable: a failing seed
    // printed below gives the same wheel on the next run.
    for (uint64_t seed = 0; seed < 1000; ++seed) {
        engine::Random::Game().Seed(seed);
        ASSERT_TRUE(roulette->FillSlots());
        std::set<std::string> names;
        for (const BattleRoulette::Slot& slot : roulette->slots()) names.insert(slot.optionName);
        // The set drops duplicates, so a wheel with one option twice would give 5 names here
        // instead of 6.
        ASSERT_EQ(names.size(), 6u) << "seed " << seed;
        everShown.insert(names.begin(), names.end());
    }
    EXPECT_EQ(everShown.size(), shipped->battleOptions.size()) << "every option comes up";
}

TEST_F(BattleRouletteTest, TheSpeedCurveRisesFromRestToItsPeakAndBack) {
    const struct {
        float t, speed;
    } cases[] = {{0, 0}, {0.25f, 2.25f}, {0.5f, 3}, {0.75f, 2.25f}, {1, 0}, {1.2f, 0}};
    // With a second argument of 2 and a peak of 3 the expected speeds follow 3 × (1 − (2t − 1)²):
    // at 0.25 that is 3 × (1 − 0.25) = 2.25. At 1.2 the formula would give −2.88, but 0 is
    // expected, so the wheel never turns backwards after its end.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(BattleRoulette::SpinSpeed(c.t, 2, 3), c.speed) << c.t;
    EXPECT_FLOAT_EQ(BattleRoulette::SpinSpeed(0.5f, 2, 5), 5);
}

TEST_F(BattleRouletteTest, TheWheelStopsAtTheSameAngleAtAnyFrameRate) {
    // A spin that added speed times frame length would end at a different angle for each of these
    // lengths; all three must land within 0.01 degrees of the same one.
    for (float frame : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
        SCOPED_TRACE(frame);
        BattleRoulette* roulette = Open(frame);
        ASSERT_NE(roulette, nullptr);
        roulette->OnClickStart();
        roulette->OnClickStart();  // a second press adds no second spin
        SpinToResult(roulette, frame);
        EXPECT_NEAR(roulette->spinAngle(), 119.967f, 0.01f);
        for (int i = 0; i < 30; ++i) Frames(1, frame);  // the settle clip has ended where the spin stopped
        // Checks the board's actual rotation and not only the roulette's own figure, as an
        // animation could still move the board after the spin.
        EXPECT_NEAR(roulette->backBoard->localEulerAngles().z, 119.967f, 0.01f);
        EXPECT_EQ(engine::Time::timeScale(), 0) << "all on real time";
        event->Close();
        // Gives the closed container a frame to go before the next pass opens another.
        Frames(1, frame);
    }
}

TEST_F(BattleRouletteTest, TheStakeIsLockedAtStartAndTheHighlightedWinnerIsApplied) {
    const struct {
        int stake;
        const char* shown;
    } cases[] = {{-10, "-10%"}, {0, "+0%"}, {20, "+20%"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stake);
        BattleRoulette* roulette = Open();
        ASSERT_NE(roulette, nullptr);
        // Read before the stake is changed below, so this is the value a player gets without
        // touching a toggle.
        EXPECT_EQ(roulette->optionValue, 10) << "the first toggle's stake";
        EXPECT_TRUE(roulette->selectToggles[0]->isOn());
        // Called directly instead of pressing a toggle, because −10 and 0 are not among the
        // toggles' values of 10, 20 and 30. They cover the sign in the text and a stake that
        // changes nothing.
        roulette->OnClickToggle(c.stake);
        // Taken after opening and before the start, so the comparison holds only what the spin
        // changed.
        const std::map<std::string, float> before = Effects();
        roulette->OnClickStart();
        for (const engine::Ref<engine::Toggle>& toggle : roulette->selectToggles) EXPECT_FALSE(toggle->interactable);
        EXPECT_FALSE(roulette->startButton->interactable);
        EXPECT_FALSE(roulette->closeButton->interactable);
        EXPECT_FALSE(roulette->image_Select->sceneObject()->activeSelf());
        const std::string winner = SpinToResult(roulette);
        EXPECT_EQ(roulette->txt_optionValue->text, c.shown);
        Frames(1);  // the result's own title fills as it shows
        EXPECT_EQ(roulette->transform()->Find("ResultPanel/Title")->sceneObject()->GetComponent<engine::Text>()->text,
                  UITextTool::Get().GetUIText(Infos::UIText::BATTLEROULETTE_2));
        // The highlight sits on the winner's slot, and the winner is what the run got.
        ASSERT_FALSE(winner.empty());
        EXPECT_TRUE(roulette->image_Select->sceneObject()->activeSelf());
        EXPECT_EQ(roulette->image_Select->parent()->sceneObject()->name(), winner);
        const Infos::BattleOption* option = shipped->FindBattleOption(winner);
        EXPECT_EQ(roulette->txt_optionName->text, UITextTool::Get().GetUIText(option->optionDisplayName));
        const std::map<std::string, float> changed = ChangedEffects(before, Effects());
        // A zero stake still has a winner and a highlight, but adding 0 leaves all the values
        // equal, so the comparison is empty.
        if (c.stake == 0) {
            EXPECT_TRUE(changed.empty());
        } else {
            // Exactly one entry proves that no other option was touched. A stake of 20 must show
            // up as a difference of 0.2, and −10 as −0.1.
            ASSERT_EQ(changed.size(), 1u);
            EXPECT_EQ(changed.begin()->first, winner);
            EXPECT_NEAR(changed.begin()->second, c.stake / 100.0f, 1e-6f);
        }
        // The result panel's button closes the container, whose after-action resumes play.
        roulette->resultCloseButton->Press();
        Frames(1);
        EXPECT_EQ(afterRuns, 1);
        // The counter belongs to the fixture and would reach 2 on the next pass.
        afterRuns = 0;
        korvane_test::ResetBattleOptions();
    }
}

TEST_F(BattleRouletteTest, TheCloseButtonLeavesWithoutSpinning) {
    BattleRoulette* roulette = Open();
    ASSERT_NE(roulette, nullptr);
    const std::map<std::string, float> before = Effects();
    roulette->closeButton->Press();
    // Two seconds of frames, so a spin started by mistake would have time to show its effect and a
    // second after-action would be counted.
    Frames(120);
    EXPECT_EQ(afterRuns, 1);
    EXPECT_TRUE(ChangedEffects(before, Effects()).empty());
}

TEST_F(BattleRouletteTest, ATableShorterThanTheWheelFillsWhatItCanAndAnEmptyOneCloses) {
    const struct {
        const char* what;
        std::vector<std::string> options;
        size_t shown;
        engine::LogLevel logged;
        bool closes;
    } cases[] = {
        {"three options", {"Gold", "ItemDrop", "Atk_Monster"}, 3, engine::LogLevel::Warning, false},
        {"none", {}, 0, engine::LogLevel::Error, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UseOptions(c.options);
        engine::LogCapture log;
        afterRuns = 0;
        // Open() is not used here: it reads the roulette after its first frame, and with an empty
        // table the container may be gone by then.
        event = UIBattleEvent::Create(driver->battleUIparent.get(), UIBattleEvent::EventType::BattleRoulette, robot,
                                      [this] { ++afterRuns; });
        ASSERT_NE(event, nullptr);
        // Both references are taken before the first frame. The panel's one turns false once the
        // panel is destroyed, which is how the closing is detected below.
        engine::Ref<BattleRoulette> panel = event->battleRoulette->GetComponent<BattleRoulette>();
        engine::Ref<engine::Transform> slots = panel->elementsParent;
        Frames(2);
        EXPECT_TRUE(log.Contains(c.logged, "start roulette"));
        EXPECT_EQ(afterRuns, c.closes ? 1 : 0) << "play goes on when there is nothing to spin";
        EXPECT_EQ(static_cast<bool>(panel), !c.closes);
        // Only a panel that survived may be dereferenced from here on.
        if (!c.closes) {
            BattleRoulette* roulette = panel.get();
            EXPECT_EQ(roulette->slots().size(), c.shown);
            int active = 0;
            // The wheel keeps its slot objects and hides the spare ones, so active children are
            // counted instead of children.
            for (int i = 0; i < slots->childCount(); ++i) active += slots->GetChild(i)->sceneObject()->activeSelf() ? 1 : 0;
            EXPECT_EQ(active, static_cast<int>(c.shown)) << "the rest are hidden";
            roulette->OnClickStart();
            const std::string winner = SpinToResult(roulette);
            // The winner has to be one of the listed options; with three of them, a spin ending on
            // a hidden slot would fail here.
            EXPECT_NE(std::find(c.options.begin(), c.options.end(), winner), c.options.end());
            event->Close();
            Frames(1);
        }
    }
}

}  // namespace
