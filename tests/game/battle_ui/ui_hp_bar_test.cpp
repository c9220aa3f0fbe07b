// Hit-point bars: both templates under the driver's bar parent, the element icon, the front jump and the
// one-second trailing fade on game time (restarted from where it stood, frozen while paused), the boss
// bar's jump to another boss, bad values, and the floating bar's screen position.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/battle_ui/ui_hp_bar.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Slider;
using Infos::ElementType;

// A bar has two forms: the floating one draws with fill images, the boss one with sliders. Front
// and Trail read whichever form is given, so one test body can run over both and compare plain
// ratios from 0 to 1.
class UiHpBarTest : public korvane_test::BattleUiTest {
protected:
    // The boss form as the battle scene holds it: a front and a trailing slider.
    UIHpBar* BossBar() {
        engine::SceneObject* object = Rect("BossHpBar", safeArea)->sceneObject();
        UIHpBar* bar = object->AddComponent<UIHpBar>();
        bar->slider = Rect("Slider", object->transform())->sceneObject()->AddComponent<Slider>();
        bar->fadeSlider = Rect("FadeSlider", object->transform())->sceneObject()->AddComponent<Slider>();
        // Both sliders start full, as a floating bar created at 100 of 100 does, so the first hit
        // trails down from 1 in either form.
        bar->slider->SetValue(1);
        bar->fadeSlider->SetValue(1);
        return bar;
    }
    static float Trail(const UIHpBar* bar) {
        // The form decides which fields may be read: a boss bar built here has no fill images set,
        // and the floating one is read through its images.
        return bar->IsFloating() ? bar->fadeFill->fillAmount : bar->fadeSlider->value();
    }
    static float Front(const UIHpBar* bar) {
        return bar->IsFloating() ? bar->fill->fillAmount : bar->slider->value();
    }
};

TEST_F(UiHpBarTest, BarsComeFromTheirTemplatesUnderTheBarParent) {
    UIHpBar* player = UIHpBar::CreatePlayerHpBar(1234.9f, 2000);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->transform()->parent(), driver->battleHpBarParent.get());
    EXPECT_EQ(player->transform()->localScale(), engine::Vector3::one());
    // The number drops the fraction and does not round: 1234.9 reads 1234, while currentHp keeps
    // the exact value.
    EXPECT_EQ(player->hpText->text, "1234");
    EXPECT_FLOAT_EQ(player->currentHp, 1234.9f);
    EXPECT_FLOAT_EQ(player->fullhp, 2000);
    EXPECT_TRUE(player->IsFloating());

    UIHpBar* monster = UIHpBar::CreateMonsterHpBar(50, 100);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->hpText.get(), nullptr) << "a monster's bar has no number";
    ASSERT_NE(monster->elementIcon.get(), nullptr);
    // No element was passed, so the icon object exists but stays hidden.
    EXPECT_FALSE(monster->elementIcon->sceneObject()->activeSelf());

    // Done last, because no bar can be created once the parent is gone.
    driver->battleHpBarParent = nullptr;
    LogCapture log;
    EXPECT_EQ(UIHpBar::CreateMonsterHpBar(1, 1), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No hit-point bar parent"));
}

TEST_F(UiHpBarTest, TheElementIconShowsTheMonstersElement) {
    // None hides the icon silently, since having no element is normal. Values outside the known
    // elements, 6 and -3, hide it too but log an error, and must not be used as an index into the
    // sprites.
    const struct {
        ElementType element;
        bool shown;
        int sprite;  // index in elementSprites
        bool logged;
    } cases[] = {
        {ElementType::None, false, -1, false},
        {ElementType::Fire, true, 0, false},
        {ElementType::Ice, true, 1, false},
        {ElementType::Dark, true, 3, false},
        {ElementType::FireLighting, true, 4, false},
        {static_cast<ElementType>(6), false, -1, true},
        {static_cast<ElementType>(-3), false, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.element));
        LogCapture log;
        UIHpBar* bar = UIHpBar::CreateMonsterHpBar(10, 10, c.element);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->elementIcon->sceneObject()->activeSelf(), c.shown);
        if (c.shown) {
            // at() throws on a sprite list that is too short, where plain indexing would read past
            // its end.
            EXPECT_EQ(bar->elementIcon->sprite, bar->elementSprites.at(c.sprite));
        }
        EXPECT_EQ(log.Contains(LogLevel::Error, "element icon"), c.logged);
    }
}

TEST_F(UiHpBarTest, TheTrailFollowsOverOneSecondAndRestartsFromWhereItStood) {
    for (bool boss : {false, true}) {
        SCOPED_TRACE(boss ? "boss form" : "floating form");
        UIHpBar* bar = boss ? BossBar() : UIHpBar::CreateMonsterHpBar(100, 100);
        bar->Hit_HpBar(60, 100);
        EXPECT_FLOAT_EQ(Front(bar), 0.6f) << "the front jumps";
        // No frame has run since the hit, so the trail has not left its starting value.
        EXPECT_FLOAT_EQ(Trail(bar), 1);
        Frames(30);  // half a second
        // Halfway from 1 to 0.6 is 0.8. The tolerance allows for the rounding that builds up over
        // thirty frame steps.
        EXPECT_NEAR(Trail(bar), 0.8f, 1e-4f);
        // This hit lands in the middle of the fade. The new fade has to start from 0.8 and take a
        // full second of its own.
        bar->Hit_HpBar(20, 100);
        EXPECT_FLOAT_EQ(Front(bar), 0.2f);
        Frames(30);
        EXPECT_NEAR(Trail(bar), 0.5f, 1e-4f) << "from 0.8 towards 0.2, halfway";
        // With the thirty frames before, this makes 61, one more than the second the fade needs. A
        // first fade still running would be pulling towards 0.6.
        Frames(31);
        EXPECT_FLOAT_EQ(Trail(bar), 0.2f) << "one fade only: no older fade pulls it back";
        EXPECT_FALSE(bar->fadeFillRoutine.IsRunning());
        // Healing trails upwards the same way.
        bar->Hit_HpBar(100, 100);
        Frames(61);
        EXPECT_FLOAT_EQ(Trail(bar), 1);
    }
}

