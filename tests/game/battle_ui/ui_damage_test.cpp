// Damage numbers: the template and wording of each kind, the colour rules, where a number stands, that
// it goes after one second of game time (and stays while the battle is paused), the head-shot and
// pilot-skill texts, and what a unit's hit shows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "game/battle_ui/battle_ui_fixture.h"
#include "game/combat/damage_info.h"
#include "game/combat/unit.h"

namespace {

using engine::Color;
using engine::LogCapture;
using engine::LogLevel;
using Infos::DamageType;
using Infos::ElementType;

// Makes damage numbers over a bare transform that stands in for the unit hit. Numbers lists those
// under the display's popup parent and Labels those under its label parent; which of the two a
// number lands in is part of what the tests check.
class UiDamageTest : public korvane_test::BattleUiTest {
protected:
    void SetUp() override {
        BattleUiTest::SetUp();
        target = engine::SceneObject::Create("Monster")->transform();
        target->SetPosition({1, 2, 5});
    }
    // The colour as the text now has it, to be compared with the colour fields that the number
    // carries.
    static Color Shown(const UIDamage* number) { return number->damageText->color; }
    engine::Transform* target = nullptr;
};

TEST_F(UiDamageTest, EachKindHasItsTemplateAndWording) {
    // Damage is cut down to a whole number, not rounded: 99.9 shows 99 and 0.4 shows 0. Barrier
    // and Evasion show a word in place of their 30, on the template that head shots use too.
    const struct {
        DamageType kind;
        float damage;
        const char* templateName;
        const char* text;
    } cases[] = {
        {DamageType::Basic, 99.9f, "UIDamage", "99"},     {DamageType::Critical, 250, "UICritical", "250"},
        {DamageType::Stun, 0.4f, "UIDamage", "0"},        {DamageType::Barrier, 30, "UIHeadShot", "Defend!"},
        {DamageType::Evasion, 30, "UIHeadShot", "Miss!"}, {DamageType::Trap, 12, "UIDamage", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        UIDamage* number = UIDamage::CreateDamage(c.kind, ElementType::None, target, c.damage, false);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->name(), c.templateName);
        EXPECT_EQ(number->transform()->parent(), hud->popUpParent.get());
        EXPECT_EQ(number->damageText->text, c.text);
        EXPECT_EQ(number->target.get(), target);
    }
    // No frame has run since the first one, so all six numbers are still there.
    EXPECT_EQ(Numbers().size(), 6u);
}

TEST_F(UiDamageTest, BadInputIsLoggedAndShowsNothing) {
    // Each row spoils one argument and leaves the others good, so the logged text can be put down
    // to that argument. The kinds -1 and 6 try both ends of the range.
    const struct {
        const char* what;
        DamageType kind;
        engine::Transform* at;
        float damage;
        const char* logged;
    } cases[] = {
        {"kind 6", static_cast<DamageType>(6), target, 10, "kind 6 has no template"},
        {"kind -1", static_cast<DamageType>(-1), target, 10, "kind -1 has no template"},
        {"no unit", DamageType::Basic, nullptr, 10, "no unit to stand over"},
        {"not a number", DamageType::Basic, target, std::numeric_limits<float>::quiet_NaN(), "is not shown"},
        {"infinite", DamageType::Critical, target, std::numeric_limits<float>::infinity(), "is not shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that a message from an earlier row cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_EQ(UIDamage::CreateDamage(c.kind, ElementType::Fire, c.at, c.damage, false), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
    }
    // A refused number must not leave a half-made object under the display either.
    EXPECT_TRUE(Numbers().empty());
    // Without a heads-up display there is nowhere to put a number.
    driver->uiBattleUI = nullptr;
    LogCapture log;
    // The arguments are good this time, so the null can only come from the missing display.
    EXPECT_EQ(UIDamage::CreateDamage(DamageType::Basic, ElementType::None, target, 1, false), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no parent to stand under"));
}

TEST_F(UiDamageTest, ColoursFollowThePlayerThenTheElementOfABasicHit) {
    // One number serves two ends: its text gives the plain colour of a hit without element, and
    // its fields give the colours that the table expects.
    const UIDamage* sample = UIDamage::CreateDamage(DamageType::Basic, ElementType::None, target, 1, false);
    const Color plain = Shown(sample);
    const Color critical =
        Shown(UIDamage::CreateDamage(DamageType::Critical, ElementType::None, target, 1, false));
    ASSERT_NE(plain, sample->playerhitColor) << "the content must tell the player's colour apart";
    // If these colours were the same, rows below could pass under the wrong rule.
    ASSERT_NE(critical, plain);
    // The player's colour wins over kind and element. Otherwise the element counts for a Basic hit
    // alone, and just for the four single elements: FireLighting stays plain. Stun is compared
    // with the same plain colour because it uses the template of a Basic hit.
    const struct {
        DamageType kind;
        ElementType element;
        bool isPlayer;
        Color expected;
    } cases[] = {
        {DamageType::Basic, ElementType::Dark, false, sample->poisonColor},
        {DamageType::Basic, ElementType::Lighting, false, sample->lightingColor},
        {DamageType::Basic, ElementType::Ice, false, sample->iceColor},
        {DamageType::Basic, ElementType::Fire, false, sample->fireColor},
        {DamageType::Basic, ElementType::None, false, plain},
        {DamageType::Basic, ElementType::FireLighting, false, plain},
        {DamageType::Critical, ElementType::Fire, false, critical},  // a monster's critical keeps its own
        {DamageType::Stun, ElementType::Ice, false, plain},
        {DamageType::Basic, ElementType::Fire, true, sample->playerhitColor},
        {DamageType::Critical, ElementType::Ice, true, sample->playerhitColor},
        {DamageType::Evasion, ElementType::Dark, true, sample->playerhitColor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " +
                     std::to_string(static_cast<int>(c.element)) + (c.isPlayer ? " player" : ""));
        // Critical and Evasion come from other templates than the sample, so their player rows
        // also need those templates to hold the same player colour.
        EXPECT_EQ(Shown(UIDamage::CreateDamage(c.kind, c.element, target, 5, c.isPlayer)), c.expected);
    }
}

TEST_F(UiDamageTest, ANumberStandsOverTheHitAndGoesAfterOneSecondOfGameTime) {
    // Taken before the unit moves, so the check after the move still compares with the place of
    // the hit.
    const engine::Vector3 over = UtilityTool::Get().GetScreenPosition(target->position());
    // The offset is random, so twenty numbers are made and each is held to the range: x from -2.5
    // to 2.5, y from 2 to 5, and no z.
    for (int i = 0; i < 20; ++i) {
        const UIDamage* number =
            UIDamage::CreateDamage(DamageType::Basic, ElementType::None, target, 1, false);
        EXPECT_GE(number->rand.x, -2.5f);
        EXPECT_LE(number->rand.x, 2.5f);
        EXPECT_GE(number->rand.y, 2);
        EXPECT_LE(number->rand.y, 5);
        EXPECT_EQ(number->rand.z, 0);
        ExpectNear(number->transform()->position(), over + number->rand);
    }
    target->SetPosition({-4, 0, 9});
    Frames(1);
    const UIDamage* first = Numbers().front();
    // The unit has moved and a frame has run, yet the number is still at the old place plus its
    // own offset.
    ExpectNear(first->transform()->position(), over + first->rand);  // it does not follow the unit

    engine::Time::SetTimeScale(0);
    // 180 frames are three real seconds, three times a number's life, but with the time scale at 0
    // none of it counts.
    Frames(180);
    EXPECT_EQ(Numbers().size(), 20u) << "a paused battle keeps its numbers";
    engine::Time::SetTimeScale(1);
    // One frame of game time had passed before the pause, so this makes 56 frames, or 0.93 s. The
    // 10 that follow bring it to 66, or 1.1 s, past the one second.
    Frames(55);
    EXPECT_EQ(Numbers().size(), 20u);
    Frames(10);
    EXPECT_TRUE(Numbers().empty());
}

TEST_F(UiDamageTest, HeadShotAndPilotSkillNumbersStandUnderTheLabelParent) {
    UIDamage* headShot = UIDamage::CreateHeadShotDamage(target);
    ASSERT_NE(headShot, nullptr);
    EXPECT_EQ(headShot->name(), "UIHeadShot");
    EXPECT_EQ(headShot->damageText->text, "HEAD SHOT!!");
    // The pilot's skill borrows the template of a critical and cuts its damage like the others,
    // 1234.99 to 1234.
    UIDamage* active = UIDamage::CreateActiveDamage(target, 1234.99f);
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->name(), "UICritical");
    EXPECT_EQ(active->damageText->text, "1234");
    EXPECT_EQ(Labels().size(), 2u);
    // Neither of the two may turn up among the ordinary numbers.
    EXPECT_TRUE(Numbers().empty());
    // 65 frames are 1.08 s: labels live as long as numbers do.
    Frames(65);
    EXPECT_TRUE(Labels().empty());
}

TEST_F(UiDamageTest, AUnitsHitShowsItsNumberOrOnlyTheHeadShot) {
    Unit* unit = engine::SceneObject::Create("Unit")->AddComponent<Unit>();
    // The unit's element is the one passed to GetResultDmg below, so the expected text follows the
    // element rules and not the raw 12.5.
    unit->myElementType = ElementType::Ice;
    auto hit = Infos::DamageInfo::Create();
    hit->Damage = 12.5f;
    hit->DmgElementType = ElementType::Ice;
    hit->DmgType = DamageType::Critical;
    unit->SetHit(hit);
    ASSERT_EQ(Numbers().size(), 1u);
    const UIDamage* number = Numbers()[0];
    EXPECT_EQ(number->name(), "UICritical");
    EXPECT_EQ(number->target.get(), unit->transform());
    EXPECT_EQ(number->damageText->text,
              std::to_string(static_cast<int>(std::floor(hit->GetResultDmg(ElementType::Ice)))));
    EXPECT_NE(Shown(number), number->playerhitColor) << "myType None";

    // The same hit is used again. As a Basic hit of Ice it would show the ice colour on a monster,
    // so the player's colour here comes from the unit's type.
    unit->myType = Infos::ObjectType::Player;
    hit->DmgType = DamageType::Basic;
    unit->SetHit(hit);
    ASSERT_EQ(Numbers().size(), 2u);
    EXPECT_EQ(Shown(Numbers()[1]), Numbers()[1]->playerhitColor);

    hit->HeadShot = true;
    unit->SetHit(hit);
    // The count stays at the two from before, and the hit shows up among the labels instead.
    EXPECT_EQ(Numbers().size(), 2u) << "a head shot shows no number";
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_EQ(Labels()[0]->damageText->text, "HEAD SHOT!!");
    EXPECT_EQ(Labels()[0]->target.get(), unit->transform());
}

}  // namespace
