// The driver's choice of a stage layout: characters and bosses first, the rotation that keeps field
// layouts from repeating, the next-is-boss look-ahead and a stage index no layout covers; then the
// shipped chapter 1 layouts, every index of which must resolve.
#include <filesystem>
#include <set>

#include "engine/assets/asset_bundle.h"

#include "battle_fixture.h"
#include "game/data/stage_infos.h"

namespace {

using battle_fixture::BattleTest;
using battle_fixture::Layout;

class LayoutChoiceTest : public BattleTest {
protected:
    // Chooses for each index in turn; the chosen layout's name per index ("" for none).
    std::vector<std::string> Choose(const std::vector<int>& indices, std::vector<bool>* nextBoss = nullptr) {
        std::vector<std::string> chosen;
        for (int index : indices) {
            bool boss = false;
            bool tutorial = false;
            // The call reports its choice through driver->currentStageInfo and sets the look-ahead
            // flag. The driver's rotation state carries over from one index to the next and from
            // one Choose call to the next, so the order of indices matters. The tutorial flag is
            // not looked at.
            driver->LoadObjectInfos(index, boss, tutorial);
            chosen.push_back(driver->currentStageInfo ? driver->currentStageInfo->name() : "");
            if (nextBoss) nextBoss->push_back(boss);
        }
        return chosen;
    }
};

TEST_F(LayoutChoiceTest, CharactersAndBossesComeFirstAndTheNextBossIsSeenAhead) {
    struct Case {
        const char* what;
        std::vector<Layout> layouts;
        int index;
        std::string chosen;
        bool nextBoss;
    };
    // A layout is given as name, type, first and last index. The first two cases show that neither
    // characters nor bosses outrank each other: whichever comes first in the list is chosen. Their
    // look-ahead is false because no layout covers index 4.
    const std::vector<Case> cases = {
        // The list order is the bundle's, that is the names' order.
        {"NPC before Boss", {{"Field", "Battle", 3, 3}, {"Talk", "NPC", 3, 3}, {"Titan", "Boss", 3, 3}}, 3, "Talk", false},
        {"Boss before NPC", {{"Big", "Boss", 3, 3}, {"Talk", "NPC", 3, 3}}, 3, "Big", false},
        {"boss covers the next index", {{"Field", "Battle", 3, 3}, {"Big", "Boss", 4, 4}}, 3, "Field", true},
        // Every layout that covers index + 1 decides in turn; the last one in list order wins.
        {"last cover of the next index decides", {{"Field", "Battle", 3, 4}, {"Titan", "Boss", 4, 4}}, 3, "Field", true},
        {"a later field cover hides the boss", {{"Big", "Boss", 4, 4}, {"Field", "Battle", 3, 4}}, 3, "Field", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one driver, so the layouts it has gathered and its rotation counter go
        // back to the start; otherwise an earlier case's layouts could still be chosen from.
        driver->chapterInfos.clear();
        driver->objectInfosProcessCnt = 0;
        RegisterLayouts(c.layouts);
        std::vector<bool> nextBoss;
        EXPECT_EQ(Choose({c.index}, &nextBoss), std::vector<std::string>{c.chosen});
        EXPECT_EQ(nextBoss.front(), c.nextBoss);
        EXPECT_TRUE(log.Contains("Stage " + std::to_string(c.index) + " layout " + c.chosen));
    }
}

TEST_F(LayoutChoiceTest, FieldLayoutsRotateBeforeOneComesAgain) {
    RegisterLayouts({{"A", "Battle", 1, 4}, {"B", "Battle", 1, 4}, {"C", "Battle", 1, 4}});
    // The order within a round is random, so the rule is tried with several seeds: whatever the
    // draw, three picks from three layouts must all differ.
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        engine::Random::Game().Seed(seed);
        driver->chapterInfos.clear();
        driver->objectInfosProcessCnt = 0;
        const std::vector<std::string> chosen = Choose({1, 2, 3});
        EXPECT_EQ(std::set<std::string>(chosen.begin(), chosen.end()).size(), 3u);
        // The counter is back at 0 once all three layouts have been used, and the fourth pick
        // opens a new round and brings it to 1. That pick may be any of the three, even the one
        // just used.
        EXPECT_EQ(driver->objectInfosProcessCnt, 0);
        const std::string fourth = Choose({4}).front();
        EXPECT_EQ(driver->objectInfosProcessCnt, 1);
        EXPECT_TRUE(fourth == "A" || fourth == "B" || fourth == "C") << fourth;
    }
}

TEST_F(LayoutChoiceTest, AnIndexWithoutLayoutChoosesNothingAndForgetsTheLastOne) {
    RegisterLayouts({{"A", "Battle", 1, 1, {"Walker"}}});
    // Only index 1 is covered. For index 2 the driver must drop the layout it still holds from
    // index 1, or the caller would go on with the wrong stage.
    EXPECT_EQ(Choose({1, 2}), (std::vector<std::string>{"A", ""}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "2 스테이지 정보 없음"));
    EXPECT_EQ(driver->currentStageInfo, nullptr);
    EXPECT_EQ(driver->monsterParent->childCount(), 1) << "only stage 1's monster was placed";
}

TEST_F(LayoutChoiceTest, PlacesTheChosenLayoutsMonstersUnderTheMonsterParent) {
    RegisterLayouts({{"A", "Battle", 1, 1, {"Walker", "Shooter", "Missing"}}});
    Choose({1});
    // Missing has no template, so two of the three monsters are placed. One bad entry does not
    // stop the others from loading.
    EXPECT_EQ(driver->monsterParent->childCount(), 2);
    EXPECT_EQ(driver->GetMonsters().size(), 2u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "A: StageInfo")) << "the missing template is reported";
}

