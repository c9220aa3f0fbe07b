// The shared utilities: the element matrix, weighted picks and the drop roll on a seeded source, time
// texts, memory-chip kinds, the language maps, random positions, and the screen conversions with real
// cameras and walls.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "game/framework/utility_tool.h"
#include "platform/platform_settings.h"
#include "support/engine_fixture.h"

namespace {

using Infos::ElementType;
using Infos::ItemID;
using platform::SystemLanguage;

// Every test goes through this one shared instance, so a field set on it, such as
// currentStageArea, stays set for the tests that run later unless it is put back.
UtilityTool& Tool() {
    return UtilityTool::Get();
}

TEST(UtilityToolTest, ElementFactorsByTargetAndDamage) {
    using E = ElementType;
    // The order here fixes the columns of the matrix below: row[i] belongs to kinds[i], so a
    // reordered or inserted kind means rewriting every row.
    const E kinds[] = {E::Fire, E::Ice, E::Lighting, E::Dark, E::FireLighting};
    // Rows: the element of the unit hit; columns: the element of the damage, in the order of kinds.
    const std::map<E, std::vector<float>> matrix = {
        {E::Fire, {1, 1.2f, 1, 0.8f, 1}},         {E::Ice, {0.8f, 1, 1.2f, 1, 1}},
        {E::Lighting, {1, 0.8f, 1, 1.2f, 1}},     {E::Dark, {1.2f, 1, 0.8f, 1, 1}},
        {E::FireLighting, {1, 1.2f, 1, 1.2f, 1}},
    };
    // The arguments run the other way round from the table: GetElementDmg takes the damage first
    // and the unit hit second, while the map is keyed by the unit hit. The first cell of the Ice
    // row is therefore fire damage on an ice unit, 0.8.
    for (const auto& [target, row] : matrix)
        for (size_t i = 0; i < row.size(); ++i)
            EXPECT_FLOAT_EQ(Tool().GetElementDmg(kinds[i], target), row[i])
                << "damage " << static_cast<int>(kinds[i]) << " on " << static_cast<int>(target);
    // Pins the direction of the lookup by itself. Swapping the two arguments would give fire on
    // ice, 0.8 instead of 1.2, so a transposed table cannot pass.
    EXPECT_FLOAT_EQ(Tool().GetElementDmg(E::Ice, E::Fire), 1.2f) << "ice damage on a fire unit";
    // None is neutral on either side, whether as damage or as target.
    for (E kind : kinds) {
        EXPECT_EQ(Tool().GetElementDmg(kind, E::None), 1);
        EXPECT_EQ(Tool().GetElementDmg(E::None, kind), 1);
    }
    EXPECT_EQ(Tool().GetElementDmg(E::None, E::None), 1);
}

// ExportRandomValue returns the index of the weight it picked, not the weight, which is why the
// counts further down are keyed 0, 1 and 2.
TEST(UtilityToolTest, WeightedPicksReplayWithTheSeedAndFollowTheWeights) {
    std::vector<int> first, second;
    engine::Random::Game().Seed(42);
    for (int i = 0; i < 50; ++i) first.push_back(Tool().ExportRandomValue({30, 30, 40}));
    // Seeding again rewinds the shared generator to the same point, so the second run must consume
    // exactly the same draws as the first.
    engine::Random::Game().Seed(42);
    for (int i = 0; i < 50; ++i) second.push_back(Tool().ExportRandomValue({30, 30, 40}));
    EXPECT_EQ(first, second);

    engine::Random::Game().Seed(7);
    std::map<int, int> counts;
    for (int i = 0; i < 10000; ++i) counts[Tool().ExportRandomValue({30, 30, 40})]++;
    // The weights add up to 100, so 10000 picks should give 30 / 100 * 10000 = 3000 for index 0.
    // The standard deviation is about 46 there and 49 for the 40 % weight, which leaves the margin
    // of 200 at more than four deviations.
    EXPECT_NEAR(counts[0], 3000, 200);
    EXPECT_NEAR(counts[1], 3000, 200);
    EXPECT_NEAR(counts[2], 4000, 200);
}

TEST(UtilityToolTest, TheDropRollDrawsLoopCountTimesWithNoneTakingTheRest) {
    Infos::DropChapterDB chapter;
    chapter.Chpater = 1;
    // Each entry holds the stage number, the loop count and the rows of item and percentage. Stage
    // 3 is the ordinary case; stages 4 and 5 each lack one thing a roll needs, draws in one and
    // rows in the other.
    chapter.DropStageDatas = {
        {3,
         3,
         {{ItemID::Itm_UP_N_MemChip_WP, 20}, {ItemID::Itm_UP_N_MemChip_BD, 30}, {ItemID::none_drop, 40}}},
        {4, 0, {{ItemID::Itm_UP_N_MemChip_WP, 20}}},
        {5, 1, {}},
    };
    engine::Random::Game().Seed(3);
    std::map<ItemID, int> counts;
    // 3000 runs of 3 draws make the 9000 draws on which the expected counts below are based.
    for (int run = 0; run < 3000; ++run) {
        auto drops = Tool().ExportDropItems(chapter, 3);
        ASSERT_TRUE(drops.has_value());
        // A draw that yields nothing still adds a none_drop entry, so the list is as long as the
        // loop count on every run and callers have to expect none_drop among the items.
        ASSERT_EQ(drops->size(), 3u);
        for (ItemID id : *drops) counts[id]++;
    }
    EXPECT_EQ(counts.size(), 3u) << "the two items and none_drop";
    EXPECT_NEAR(counts[ItemID::Itm_UP_N_MemChip_WP], 1800, 150);  // 20 % of 9000 draws
    EXPECT_NEAR(counts[ItemID::Itm_UP_N_MemChip_BD], 2700, 150);  // 30 %
    EXPECT_NEAR(counts[ItemID::none_drop], 4500, 150);            // the other 50 %, not the row's 40
    // The call writes to the chapter it is given: DicDropStageDatas was never set here, yet it
    // ends up with an entry for each of the three stages, including the two that cannot drop
    // anything.
    EXPECT_EQ(chapter.DicDropStageDatas.size(), 3u) << "the stage map was filled on first use";

    // The result is an optional, and these cases leave it empty. That differs from a roll without
    // luck, which returns a list holding none_drop.
    EXPECT_FALSE(Tool().ExportDropItems(chapter, 4)) << "loopCount 0";
    EXPECT_FALSE(Tool().ExportDropItems(chapter, 5)) << "no rows";
    EXPECT_FALSE(Tool().ExportDropItems(chapter, 9)) << "no such stage";
}

TEST(UtilityToolTest, TimeTexts) {
    // Minutes are not carried into hours: 3725 seconds is 62 * 60 + 5 and reads 62:05. The pair
    // 599 and 600 covers the step from a padded minute to two full digits.
    const std::pair<int, const char*> cases[] = {{0, "00:00"},   {59, "00:59"},  {125, "02:05"},
                                                 {599, "09:59"}, {600, "10:00"}, {3725, "62:05"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Tool().ConvertTime_MMSS(seconds), text) << seconds;
}

TEST(UtilityToolTest, MemoryChipKinds) {
    using Infos::RoboPartType;
    using Infos::UseItemType;
    // Each row is checked in three directions: chip to part, part back to chip, and chip to the
    // item's id. A new chip kind has to agree in all three conversions.
    const struct {
        UseItemType chip;
        RoboPartType part;
        ItemID id;
    } chips[] = {
        {UseItemType::Memory_Weapon, RoboPartType::Arm_Left, ItemID::Itm_UP_N_MemChip_WP},
        {UseItemType::Memory_Arm, RoboPartType::Arm_Right, ItemID::Itm_UP_N_MemChip_RH},
        {UseItemType::Memory_Body, RoboPartType::Body, ItemID::Itm_UP_N_MemChip_BD},
        {UseItemType::Memory_Leg, RoboPartType::Leg, ItemID::Itm_UP_N_MemChip_LEG},
        {UseItemType::Memory_Pet, RoboPartType::Pet1, ItemID::Itm_UP_N_MemChip_PET},
    };
    for (const auto& c : chips) {
        EXPECT_EQ(Tool().ConvertMemoryChipByUseItem(c.chip), c.part);
        EXPECT_EQ(Tool().ConvertMemoryChipByRoboPartType(c.part), c.chip);
        EXPECT_EQ(Tool().ConvertMemoryChipIdByUseItemType(c.chip), c.id);
    }
    // Input without a chip gets a sentinel from the type returned: End for parts, None for use
    // items and none_drop for ids. Pet2 belongs here too, since the pet chip maps to Pet1 and only
    // Pet1 maps back.
    EXPECT_EQ(Tool().ConvertMemoryChipByUseItem(UseItemType::Stamp), RoboPartType::End);
    EXPECT_EQ(Tool().ConvertMemoryChipByRoboPartType(RoboPartType::Pet2), UseItemType::None);
    EXPECT_EQ(Tool().ConvertMemoryChipByRoboPartType(RoboPartType::End), UseItemType::None);
    EXPECT_EQ(Tool().ConvertMemoryChipIdByUseItemType(UseItemType::Gold), ItemID::none_drop);
}

TEST(UtilityToolTest, LanguageIndexForEveryRowOfTheTable) {
    // The two Chinese scripts have separate rows, 4 for traditional and 10 for simplified, whereas
    // plain Chinese falls back to 1, the same index as English.
    const std::pair<SystemLanguage, int> rows[] = {
        {SystemLanguage::Korean, 0},
        {SystemLanguage::English, 1},
        {SystemLanguage::Japanese, 2},
        {SystemLanguage::Indonesian, 3},
        {SystemLanguage::ChineseTraditional, 4},
        {SystemLanguage::German, 5},
        {SystemLanguage::French, 6},
        {SystemLanguage::Spanish, 7},
        {SystemLanguage::Thai, 8},
        {SystemLanguage::Portuguese, 9},
        {SystemLanguage::ChineseSimplified, 10},
        {SystemLanguage::Vietnamese, 11},
        {SystemLanguage::Italian, 12},
        {SystemLanguage::Russian, 13},
        {SystemLanguage::Dutch, 14},
        {SystemLanguage::Swedish, 15},
        {SystemLanguage::Polish, 16},
        {SystemLanguage::Norwegian, 17},
        {SystemLanguage::Turkish, 18},
        // Any other language: Chinese without a script, Estonian, Unknown, ...
        {SystemLanguage::Chinese, 1},
        {SystemLanguage::Estonian, 1},
        {SystemLanguage::Unknown, 1},
        {SystemLanguage::Afrikaans, 1},
    };
    for (const auto& [language, index] : rows)
        EXPECT_EQ(UtilityTool::GetSystemIdx(language), index) << platform::SystemLanguageName(language);
}

TEST(UtilityToolTest, LanguageCodesAndVoiceLanguages) {
    // The text code and the voice code are decided separately. Thai has its own text code but
    // Japanese voices, and traditional Chinese takes the text code en while its voice is ja.
    const struct {
        SystemLanguage language;
        const char* code;
        const char* voice;
    } rows[] = {
        {SystemLanguage::Afrikaans, "af", "en"},
        {SystemLanguage::Basque, "eu", "en"},
        {SystemLanguage::Chinese, "zh", "ja"},
        {SystemLanguage::Estonian, "et", "en"},
        {SystemLanguage::Japanese, "ja", "ja"},
        {SystemLanguage::Korean, "ko", "ko"},
        {SystemLanguage::Norwegian, "no", "en"},
        {SystemLanguage::SerboCroatian, "sr", "en"},
        {SystemLanguage::Spanish, "es", "en"},
        {SystemLanguage::Thai, "th", "ja"},
        {SystemLanguage::Vietnamese, "vi", "en"},
        {SystemLanguage::ChineseSimplified, "en", "en"},
        {SystemLanguage::ChineseTraditional, "en", "ja"},
        {SystemLanguage::Unknown, "en", "en"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(UtilityTool::GetLocalCode(row.language), row.code)
            << platform::SystemLanguageName(row.language);
        EXPECT_EQ(UtilityTool::GetLocalVoiceCode(row.language), row.voice)
            << platform::SystemLanguageName(row.language);
    }
    // Every language of the platform's list up to Vietnamese has its own two letters.
    std::set<std::string> codes;
    // The loop casts plain numbers to the enum, so it depends on the values running from 0 to
    // Vietnamese without gaps. The set drops repeats, so two languages sharing a code would bring
    // the size below 40.
    for (int i = 0; i <= static_cast<int>(SystemLanguage::Vietnamese); ++i)
        codes.insert(UtilityTool::GetLocalCode(static_cast<SystemLanguage>(i)));
    EXPECT_EQ(codes.size(), 40u);
}

TEST(UtilityToolTest, TheDeviceLanguageDecides) {
    // The settings are global to the process, so the original is kept here and put back at the
    // end. The checks in between are EXPECTs, which do not leave the test on failure, so the
    // restore is still reached.
    const platform::PlatformSettings saved = platform::Settings();
    // Three spellings of a device language: a locale with an encoding, one without, and a plain
    // language name. Estonian is recognised but has no row of its own, so it yields 1.
    const std::pair<const char*, int> devices[] = {{"es_ES.UTF-8", 7}, {"et_EE", 1}, {"Korean", 0}};
    for (const auto& [locale, index] : devices) {
        // Starting from the saved copy each time changes nothing but the language.
        platform::PlatformSettings settings = saved;
        settings.language = locale;
        platform::Configure(settings);
        EXPECT_EQ(Tool().GetSystemIdx(), index) << locale;
    }
    platform::Configure(saved);
}

TEST(UtilityToolTest, RandomValuesStayInTheirRanges) {
    engine::Random::Game().Seed(9);
    std::set<float> seen;
    for (int i = 0; i < 500; ++i) {
        const float v = Tool().GetRangeRandom(-2, 2, 10);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 2);
        // The fourth argument keeps the value away from zero on both sides: with 0.5, a result
        // such as 0.3 or -0.3 must not occur.
        const float away = Tool().GetRangeRandom(-2, 2, 10, 0.5f);
        EXPECT_GE(std::fabs(away), 0.5f) << "never closer to 0 than the offset";
        // The range applies to x and z separately around the centre, so with 3 around 1 each lies
        // between -2 and 4. The height of the centre is kept as it is.
        const engine::Vector3 p = Tool().GetRangeRandomXZ(3, {1, 5, 1});
        EXPECT_EQ(p.y, 5);
        EXPECT_LE(std::fabs(p.x - 1), 3);
        EXPECT_LE(std::fabs(p.z - 1), 3);
        // Here the radius is the exact distance, not a limit: the point lies on the circle of
        // radius 4 around the centre, at the centre's height.
        const engine::Vector3 round = Tool().GetRangeRandomXZ_Round(4, {0, 1, 0});
        EXPECT_EQ(round.y, 1);
        EXPECT_NEAR(engine::Vector3::Distance(round, {0, 1, 0}), 4, 1e-4);
    }
    // The result is a shuffled run of the numbers 0 to n - 1. Comparing as a set ignores the
    // order, which depends on the seed.
    const std::vector<int> order = Tool().GetNotOverlapRandomArr(6);
    EXPECT_EQ(std::set<int>(order.begin(), order.end()), (std::set<int>{0, 1, 2, 3, 4, 5}));
    // A count of zero or less gives an empty list.
    EXPECT_TRUE(Tool().GetNotOverlapRandomArr(0).empty());
    EXPECT_TRUE(Tool().GetNotOverlapRandomArr(-1).empty());
}

class UtilityToolSceneTest : public korvane_test::EngineTest {
protected:
    // The area callback lives on the shared tool and would otherwise still answer in the next
    // test, so it is cleared before the engine fixture is taken down.
    void TearDown() override {
        Tool().currentStageArea = nullptr;
        EngineTest::TearDown();
    }
};

TEST_F(UtilityToolSceneTest, StagePositionsStayInsideTheGoldEventArea) {
    // The capture has to exist before the call whose error it should record.
    engine::LogCapture log;
    // This must run before an area is set. Without one the call logs an error yet still returns a
    // position at the height asked for.
    EXPECT_EQ(Tool().GetStageRandomPos(2).y, 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no stage is loaded"));

    // The four numbers are the x limits followed by the z limits, as the check in the loop shows.
    // The tool asks for them through a callback instead of storing the area itself.
    Tool().currentStageArea = [] { return UtilityTool::StageArea{-6, 6, 1, 16}; };
    for (int i = 0; i < 300; ++i) {
        const engine::Vector3 p = Tool().GetStageRandomPos(0.5f);
        EXPECT_EQ(p.y, 0.5f);
        EXPECT_TRUE(p.x >= -6 && p.x <= 6 && p.z >= 1 && p.z <= 16) << p.x << ", " << p.z;
    }
}

TEST_F(UtilityToolSceneTest, WanderingGoesWhereTheWallIsFarthest) {
    // A corridor 10 wide running 40 units along +x, closed 2 units behind the monster: the walls behind
    // are never farther than about 5.4, most directions ahead meet a wall much farther away.
    auto wall = [](const char* name, engine::Vector3 at, engine::Vector3 size) {
        // The layer matters as much as the collider, because the casts in this test look for
        // "Wall" only.
        engine::SceneObject* object = engine::SceneObject::Create(name);
        object->SetLayer(engine::LayerMask::NameToLayer("Wall"));
        object->transform()->SetPosition(at);
        object->AddComponent<engine::BoxCollider>()->SetSize(size);
    };
    // Positions are box centres, so the inner faces lie half a thickness closer: the sides at z =
    // 5 and -5, the end at x = 40 and the back at x = -2.
    wall("Side", {19, 0, 5.5f}, {44, 4, 1});
    wall("OtherSide", {19, 0, -5.5f}, {44, 4, 1});
    wall("End", {40.5f, 0, 0}, {1, 4, 12});
    wall("Back", {-2.5f, 0, 0}, {1, 4, 12});
    Frames(1);

    engine::Random::Game().Seed(1);
    for (int i = 0; i < 20; ++i) {
        const engine::Vector3 dir = Tool().GetRandomDir_InStage({0, 0, 0}, 32);
        EXPECT_NEAR(dir.magnitude(), 1, 1e-4);
        EXPECT_EQ(dir.y, 0);
        EXPECT_GT(dir.x, 0.3f) << "down the corridor";
        // The farthest wall point behind the origin is a back corner at (-2, 5) or (-2, -5), and
        // sqrt(4 + 25) is about 5.39. A hit beyond 5.4 can therefore only lie ahead.
        EXPECT_GT(Tool().RayCastHit({0, 0, 0}, dir, "Wall").distance, 5.4f);
    }
    EXPECT_EQ(Tool().RayCastHit({0, 0, 0}, {1, 0, 0}, "Wall").collider->name(), "End");
    // A cast that meets nothing reports a null collider, so callers have to test for it before
    // using the hit.
    EXPECT_EQ(Tool().RayCastHit({0, 0, 0}, {0, 1, 0}, "Wall").collider, nullptr);
    // With nothing to meet, the first direction drawn.
    engine::Random::Game().Seed(4);
    // The start is 50 units up, far above walls that reach only y = 2, so no flat direction meets
    // one.
    const engine::Vector3 up = Tool().GetRandomDir_InStage({0, 50, 0}, 3);
    // The same seed again makes this draw equal to the first one inside the call. The y part is
    // cleared before normalizing, and in that order, because the comparison is exact.
    engine::Random::Game().Seed(4);
    engine::Vector3 first = engine::Random::Game().InsideUnitSphere();
    first.y = 0;
    EXPECT_EQ(up, first.normalized());
}

TEST_F(UtilityToolSceneTest, TreesAreWalkedDepthFirstAndEmptiedAtTheEndOfTheFrame) {
    engine::SceneObject* stage = engine::SceneObject::Create("Stage");
    // Builds two branches of two levels, Stage > A > A1 and Stage > B > B1, enough to tell a
    // depth-first walk from one that goes level by level.
    for (const char* name : {"A", "B"}) {
        engine::SceneObject* child = engine::SceneObject::Create(name);
        child->transform()->SetParent(stage->transform(), false);
        engine::SceneObject::Create(std::string(name) + "1")->transform()->SetParent(child->transform(), false);
    }
    std::vector<std::string> walked;
    // The walk includes the root it is given and visits a parent before its children.
    Tool().RecursionTransform(stage->transform(), [&](engine::Transform* t) { walked.push_back(t->name()); });
    EXPECT_EQ(walked, (std::vector<std::string>{"Stage", "A", "A1", "B", "B1"}));

    // Removal is deferred: code that counts or refills the children in the same frame still meets
    // the old ones. The parent itself is kept and stays active.
    Tool().DestoryChild(stage->transform());
    EXPECT_EQ(stage->transform()->childCount(), 2) << "still there until the frame ends";
    Frames(1);
    EXPECT_EQ(stage->transform()->childCount(), 0);
    EXPECT_TRUE(stage->activeSelf());
}

TEST_F(UtilityToolSceneTest, ScreenPointsGoBetweenTheBattleAndInterfaceCameras) {
    engine::SceneObject* main = engine::SceneObject::Create("Main Camera");
    main->SetTag("MainCamera");
    // The two cameras stand 100 units apart in x, so a result near 100 shows that a point really
    // passed from one view to the other.
    main->transform()->SetPosition({0, 0, -10});
    main->AddComponent<engine::Camera>();
    engine::SceneObject* ui = engine::SceneObject::Create("UI Camera");
    ui->SetTag("UICamera");
    ui->transform()->SetPosition({100, 0, -10});
    auto* uiCamera = ui->AddComponent<engine::Camera>();
    uiCamera->SetOrthographic(true);
    engine::SceneObject::Create("Canvas")->transform()->SetPosition({100, 0, 0});

    // The centre of the battle view is the centre of the interface, on the canvas plane.
    const engine::Vector3 onCanvas = Tool().GetScreenPosition({0, 0, 5});
    EXPECT_NEAR(onCanvas.x, 100, 1e-3);
    EXPECT_NEAR(onCanvas.y, 0, 1e-3);
    EXPECT_NEAR(onCanvas.z, 0, 1e-3);
    // And back to the battle at the depth asked.
    const engine::Vector3 back = Tool().GetWorldPosition(onCanvas, 15);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.z, 5, 1e-3);
    // A touch at the screen's centre is the canvas's centre.
    const engine::Vector3 touch = Tool().GetScreenInputPosition({540, 960, 0});
    EXPECT_NEAR(touch.x, 100, 1e-3);
    EXPECT_NEAR(touch.z, 0, 1e-3);
}

}  // namespace
