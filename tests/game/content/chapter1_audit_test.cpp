// Everything a player can reach in chapter 1 loads: from the scenes, the chapter's layouts with their
// monsters and arenas, the robot, every part model, the drop items, each effect kind's default and the
// screens the code opens on the way, every referenced asset is followed through the packed bundles and
// the built-in resources. A miss names the asset, its bundle and what referenced it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "asset_audit.h"
#include "engine/assets/asset.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/content/content_fixture.h"
#include "game/data/stage_infos.h"
#include "game/framework/effect_manager.h"
#include "game/framework/robo_resources.h"
#include "support/bundle_fixture.h"

namespace korvane_test {
namespace {

namespace fs = std::filesystem;
using namespace Infos;

// The screens the code opens by name between the start and the lobby's return, from the "ui" bundle.
const std::vector<std::string> kPathScreens = {
    "UI/UINickname",      "UI/UISelectCharacter", "UI/UIPopUp",         "UI/UIPopUp_Confrim", "UI/UIToastMessage",
    "UI/UIBattleFade",    "UI/UIBattleEvent",     "UI/UIDamage",        "UI/UICritical",      "UI/UIHeadShot",
    "UI/UIPlayerHpBar",   "UI/UIMonsterHpBar",    "UI/UIDropSkill",     "UI/UIDropUseItem",   "UI/UITimerPopup",
    "UI/UIRewardPanel",   "UI/RewardSlotElement", "UI/UIBattleOption",  "UI/UISelectChapterPopup"};

class ChapterOneAuditTest : public ::testing::Test {
protected:
    // Clears the engine and both asset stores, so nothing loaded by an earlier test can hide a
    // miss.
    void SetUp() override {
        engine::Engine::Get().Reset();
        saved_ = {engine::Application::persistentDataPath(), engine::Application::temporaryCachePath(),
                  engine::Application::builtinResourcesPath()};
        // Only the built-in resources path changes; the other two are passed back as they were.
        engine::Application::SetPaths(saved_[0], saved_[1], KORVANE_RESOURCES_DIR);
        engine::Resources::UnloadAll();
        RoboResources::UnLoadAll();
    }
    void TearDown() override {
        // The engine is reset before the bundles and resources are unloaded, and the paths are
        // restored last.
        engine::Engine::Get().Reset();
        RoboResources::UnLoadAll();
        engine::Resources::UnloadAll();
        engine::Application::SetPaths(saved_[0], saved_[1], saved_[2]);
    }