TEST_F(LayoutChoiceTest, HardModeRatiosGoToMonstersByTheirRecordType) {
    Infos::PlayerInfo& account = Infos::PlayerInfo::Get();
    auto hard = std::make_unique<Infos::HardModeStageInfo>();
    hard->MonsterATK_Ratio = 1.5f;
    hard->MonsterHP_Ratio = 2;
    hard->BossMonsterATK_Ratio = 1.4f;
    hard->BossMonsterHP_Ratio = 1.8f;
    account.HardModeStageInfo = hard.get();
    driver->CurrentPlayType = Managers::PlayType::BasicHardMode;
    std::vector<Infos::ObjectInfo> records(2);
    records[0].type = Infos::ObjectType::Monster;
    records[1].type = Infos::ObjectType::BossMonster;
    for (Infos::ObjectInfo& record : records) {
        record.monsterOverrides.push_back(std::make_shared<Infos::MonsterData>());
        // Both records name the same prototype, so a difference in the ratios can only come from
        // the record's type.
        record.monsterOverrides.back()->prototypeName = "Walker";
    }
    // The objects are loaded directly from the records, without choosing a layout first.
    driver->LoadObjects(nullptr, records, Infos::StageType::Battle, false);
    ASSERT_EQ(driver->monsterParent->childCount(), 2);
    auto ratios = [&](int i) {
        return driver->monsterParent->GetChild(i)->sceneObject()->GetComponent<battle_fixture::DriverMonster>()->hardRatios;
    };
    // Each pair is attack, then health. A list with exactly one pair also shows that the ratios
    // were applied once.
    EXPECT_EQ(ratios(0), (std::vector<std::pair<float, float>>{{1.5f, 2}}));
    EXPECT_EQ(ratios(1), (std::vector<std::pair<float, float>>{{1.4f, 1.8f}}));
    // The account's pointer is cleared before the local table goes out of scope.
    account.HardModeStageInfo = nullptr;
}

TEST_F(LayoutChoiceTest, EveryIndexOfTheShippedFirstChapterHasALayout) {
    const std::filesystem::path file =
        std::filesystem::path(KORVANE_PATCH_DIR) / "Korvane" / "Patches_0.4" / "Android" / "chapter1";
    auto shipped = engine::AssetBundle::LoadFromFile(file);
    ASSERT_NE(shipped, nullptr) << file;
    // SetBundle takes the bundle over, so the null check has to come before this line.
    RoboResources::SetBundle("chapter1", std::move(shipped));
    std::vector<int> indices;
    for (int i = 0; i <= 30; ++i) indices.push_back(i);
    std::vector<bool> nextBoss;
    // All 31 indices run in order on one driver, so the rotation goes through the chapter as it
    // would in play.
    const std::vector<std::string> chosen = Choose(indices, &nextBoss);
    for (int i = 0; i <= 30; ++i) {
        EXPECT_FALSE(chosen[static_cast<size_t>(i)].empty()) << "index " << i;
        // The flag belongs to the index before a boss: 14 and 29 announce the bosses at 15 and 30.
        // Index 30 itself gives false, as no boss covers 31.
        EXPECT_EQ(nextBoss[static_cast<size_t>(i)], i == 14 || i == 29) << "index " << i;
    }
    EXPECT_FALSE(log.Contains("스테이지 정보 없음"));
}

}  // namespace
