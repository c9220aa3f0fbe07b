/*
 * Fixes the lookup rules of RoboResources: bundle names ignore case, assets are found by the last
 * element of their path, and a failed lookup gives null or an empty list. It also separates
 * unloading one bundle, which keeps its name registered, from unloading all, which forgets the
 * names. Four small bundles are built in memory for each test, and the static registry is emptied
 * before and after.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset.h"
#include "game/framework/robo_resources.h"
#include "support/bundle_fixture.h"
#include "support/engine_fixture.h"

namespace {

using engine::TextAsset;
using korvane_test::MakeBundle;

class RoboResourcesTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RoboResources::UnLoadAll();
        RoboResources::SetBundle("local", MakeBundle({{"Datas/Local/ChapterInfo.txt", "chapters"}}));
        RoboResources::SetBundle("ui", MakeBundle({{"UI/UIBattery.txt", "battery"}}));
        // Registered with a capital C on purpose: the tests look it up as "chapter2" and
        // "Chapter2", and its listed name is in lower case.
        RoboResources::SetBundle("Chapter2", MakeBundle({{"Datas/Chapter2/Stage_1.txt", "a"}}));
        // Two assets lie under the path that LoadAll is given and one lies outside it, so a count
        // of three proves that the path is ignored.
        RoboResources::SetBundle("chapter7", MakeBundle({{"Datas/Chapter7/Stage_1.txt", "a"},
                                                         {"Datas/Chapter7/Stage_2.txt", "b"},
                                                         {"Other/Note.txt", "c"}}));
    }
    void TearDown() override {
        RoboResources::UnLoadAll();
        EngineTest::TearDown();
    }
};

TEST_F(RoboResourcesTest, LoadFindsAssetsByLastPathElementInLowerCaseBundles) {
    struct Case {
        const char* path;
        const char* bundle;
        const char* text;  // nullptr: none
    };
    // The first three rows succeed: "LOCAL" finds "local", and the battery is found with or
    // without its folder. The others fail on an empty bundle name, an unregistered bundle and a
    // missing asset.
    const Case cases[] = {
        {"Datas/Local/ChapterInfo", "LOCAL", "chapters"},
        {"UI/UIBattery", "ui", "battery"},
        {"UIBattery", "ui", "battery"},
        {"Datas/Local/DropTableData", "", nullptr},
        {"Datas/Local/ChapterInfo", "locals", nullptr},
        {"Datas/Local/Missing", "local", nullptr},
    };
    for (const Case& c : cases) {
        TextAsset* asset = RoboResources::Load<TextAsset>(c.path, c.bundle);
        if (!c.text) {
            EXPECT_EQ(asset, nullptr) << c.path << " in " << c.bundle;
        } else {
            ASSERT_NE(asset, nullptr) << c.path << " in " << c.bundle;
            EXPECT_EQ(asset->text(), c.text);
        }
    }
    // The pointers are equal, so both spellings give the same loaded object and not a copy each.
    EXPECT_EQ(RoboResources::Load<TextAsset>("UI/UIBattery", "ui"), RoboResources::Load<TextAsset>("UIBattery", "UI"));
    EXPECT_EQ(RoboResources::Load<engine::TemplateAsset>("UI/UIBattery", "ui"), nullptr) << "another type gives none";
}

TEST_F(RoboResourcesTest, AnUnloadedBundleStaysRegisteredAndGivesNone) {
    // Shows that the asset could be loaded before, so the null after UnLoadBundle comes from the
    // unloading.
    ASSERT_NE(RoboResources::Load<TextAsset>("Stage_1", "chapter2"), nullptr);
    RoboResources::UnLoadBundle("chapter2");
    EXPECT_EQ(RoboResources::Load<TextAsset>("Stage_1", "chapter2"), nullptr);
    EXPECT_TRUE(RoboResources::LoadAll<TextAsset>("Datas/Chapter2", "Chapter2").empty());
    EXPECT_TRUE(RoboResources::IsRegistered("chapter2"));
    // Names come back in the order of registration, and the unloaded bundle keeps its place among
    // them.
    EXPECT_EQ(RoboResources::BundleNames(), (std::vector<std::string>{"local", "ui", "chapter2", "chapter7"}));
}

TEST_F(RoboResourcesTest, LoadAllIgnoresThePathAndTakesEveryAssetOfTheType) {
    auto all = RoboResources::LoadAll<TextAsset>("Datas/Chapter7", "Chapter7");
    EXPECT_EQ(all.size(), 3u);
    EXPECT_TRUE(RoboResources::LoadAll<TextAsset>("Datas/Chapter9", "Chapter9").empty());
}

TEST_F(RoboResourcesTest, UnLoadAllForgetsTheNamesButKeepsVersionsAndAddress) {
    RoboResources::URI_KEY = "file:///patch/";
    RoboResources::assetBundleVersions["ui"] = engine::Hash128(7, 0, 0, 0);
    // A Ref turns false when its object is destroyed, whereas a plain pointer would be left
    // dangling and could not be tested.
    engine::Ref<TextAsset> loaded(RoboResources::Load<TextAsset>("UIBattery", "ui"));
    RoboResources::UnLoadAll();
    EXPECT_FALSE(loaded) << "objects loaded from the bundles go with them";
    EXPECT_TRUE(RoboResources::BundleNames().empty());
    EXPECT_EQ(RoboResources::URI_KEY, "file:///patch/");
    EXPECT_EQ(RoboResources::assetBundleVersions.count("ui"), 1u);
    // UnLoadAll leaves these two static values alone and the fixture does not reset them, so the
    // test has to clear them itself.
    RoboResources::URI_KEY.clear();
    RoboResources::assetBundleVersions.clear();
}

}  // namespace