    // In the order SetPaths takes them: persistent data, temporary cache, built-in resources.
    std::vector<std::string> saved_;
};

TEST_F(ChapterOneAuditTest, EveryAssetTheFirstChapterReachesLoads) {
    // Every bundle the build packed, registered as the patch step registers them.
    for (const auto& entry : fs::directory_iterator(fs::path(KORVANE_PATCH_DIR) / "Korvane" / "Patches_0.4" / "Android"))
        RoboResources::SetBundle(entry.path().filename().string(), OpenShippedBundle(entry.path().filename().string()));
    // Shared by the whole test: an asset reached by several routes is followed once, so a miss
    // names the first referrer that led to it. The bundles must be registered by now, because the
    // lookups go through RoboResources.
    AssetAudit audit;

    for (const char* scene : {"StartScene", "LobbyScene", "BattleScene", "LoadingScene"}) {
        const std::string path = std::string("Scenes/") + scene;
        const auto* asset = engine::Resources::Load<engine::SceneAsset>(path);
        ASSERT_NE(asset, nullptr) << path;
        // Built as a template and walked there; the scene itself is not opened. The tree lives for
        // one pass of the loop, which is enough because FollowTree finishes before it returns.
        auto tree = engine::Template::FromSceneJson(asset->json(), path);
        ASSERT_NE(tree, nullptr) << path;
        audit.FollowTree(tree->root(), path);
    }

    const std::vector<StageInfo*> layouts = RoboResources::LoadAll<StageInfo>("Datas/Chapter1", "Chapter1");
    // Keeps a failed or partial load from passing unnoticed. The number has to change along with
    // the chapter's set of layouts.
    EXPECT_EQ(layouts.size(), 27u);
    // A set, because the same monster can stand in several layouts.
    std::set<std::string> monsters;
    for (StageInfo* layout : layouts) {
        const std::string name = "layout " + layout->name();
        // A layout is not a scene tree, so its own references are visited here and handed to
        // Follow one by one.
        layout->type().VisitAssetRefs(*layout, [&](const std::string& path, const std::string& bundle,
                                                   const std::type_info& kind) { audit.Follow(path, bundle, kind, name); });
        // Monsters are given by a name from which the path is built further down, so they are
        // gathered by hand. Empty override entries are skipped.
        const auto objects = [&](const std::vector<ObjectInfo>& infos) {
            for (const ObjectInfo& info : infos)
                for (const auto& record : info.monsterOverrides)
                    if (record) monsters.insert(record->prototypeName);
        };
        // Get returns null when the layout does not hold that kind of data, so each kind is tried
        // in turn.
        if (const auto* base = layout->Get<BaseStageInfo>()) objects(base->infos);
        if (const auto* wave = layout->Get<WaveStageInfo>())
            for (const WaveInfo& w : wave->waveInfos) objects(w.infos);
    }
    // Without this, an empty set would skip the loop below and the monsters would pass unchecked.
    EXPECT_FALSE(monsters.empty());
    for (const std::string& monster : monsters)
        audit.FollowTemplate("Models/Monster/" + monster, "monster", "a chapter 1 layout's monster");
    for (const char* scale : {"S", "M", "L", "XL"})
        audit.FollowTemplate(std::string("Prefabs/Stage/Chapter1_BG_Stage_A_") + scale, "stage", "the arena of that size");

    // An empty bundle name sends the lookup to the built-in resources.
    audit.FollowTemplate("Base/RoboPlayer", "", "the robot's creation");
    // These templates are already loaded, so their trees are walked directly. The models
    // themselves are not copied or counted as followed, but what they reference is.
    for (const char* bundle : {"robopart", "dropitem"})
        for (const engine::TemplateAsset* model : RoboResources::LoadAll<engine::TemplateAsset>("", bundle))
            audit.FollowTree(model->root(), std::string(bundle) + ":" + model->name());
    // The enumerator's name doubles as the prefab's name, so a new effect kind needs a prefab
    // spelled the same. End is left out.
    for (const auto& [name, kind] : EnumEntries(Managers::EffectManager::ActionType{}))
        if (kind != Managers::EffectManager::ActionType::End)
            audit.FollowTemplate(std::string("Prefabs/Effect/") + name, "effect", "the effect kind's default");
    for (const std::string& screen : kPathScreens) audit.FollowTemplate(screen, "ui", "the code that opens it");

    // Counts distinct pairs of path and bundle, missing ones included; a low number means the walk
    // broke off early.
    EXPECT_GT(audit.followed(), 100u);
    // One failure for each miss, so a single run lists them together.
    for (const std::string& miss : audit.misses()) ADD_FAILURE() << miss;
}

TEST_F(ChapterOneAuditTest, AMissingClipIsNamedWithItsBundleAndReferrer) {
    // The root's clip is in the bundle and the child's is not, so the walk has to go down to the
    // child and report that one alone.
    const char* kTemplate = R"({"name": "Broken", "components": [{"type": "Animation", "clip": {"path": "Anim/Spin", "bundle": "auditfixture"}}],
        "children": [{"name": "Arm", "components": [{"type": "Animation", "clip": {"path": "Anim/Missing", "bundle": "auditfixture"}}]}]})";
    RoboResources::SetBundle("auditfixture", MakeBundle({{"Prefabs/Broken.template.json", kTemplate},
                                                         {"Anim/Spin.clip.json", R"({"length": 1})"}},
                                                        "auditfixture"));
    AssetAudit audit;
    audit.FollowTemplate("Prefabs/Broken", "auditfixture", "the test");
    // ASSERT, because the next check reads the first entry.
    ASSERT_EQ(audit.misses().size(), 1u);
    // The referrer is built up on the way down: the template's name with its bundle, then each
    // object's name after a slash, then the component type.
    EXPECT_EQ(audit.misses()[0],
              "no clip \"Anim/Missing\" (bundle \"auditfixture\"), referenced by \"Prefabs/Broken\" (bundle "
              "\"auditfixture\")/Broken/Arm Animation");
}

}  // namespace
}  // namespace korvane_test
