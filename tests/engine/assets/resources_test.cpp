/*
 * Writes asset files into a temp resources folder and reads them back through Resources and
 * EngineSettings. Loaded assets stay in memory and are handed out again, so the fixture unloads
 * them before and after each test, and a test that rewrites a file has to unload as well. The
 * second test follows settings.json into the patch address and the HTTP timeout, which outlive the
 * test and are therefore saved at its start.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_test_files.h"
#include "engine/assets/resources.h"
#include "engine/assets/settings.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/net/http.h"
#include "engine/net/loopback_server.h"

namespace {

using namespace engine;
using korvane_test::WriteFile;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { Resources::UnloadAll(); }
    void TearDown() override { Resources::UnloadAll(); }

    korvane_test::TempFolder folder;
    korvane_test::ApplicationFoldersIn folders{folder.path()};
};

TEST_F(ResourcesTest, LoadByFolderAndNameWithoutRegardToCase) {
    WriteFile(folder / "resources/Base/RoboPlayer.template.json", R"({"name": "RoboPlayer"})");
    WriteFile(folder / "resources/Datas/UI_Text.txt", "texts");
    WriteFile(folder / "resources/MaskStage/Rock.template.json", R"({"name": "Rock"})");
    WriteFile(folder / "resources/MaskStage/Big/Tree.template.json", R"({"name": "Tree"})");
    WriteFile(folder / "resources/Sound/SFX/Hit.wav", korvane_test::MakeWav(1, 8000, 16, 80));
    WriteFile(folder / "resources/Sound/SFX/Voice/Juin_Pick_01.wav", korvane_test::MakeWav(1, 8000, 16, 8));
    WriteFile(folder / "resources/Sound/BGM/Lobby.ogg", korvane_test::MakeOgg(1, 8000, 800));
    WriteFile(folder / "resources/FX/Effect_v1.2.txt", "older");
    WriteFile(folder / "resources/FX/Effect_v1.3.txt", "newer");
    // Opened before the first look-up, so the check at the end covers the misses too: a path that
    // finds nothing gives null without a log line.
    LogCapture capture;

    auto* robot = Resources::Load<TemplateAsset>("Base/RoboPlayer");
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->root()->name(), "RoboPlayer");
    // The same pointer comes back, so a second look-up in another spelling finds the loaded asset
    // and does not make a new one.
    EXPECT_EQ(Resources::Load<TemplateAsset>("base/roboplayer"), robot);
    // A leading slash and the full file extension are accepted and lead to the same asset.
    EXPECT_EQ(Resources::Load<TemplateAsset>("/Base/RoboPlayer.template.json"), robot);
    EXPECT_EQ(Resources::Load<TemplateAsset>("RoboPlayer"), nullptr) << "the folder is part of the path";
    EXPECT_EQ(Resources::Load<TemplateAsset>("Other/RoboPlayer"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Base/RoboPlayer"), nullptr) << "another type";
    EXPECT_EQ(Resources::Load<TextAsset>("Datas/UI_Text")->text(), "texts");
    EXPECT_EQ(Resources::Load<TextAsset>("FX/Effect_v1.2")->text(), "older") << "dots inside a name tell assets apart";
    EXPECT_EQ(Resources::Load<TextAsset>("fx/effect_v1.3.TXT")->text(), "newer");
    // Dropping ".txt" is as far as the shortening goes; ".2" or ".3" belongs to the name, so this
    // shorter path matches neither file.
    EXPECT_EQ(Resources::Load<TextAsset>("FX/Effect_v1"), nullptr);

    auto clips = Resources::LoadAll<AudioClip>("Sound/SFX");
    ASSERT_EQ(clips.size(), 2u) << "the folder and the folders below it";
    EXPECT_EQ(clips[0]->name(), "Hit");
    EXPECT_EQ(clips[1]->name(), "Juin_Pick_01");
    EXPECT_EQ(Resources::LoadAll<AudioClip>("Sound/BGM").size(), 1u);
    EXPECT_EQ(Resources::LoadAll<TemplateAsset>("MaskStage/").size(), 2u);
    // Two clips below SFX and one below BGM, at different depths.
    EXPECT_EQ(Resources::LoadAll<AudioClip>("Sound").size(), 3u);
    // "Sound/SF" is the start of the text "Sound/SFX" but not a folder of its own, so a plain
    // prefix match would wrongly give two clips.
    EXPECT_TRUE(Resources::LoadAll<AudioClip>("Sound/SF").empty()) << "folders match whole";
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(ResourcesTest, SettingsComeFromTheBuiltinResources) {
    // Both values are kept for the end of the test. The checks in between are EXPECT, not ASSERT,
    // so a failed one does not skip that part.
    const double timeout = Http::DefaultTimeoutSeconds();
    const std::string url = EngineSettings::PatchBaseUrl();
    {
        LogCapture capture;
        // No settings file exists yet. That is a mere warning, while the broken file further down
        // is logged as an error.
        EXPECT_FALSE(EngineSettings::ApplyBuiltin());
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, "No engine settings"));
    }
    WriteFile(folder / "resources/settings.json",
              R"({"record": "EngineSettings", "fields": {"patchBaseUrl": "file:///srv/patch/", "httpTimeoutSeconds": 12}})");
    Resources::UnloadAll();
    EXPECT_TRUE(EngineSettings::ApplyBuiltin());
    // The slash at the end is dropped, so two spellings of one address give the same text.
    // SetPatchBaseUrl below does the same.
    EXPECT_EQ(EngineSettings::PatchBaseUrl(), "file:///srv/patch");
    EXPECT_EQ(Http::DefaultTimeoutSeconds(), 12);

    EXPECT_TRUE(EngineSettings::SetPatchBaseUrl("http://127.0.0.1:8080/cdn/"));
    EXPECT_EQ(EngineSettings::PatchBaseUrl(), "http://127.0.0.1:8080/cdn");
    // A relative path has no scheme and is refused, and the address set before stays in force.
    EXPECT_FALSE(EngineSettings::SetPatchBaseUrl("../../etc"));
    EXPECT_EQ(EngineSettings::PatchBaseUrl(), "http://127.0.0.1:8080/cdn");

    // A number stands where text is expected, and the error has to name the field.
    WriteFile(folder / "resources/settings.json", R"({"record": "EngineSettings", "fields": {"patchBaseUrl": 3}})");
    Resources::UnloadAll();
    LogCapture capture;
    EXPECT_FALSE(EngineSettings::ApplyBuiltin());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "patchBaseUrl"));
    Http::SetDefaultTimeoutSeconds(timeout);
    if (!url.empty()) EngineSettings::SetPatchBaseUrl(url);
}

}  // namespace
