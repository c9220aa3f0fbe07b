// Asset references in fields resolve through the built-in resources or a loaded bundle.
#include <gtest/gtest.h>

#include <map>

#include "engine/assets/asset_ref.h"
#include "engine/assets/asset_test_files.h"
#include "engine/core/log.h"
#include "engine/render/material.h"
#include "support/bundle_fixture.h"
#include "support/test_files.h"

namespace {

using namespace engine;
using korvane_test::WriteFile;

// The same two paths exist in the built-in folder and in the bundle "effect" with different
// contents, so what a test reads back tells where it was loaded from. The picture is in the bundle
// alone.
class AssetRefTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resources and AssetRefs are reached through static calls, so their state outlives a
        // test. Unloading first keeps assets from earlier tests out of this one.
        Resources::UnloadAll();
        WriteFile(folder / "resources/Prefabs/Effect/Hit.template.json", R"({"name": "BuiltinHit"})");
        WriteFile(folder / "resources/Datas/Notes.txt", "built in");
        effects = korvane_test::MakeBundle({{"Prefabs/Effect/Hit.template.json", R"({"name": "BundledHit"})"},
                                            {"Datas/Notes.txt", "bundled"},
                                            {"Textures/Spark.png", korvane_test::MakePng(2, 2, 0, {0, 1, 2, 3})}},
                                           "effect");
        // The finder lends a plain pointer while the fixture keeps ownership, and gives null for
        // other names. It captures this, so it must not stay set after the fixture is gone.
        AssetRefs::SetBundleFinder(
            [this](std::string_view name) { return name == "effect" ? effects.get() : nullptr; });
    }
    void TearDown() override {
        // Clear the finder before the members are destroyed, as it reads effects.
        AssetRefs::SetBundleFinder(nullptr);
        Resources::UnloadAll();
    }

    // Order matters: folders is built from folder.path(), so folder must be declared first, and it
    // is then destroyed after it.
    korvane_test::TempFolder folder;
    korvane_test::ApplicationFoldersIn folders{folder.path()};
    std::unique_ptr<AssetBundle> effects;
};

TEST_F(AssetRefTest, ReferencesLoadFromTheBuiltinResourcesOrTheirBundle) {
    struct Case {
        AssetRef<TextAsset> ref;
        const char* text;   // nullptr: nothing found
        const char* error;  // logged when nothing is found
    };
    // Letter case and the file ending don't matter in a path. "Prefabs/Effect/Hit" does exist, but
    // as a template, so asking for a TextAsset must fail like a missing file.
    const Case cases[] = {
        {{"Datas/Notes", ""}, "built in", nullptr},
        {{"datas/notes.txt", ""}, "built in", nullptr},
        {{"Datas/Notes", "effect"}, "bundled", nullptr},
        {{"Datas/Missing", ""}, nullptr, "No asset \"Datas/Missing\" of that kind in the built-in resources"},
        {{"Datas/Missing", "effect"},
         nullptr,
         "No asset \"Datas/Missing\" of that kind in bundle \"effect\""},
        {{"Prefabs/Effect/Hit", ""}, nullptr, "of that kind in the built-in resources"},
        {{"Datas/Notes", "weapons"}, nullptr, "bundle \"weapons\" is not loaded"},
    };
    for (const Case& c : cases) {
        const std::string what = c.ref.path + " in \"" + c.ref.bundle + "\"";
        // A fresh capture for each case, so an error from an earlier one can't satisfy or spoil
        // the check.
        LogCapture capture;
        TextAsset* found = AssetRefs::Load(c.ref);
        if (c.text) {
            ASSERT_TRUE(found) << what;
            EXPECT_EQ(found->text(), c.text) << what;
            EXPECT_FALSE(capture.Contains(LogLevel::Error, "")) << what;
        } else {
            EXPECT_EQ(found, nullptr) << what;
            EXPECT_TRUE(capture.Contains(LogLevel::Error, c.error)) << what;
        }
    }
    LogCapture capture;
    EXPECT_EQ(AssetRefs::Load(AssetRef<TextAsset>{}), nullptr);
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "")) << "an empty reference is no error";
}

TEST_F(AssetRefTest, ATemplateReferenceGivesTheTemplate) {
    const Template* builtin = AssetRefs::Load(AssetRef<Template>{"Prefabs/Effect/Hit", ""});
    const Template* bundled = AssetRefs::Load(AssetRef<Template>{"Prefabs/Effect/Hit", "effect"});
    // Both pointers are followed below, so a failed load has to end the test here.
    ASSERT_TRUE(builtin && bundled);
    EXPECT_EQ(builtin->root()->name(), "BuiltinHit");
    EXPECT_EQ(bundled->root()->name(), "BundledHit");
    EXPECT_EQ(AssetRefs::Load(AssetRef<Template>{"Prefabs/Effect/Hit", "effect"}), bundled)
        << "the same template";
}

TEST_F(AssetRefTest, AMaterialsTextureFromABundleIsLookedUpOnceAndKept) {
    // As a template writes it.
    const auto read = [](const char* path) {
        Material material;
        LoadContext context("material");
        const Json fields = {{"textures", {{{"name", "_MainTex"}, {"texture", {{"path", path}, {"bundle", "effect"}}}}}}};
        EXPECT_TRUE(LoadRecord(material, fields, context));
        return material;
    };
    Material material = read("Textures/Spark");
    Object* first = material.mainTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Spark");
    // With no finder a new lookup could not reach the bundle, so getting the same pointer proves
    // it was kept. The fixture still owns the bundle, so the texture stays alive.
    AssetRefs::SetBundleFinder(nullptr);
    EXPECT_EQ(material.mainTexture(), first) << "kept while its bundle holds it";

    // The finder is still cleared here; the check asks just that the error names the path.
    Material missing = read("Textures/Gone");
    LogCapture capture;
    EXPECT_EQ(missing.mainTexture(), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Textures/Gone"));
}

}  // namespace