TEST_F(UiHpBarTest, APausedBattleFreezesTheTrail) {
    UIHpBar* bar = UIHpBar::CreatePlayerHpBar(100, 100);
    bar->Hit_HpBar(0, 100);
    Frames(15);
    // After 15 of 60 frames the trail is a quarter of the way down, so there is visible movement
    // left to freeze.
    const float held = Trail(bar);
    engine::Time::SetTimeScale(0);
    // Two seconds of frames, twice the length of a fade: a trail on real time would reach 0 here.
    Frames(120);
    EXPECT_FLOAT_EQ(Trail(bar), held);
    engine::Time::SetTimeScale(1);
    // 45 frames of the fade were left when the pause began, so 50 finish it.
    Frames(50);
    EXPECT_FLOAT_EQ(Trail(bar), 0);
}

TEST_F(UiHpBarTest, BadValuesShowAnEmptyBarAndAreLogged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Dividing by a full value of 0 gives infinity, a negative one gives a negative ratio, and a
    // NaN on either side passes through the division. Each has to end as an empty bar.
    const struct { float current, full; } cases[] = {{10, 0}, {10, -5}, {nan, 100}, {10, nan}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " of " + std::to_string(c.full));
        UIHpBar* bar = UIHpBar::CreatePlayerHpBar(100, 100);
        // Opened after the bar is created, so the error can come from the hit alone.
        LogCapture log;
        bar->Hit_HpBar(c.current, c.full);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "hit-point bar was given"));
        EXPECT_FLOAT_EQ(Front(bar), 0);
        Frames(70);
        // The trail has to arrive at 0 as well; a NaN that reached the fade would fail this
        // comparison.
        EXPECT_FLOAT_EQ(Trail(bar), 0);
        EXPECT_FALSE(bar->hpText->text.empty());
    }
}

TEST_F(UiHpBarTest, TheBossBarJumpsOnceToAnotherBoss) {
    UIHpBar* bar = BossBar();
    bar->Hit_HpBar(40, 100);  // the first boss, trailing down
    // The first boss's fade towards 0.4 is still running when the bar changes hands.
    Frames(10);
    bar->Set_HitSlider(900, 1000, 7);
    EXPECT_EQ(bar->bossSerialNumber, 7);
    // 900 of 1000 is 0.9 in both sliders at once: a new boss is shown by a jump, without a trail.
    // The maximum stays 1 because the sliders hold ratios and not hit points.
    for (const Slider* s : {bar->slider.get(), bar->fadeSlider.get()}) {
        EXPECT_FLOAT_EQ(s->maxValue(), 1);
        EXPECT_FLOAT_EQ(s->value(), 0.9f);
    }
    Frames(70);
    // Seventy frames outlast a whole fade, so a leftover one would have brought the trail to 0.4.
    EXPECT_FLOAT_EQ(Trail(bar), 0.9f) << "the first boss's trail does not pull the bar back";
    // The same boss again changes nothing; its hits move the front and trail.
    bar->Set_HitSlider(100, 1000, 7);
    // The second call would have meant 0.1, but serial number 7 is already shown, so it is
    // ignored.
    EXPECT_FLOAT_EQ(Front(bar), 0.9f);
    bar->Hit_HpBar(500, 1000);
    EXPECT_FLOAT_EQ(Front(bar), 0.5f);
    EXPECT_FLOAT_EQ(Trail(bar), 0.9f);
    // A floating bar has no boss to follow.
    UIHpBar* floating = UIHpBar::CreateMonsterHpBar(10, 10);
    floating->Set_HitSlider(1, 10, 3);
    // -1 is the value of a bar that follows no boss, and the call leaves it there.
    EXPECT_EQ(floating->bossSerialNumber, -1);
}

TEST_F(UiHpBarTest, TheBossBarRefills) {
    UIHpBar* bar = BossBar();
    // The front is at 0.3 at once, while after five frames the trail is still near 0.94.
    bar->Hit_HpBar(30, 100);
    Frames(5);
    bar->Reset(1);
    // Reset drops the trail from there to the front's 0.3 before it rises, so the refill shows as
    // growth over the next second.
    EXPECT_FLOAT_EQ(Trail(bar), 0.3f) << "the trail starts from the front";
    Frames(61);
    EXPECT_FLOAT_EQ(Front(bar), 1);
    EXPECT_FLOAT_EQ(Trail(bar), 1);
}

TEST_F(UiHpBarTest, OnlyTheFloatingBarFollowsAWorldPoint) {
    UIHpBar* floating = UIHpBar::CreateMonsterHpBar(10, 10);
    const engine::Vector3 point{2, 1, 4};
    floating->UpdatePosition(point);
    ExpectNear(floating->transform()->position(), UtilityTool::Get().GetScreenPosition(point));
    UIHpBar* boss = BossBar();
    const engine::Vector3 before = boss->transform()->position();
    boss->UpdatePosition(point);
    // Compared exactly, since the call must leave the boss bar's position untouched.
    EXPECT_EQ(boss->transform()->position(), before);
}

}  // namespace
