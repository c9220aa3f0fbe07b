// Chapter 1's stage layouts as shipped: they load from their bundle as their record types, every stage of the
// chapter has a layout the battle driver can choose, and every object they place names a template the later
// battle, monster and boss work builds.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "game/content/content_fixture.h"
#include "game/data/stage_infos.h"
#include "game/framework/robo_resources.h"

namespace korvane_test {
namespace {

using namespace Infos;
namespace fs = std::filesystem;

struct Layout {
    std::string file;
    StageInfo* info = nullptr;
};

// Every layout of the chapter's bundle, loaded as the battle driver loads them.
std::vector<Layout> LoadChapterLayouts(int chapter) {
    std::vector<Layout> layouts;
    for (StageInfo* info : RoboResources::LoadAll<StageInfo>("Datas/Chapter" + std::to_string(chapter),
                                                             "Chapter" + std::to_string(chapter)))
        layouts.push_back({info->name(), info});
    return layouts;
}

// The entries a layout places: all of a base layout, every wave of a wave layout.
std::vector<std::pair<std::string, const ObjectInfo*>> Entries(const Layout& layout) {
    std::vector<std::pair<std::string, const ObjectInfo*>> entries;
    if (auto* base = layout.info->Get<BaseStageInfo>()) {
        for (size_t i = 0; i < base->infos.size(); ++i)
            entries.emplace_back(layout.file + " " + RowName("infos", i), &base->infos[i]);
    }
    if (auto* wave = layout.info->Get<WaveStageInfo>()) {
        for (size_t w = 0; w < wave->waveInfos.size(); ++w) {
            for (size_t i = 0; i < wave->waveInfos[w].infos.size(); ++i)
                entries.emplace_back(layout.file + " " + RowName("waveInfos", w) + "." + RowName("infos", i),
                                     &wave->waveInfos[w].infos[i]);
        }
    }
    return entries;
}

// Arena floors by scale, as the arena templates "Prefabs/Stage/Chapter{n}_BG_Stage_A_{scale}" are built:
// x within +-half width, z from the robot's start (0) to the far wall.
const std::map<StageScale, std::pair<float, float>> kArena = {
    {StageScale::S, {6, 16}}, {StageScale::M, {7, 20}}, {StageScale::L, {8, 24}}, {StageScale::XL, {9, 28}}};

// The monster and boss kinds of the monster work; a record's prototypeName is a template of that name
// under "Models/Monster/".
const std::set<std::string> kMonsterKinds = {"RangedBasic",
                                             "RangedTraking",
                                             "RangedFixed",
                                             "RangedJumping",
                                             "RangedMole",
                                             "MeleeBanzai",
                                             "MeleeTracking_Banzai",
                                             "MeleeJumping",
                                             "MeleeJumpingRush",
                                             "MeleeJumpingNoneTarget",
                                             "MeleeRush",
                                             "MeleeTracking",
                                             "MeleeTrackingRush",
                                             "MeleeFly",
                                             "MeleeNoneTarget",
                                             "MeleeProjectile",
                                             "Mon_CrossBeam"};
const std::set<std::string> kBossKinds = {
    "Boss_SwordBot", "Boss_SystemCore",  "Boss_TvGuygun",      "Boss_TvSpider",       "Boss_TvSpider2",
    "Boss_ZzigZzig", "Boss_BigGolem",    "Boss_SuperBigGolem", "Boss_SuperTowerball", "Boss_SuperTowerball2",
    "Boss_BingBing", "Boss_Pengkong",    "Boss_SandTank",      "Boss_Screwboy",       "Boss_Nightmare",
    "Boss_Octoster", "Boss_NinNin",      "Boss_Ghost",         "Boss_Giant",          "Boss_Helicopter",
    "Boss_Juggler",  "Boss_KingLadybug", "Boss_LadyBug2",      "Boss_Marian",         "Boss_MegaDimension"};
// Where the other templates of a layout live, by object type: folder and bundle.
const std::map<ObjectType, std::pair<std::string, std::string>> kTemplateHomes = {
    {ObjectType::NPC, {"Models/Npc/", "npc"}},
    {ObjectType::Static, {"Prefabs/Stage/", "stage"}},
    {ObjectType::Trap, {"Prefabs/Trap/", "stage"}}};
// The characters a layout may stand in the field; the others are placed by the stage-clear routine.
const std::set<std::string> kNpcModels = {"Models/Npc/Npc_Operator_1", "Models/Npc/Npc_Broker_1",
                                          "Models/Npc/Npc_Management_1", "Models/Npc/Npc_Sercretary_1",
                                          "Models/Npc/Npc_Cat_1"};

TEST_F(ContentTest, EveryChapterOneLayoutLoadsFromItsBundle) {
    // One layout per record file of the chapter's folder, each of its own class; the fixture fails the
    // test on any logged error (an unregistered record type, a broken cell).
    std::set<std::string> files;
    for (const auto& entry :
         fs::directory_iterator(ContentRoot() / "bundles" / "chapter1" / "Datas" / "Chapter1"))
        if (entry.path().extension() == ".json") files.insert(entry.path().stem().string());
    std::set<std::string> loaded;
    for (const Layout& l : LoadChapterLayouts(1)) {
        loaded.insert(l.file);
        const bool wave = l.info->Get<WaveStageInfo>() != nullptr;
        EXPECT_NE(wave, l.info->Get<BaseStageInfo>() != nullptr) << l.file;
        EXPECT_EQ(l.info->GetStageClass(), wave ? StageClass::Wave : StageClass::Base) << l.file;
    }
    EXPECT_EQ(loaded, files);
    EXPECT_EQ(loaded.size(), 27u);
    // The tutorial is also loaded by its path alone.
    EXPECT_NE(RoboResources::Load<StageInfo>("Datas/Chapter1/Npc_Tutorial", "chapter1"), nullptr);
}

TEST_F(ContentTest, EveryStageOfChapterOneHasALayoutTheDriverChooses) {
    const std::vector<Layout> layouts = LoadChapterLayouts(1);
    const int stages = StageCount(1);
    std::set<std::string> tutorials;
    for (const Layout& l : layouts) {
        if (l.file == "Npc_Tutorial" || l.file == "Npc_Tutorial_ActiveSkill") {
            // Loaded by name; the stage choice loads every layout of the bundle and must never pick these.
            tutorials.insert(l.file);
            EXPECT_LT(l.info->max, 0) << l.file;
            EXPECT_NE(l.info->GetStageClass(), StageClass::Wave)
                << l.file << ": the tutorial places one list";
            continue;
        }
        EXPECT_LE(l.info->min, l.info->max) << l.file;
        EXPECT_GE(l.info->min, 0) << l.file;
        EXPECT_LT(l.info->max, stages) << l.file << ": serves stages past the chapter's last";
    }
    EXPECT_EQ(tutorials.size(), 2u) << "the tutorial's two layouts";

    for (int stage = 0; stage < stages; ++stage) {
        std::vector<const Layout*> candidates;
        for (const Layout& l : layouts) {
            if (l.info->min <= stage && stage <= l.info->max) candidates.push_back(&l);
        }
        ASSERT_FALSE(candidates.empty()) << "chapter 1 stage " << stage << " has no layout";
        // The first Boss or NPC layout always wins; a stage meant for one must not share it with another.
        const auto special = std::count_if(candidates.begin(), candidates.end(), [](const Layout* l) {
            return l->info->stageType == StageType::Boss || l->info->stageType == StageType::NPC;
        });
        EXPECT_LE(special, 1) << "stage " << stage;
        // A wave stage shares its stage with nothing, or a random pick would skip it.
        for (const Layout* l : candidates)
            if (l->info->GetStageClass() == StageClass::Wave) {
                EXPECT_EQ(candidates.size(), 1u) << l->file;
            }
        if (stage == 0) {
            // The start room, where the roulette is offered: nothing to fight and no character called.
            ASSERT_EQ(candidates.size(), 1u);
            EXPECT_EQ(candidates[0]->info->stageType, StageType::NPC);
            EXPECT_TRUE(Entries(*candidates[0]).empty());
        }
        if (stage == stages - 1) {
            ASSERT_EQ(candidates.size(), 1u);
            EXPECT_EQ(candidates[0]->info->stageType, StageType::Boss) << "the chapter ends with its boss";
        }
    }
}

TEST_F(ContentTest, ChapterOneLayoutsPlaceOnlyObjectsTheirWorkBuilds) {
    const std::vector<Layout> layouts = LoadChapterLayouts(1);
    ASSERT_FALSE(layouts.empty());
    const fs::path bundles = ContentRoot() / "bundles";
    for (const Layout& l : layouts) {
        const auto [halfWidth, depth] = kArena.at(l.info->stageScale);
        const auto entries = Entries(l);
        bool boss = false, character = false;
        for (const auto& [where, entry] : entries) {
            ASSERT_FALSE(entry->pos.empty()) << where << ": no position";
            for (const engine::Vector3& p : entry->pos) {
                EXPECT_LE(std::abs(p.x), halfWidth) << where << ": outside the arena";
                EXPECT_GE(p.z, 0.0f) << where << ": outside the arena";
                EXPECT_LE(p.z, depth) << where << ": outside the arena";
            }
            if (entry->type == ObjectType::Monster || entry->type == ObjectType::BossMonster) {
                ASSERT_FALSE(entry->monsterOverrides.empty()) << where << ": no monster record";
                for (const auto& record : entry->monsterOverrides) {
                    ASSERT_NE(record, nullptr) << where << ": a missing record";
                    const bool isBoss = entry->type == ObjectType::BossMonster;
                    EXPECT_EQ(record->BossMonster, isBoss) << where;
                    EXPECT_EQ((isBoss ? kBossKinds : kMonsterKinds).count(record->prototypeName), 1u)
                        << where << ": no " << (isBoss ? "boss" : "monster") << " kind \""
                        << record->prototypeName << "\"";
                    // Fewer than two coins' worth drops nothing at all.
                    EXPECT_GE(record->CoinCount, 2.0f) << where;
                    if (isBoss) {
                        boss = true;
                        EXPECT_GT(record->Boss_ATK_Ratio, 0.0f) << where;
                        EXPECT_GT(record->Boss_Hp_Ratio, 0.0f) << where;
                    } else {
                        EXPECT_GT(record->Hp, 0) << where;
                        EXPECT_GT(record->Damage, 0.0f) << where;
                        EXPECT_GT(record->AttackRange, 0.0f) << where;
                        EXPECT_GT(record->PlayerRealizeRange, record->AttackRange) << where;
                    }
                }
                continue;
            }
            ASSERT_EQ(kTemplateHomes.count(entry->type), 1u)
                << where << ": nothing builds " << NameOf(entry->type);
            const auto& [folder, bundle] = kTemplateHomes.at(entry->type);
            ASSERT_FALSE(entry->prefabs.empty()) << where << ": no template";
            for (const auto& prefab : entry->prefabs) {
                EXPECT_TRUE(prefab.path.starts_with(folder)) << where << ": \"" << prefab.path << "\"";
                EXPECT_EQ(prefab.bundle, bundle) << where;
                EXPECT_TRUE(fs::is_directory(bundles / prefab.bundle))
                    << where << ": no bundle " << prefab.bundle;
                if (entry->type == ObjectType::NPC) {
                    EXPECT_EQ(kNpcModels.count(prefab.path), 1u) << where;
                }
            }
            if (entry->type == ObjectType::NPC) character = true;
        }
        EXPECT_EQ(l.info->stageType == StageType::Boss, boss)
            << l.file << ": a boss layout and its boss go together";
        if (l.info->stageType == StageType::NPC && l.info->min > 0) {
            EXPECT_TRUE(character) << l.file << ": an NPC stage opens its gate through its character";
        }
        if (l.info->stageType == StageType::Battle) {
            EXPECT_FALSE(entries.empty()) << l.file << ": a battle stage with nothing to fight";
        }
        if (const auto* wave = l.info->Get<WaveStageInfo>()) {
            ASSERT_GE(wave->waveInfos.size(), 2u) << l.file;
            for (size_t w = 0; w < wave->waveInfos.size(); ++w) {
                const WaveInfo& info = wave->waveInfos[w];
                const std::string where = l.file + " " + RowName("waveInfos", w);
                EXPECT_EQ(info.waveNumber, static_cast<int>(w) + 1) << where;
                EXPECT_FALSE(info.infos.empty()) << where << ": an empty wave";
                if (info.waveCheck.clearType == WaveClearType::Timer && w + 1 < wave->waveInfos.size()) {
                    ASSERT_FALSE(info.waveCheck.values.empty())
                        << where << ": a timer wave without its seconds";
                    EXPECT_GT(ParseSingle(info.waveCheck.values[0], where).value_or(0), 0.0f) << where;
                }
            }
        }
    }
}

}  // namespace
}  // namespace korvane_test
