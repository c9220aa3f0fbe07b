/*
 * Packs small asset folders with WritePatch and CopyResources and checks what lands on disk:
 * bundle bytes, version lines, file lists and error texts. Each test lays out its input in temp
 * folders of its own, runs the packer, then reads the output back as raw bytes, through libzip or
 * through AssetBundle. A folder below "bundles" becomes one bundle, and the version file and the
 * bundle files go to the two paths handed in. Failures come back as text in a list the caller
 * owns, next to a false result.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <chrono>
#include <ctime>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/asset_test_files.h"
#include "engine/assets/bundle_builder.h"
#include "engine/net/loopback_server.h"

namespace {

using namespace engine;
using korvane_test::FilesBelow;
using korvane_test::ReadFile;
using korvane_test::TempFolder;
using korvane_test::WriteFile;

// Seven files make seven assets, a number the first test checks, so a file added here changes that
// count. The two FX names differ after their first dot: cut there, both would be "Effect_v1" and
// clash.
const korvane_test::FileMap kUiFiles = {
    {"UI/UIBattery.template.json", R"({"name": "UIBattery"})"},
    {"UI/Cells/ItemCell.template.json", R"({"name": "ItemCell"})"},
    {"Icons/Coin.png", korvane_test::MakePng(1, 1, 2, {1, 2, 3})},
    {"Icons/Coin.sprites.json", R"({"texture": "Coin", "sprites": [{"name": "CoinDot", "rect": [0, 0, 1, 1]}]})"},
    {"Texts/About.txt", "about"},
    {"FX/Effect_v1.2.png", korvane_test::MakePng(1, 1, 0, {12})},
    {"FX/Effect_v1.3.png", korvane_test::MakePng(1, 1, 0, {13})},
};

// Writes the files in the given order, each with its own modification time.
void WriteFolder(const std::filesystem::path& folder, const korvane_test::FileMap& files, bool reversed) {
    // A map can be walked but not reordered, hence the copy. Creating the files in the opposite
    // order shows up a packer that follows the order in which the file system lists them.
    std::vector<std::pair<std::string, std::string>> list(files.begin(), files.end());
    if (reversed) std::reverse(list.begin(), list.end());
    // The two start points keep the folders' times apart. With seven files, the forward run stamps
    // them from 53 to 11 minutes ago (60 - 7 to 60 - 49), the reversed run about 99 hours ago.
    auto when = std::filesystem::file_time_type::clock::now() - std::chrono::hours(reversed ? 100 : 1);
    for (const auto& [path, bytes] : list) {
        WriteFile(folder / path, bytes);
        // Set after the write, because writing gives the file the current time. The step is added
        // before use, so the first file lies 7 minutes after the start point.
        std::filesystem::last_write_time(folder / path, when += std::chrono::minutes(7));
    }
}

// Folders a and b hold the same content with different times and creation order. Folder a is
// packed once and stays the reference, while b is changed and packed again in place further down.
TEST(BundleBuilderTest, TheSameContentGivesTheSameBytesAndVersions) {
    TempFolder a, b;
    WriteFolder(a / "bundles/ui", kUiFiles, false);
    WriteFolder(b / "bundles/ui", kUiFiles, true);
    WriteFile(a / "bundles/local/Placeholder.txt", "local");
    WriteFile(b / "bundles/local/Placeholder.txt", "local");
    // This goes into folder a alone, so the byte comparison with b fails if it is packed, and
    // WritePatch fails if it is treated as an unknown kind of asset.
    WriteFile(a / "bundles/ui/.DS_Store", "left out");

    std::vector<std::string> errors;
    // The message after << is evaluated just when the check fails, so errors.front() is not called
    // on the empty list of a good run.
    for (const TempFolder* f : {&a, &b})
        ASSERT_TRUE(WritePatch(f->path() / "bundles", f->path() / "patch/ServerAssetBundles.ver",
                               f->path() / "patch/Android", errors))
            << errors.front();
    for (const char* file : {"ServerAssetBundles.ver", "Android/ui", "Android/local"})
        EXPECT_EQ(ReadFile(a / "patch" / file), ReadFile(b / "patch" / file)) << file;
    // The list is exact, so a temporary file left behind by the packer fails here too.
    EXPECT_EQ(FilesBelow(a / "patch"), (std::vector<std::string>{"Android/local", "Android/ui", "ServerAssetBundles.ver"}));

    // One line per bundle in name order: the name, one space, the CRC-32 of the bundle's bytes.
    const std::string ui = ReadFile(a / "patch/Android/ui");
    const std::string versions = ReadFile(a / "patch/ServerAssetBundles.ver");
    EXPECT_EQ(versions, "local " + std::to_string(BundleVersion(ReadFile(a / "patch/Android/local"))) + "\nui " +
                            std::to_string(BundleVersion(ui)) + "\n");
    // The lines above use BundleVersion on both sides and would accept any function. This known
    // value pins down the algorithm.
    EXPECT_EQ(BundleVersion("123456789"), 0xCBF43926u) << "the standard CRC-32 check value";

    // Entries carry one fixed time, not the time of packing, so a later build gives the same bytes.
    zip_source_t* source = zip_source_buffer_create(ui.data(), ui.size(), 0, nullptr);
    // The source was made with a free flag of 0, so libzip reads ui's own bytes and ui must
    // outlive the archive. Once opened, the archive owns the source, and zip_discard releases
    // both.
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    ASSERT_NE(zip, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(zip, i, 0, &stat), 0);
        std::tm local{};
        // Zip entries store a local time without a zone, and libzip converts it as such. Reading
        // it back with localtime_r gives the stored date in any zone, where UTC could slip into
        // 1999.
        localtime_r(&stat.mtime, &local);
        EXPECT_EQ(local.tm_year + 1900, 2000) << stat.name;
        EXPECT_EQ(local.tm_yday, 0) << stat.name;
    }
    zip_discard(zip);

    auto bundle = AssetBundle::LoadFromMemory(ui, "ui");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->GetAllAssetNames().size(), 7u) << ".DS_Store is not packed";
    EXPECT_NE(bundle->LoadAsset<TemplateAsset>("ItemCell"), nullptr);
    EXPECT_NE(bundle->LoadAsset<Sprite>("CoinDot"), nullptr);
    // Dots inside a name are part of it: the packer and the look-ups agree on two assets.
    for (const char* name : {"Effect_v1.2", "Effect_v1.3"}) {
        // The look-up goes by the name without ".png". Cutting at the last dot once more would
        // turn both names into "Effect_v1".
        Texture2D* effect = bundle->LoadAsset<Texture2D>(name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->name(), name);
    }
    EXPECT_NE(bundle->LoadAsset<Texture2D>("Effect_v1.2"), bundle->LoadAsset<Texture2D>("Effect_v1.3"));

    // A changed byte changes the version; changing it back restores bytes and version.
    WriteFile(b / "bundles/ui/Texts/About.txt", "About");
    // "About" and "about" are both 5 bytes long, so the change shows in the content and not in the
    // size.
    ASSERT_TRUE(WritePatch(b / "bundles", b / "patch/ServerAssetBundles.ver", b / "patch/Android", errors));
    EXPECT_NE(ReadFile(b / "patch/ServerAssetBundles.ver"), versions);
    // The text is the old one but the modification time is new, so the version may depend on
    // content alone.
    WriteFile(b / "bundles/ui/Texts/About.txt", "about");
    ASSERT_TRUE(WritePatch(b / "bundles", b / "patch/ServerAssetBundles.ver", b / "patch/Android", errors));
    EXPECT_EQ(ReadFile(b / "patch/ServerAssetBundles.ver"), versions);

    // A bundle folder that goes away takes its bundle with it.
    std::filesystem::remove_all(b / "bundles/local");
    // The bundle file of "local" is still in the patch folder from the earlier runs, so WritePatch
    // has to delete it and not merely leave it out.
    ASSERT_TRUE(WritePatch(b / "bundles", b / "patch/ServerAssetBundles.ver", b / "patch/Android", errors));
    EXPECT_EQ(FilesBelow(b / "patch/Android"), (std::vector<std::string>{"ui"}));
}

// Broken content fails the build with the file (and the line for JSON syntax), and writes nothing.
TEST(BundleBuilderTest, BrokenContentIsRefusedWithFileAndLine) {
    // The bundle is the folder's name and the file paths are relative to it. Each wanted fragment
    // has to occur in the one error reported.
    struct Case {
        std::string bundle;
        korvane_test::FileMap files;
        std::vector<std::string> wanted;  // fragments of the error
    };
    const Case cases[] = {
        {"local", {{"Datas/Local/ChapterInfo.json", "{\n  \"record\": \"ChapterInfo\",\n  \"fields\": {\n    \"a\": 1,,\n  }\n}"}},
         {"ChapterInfo.json: line 4", "syntax error"}},
        {"local", {{"Datas/Local/ChapterInfo.json", R"({"fields": {}})"}}, {"ChapterInfo.json", "needs \"record\""}},
        {"local", {{"Datas/Local/ChapterInfo.json", R"({"record": "A", "feilds": {}})"}}, {"unknown key \"feilds\""}},
        {"stage", {{"Scenes/Battle.scene.json", R"({"objects": 3})"}}, {"Battle.scene.json", "\"objects\" list"}},
        {"ui", {{"Icons/Items.sprites.json", R"({"texture": "Items", "sprites": []})"}}, {"Items.sprites.json", "not an image"}},
        {"ui", {{"Icons/Items.sprites.json", R"({"texture": "Items", "sprites": [{"name": "A"}]})"}}, {"\"rect\""}},
        {"ui", {{"A/Coin.png", korvane_test::MakePng(1, 1, 0, {0})}, {"B/Coin.png", korvane_test::MakePng(1, 1, 0, {0})}},
         {"B/Coin.png", "named \"coin\"", "also in", "A/Coin.png"}},
        {"ui", {{"A/Effect_v1.2.png", korvane_test::MakePng(1, 1, 0, {0})}, {"B/Effect_v1.2.png", korvane_test::MakePng(1, 1, 0, {0})}},
         {"B/Effect_v1.2.png", "named \"effect_v1.2\"", "A/Effect_v1.2.png"}},
        {"ui", {{"Docs/notes.doc", "x"}}, {"notes.doc", "unknown asset kind"}},
        {"UI", {{"Texts/About.txt", "x"}}, {"UI", "a bundle's name may hold only"}},
        {"ui", {}, {"needs at least one asset"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // Made up front because the last case has no files, and without this there would be no
        // folder to refuse.
        std::filesystem::create_directories(folder / ("bundles/" + c.bundle));
        for (const auto& [path, bytes] : c.files) WriteFile(folder / ("bundles/" + c.bundle + "/" + path), bytes);
        // A good bundle beside the broken one shows that one refusal holds back the whole patch,
        // not just its own bundle.
        WriteFile(folder / "bundles/effect/Placeholder.txt", "fine");
        std::vector<std::string> errors;
        EXPECT_FALSE(WritePatch(folder / "bundles", folder / "patch/ServerAssetBundles.ver", folder / "patch/Android",
                                errors));
        // Exactly one error means the good bundle adds none, and errors[0] can be read below.
        ASSERT_EQ(errors.size(), 1u) << c.bundle;
        for (const std::string& fragment : c.wanted)
            EXPECT_NE(errors[0].find(fragment), std::string::npos) << "wanted '" << fragment << "' in: " << errors[0];
        EXPECT_FALSE(std::filesystem::exists(folder / "patch")) << errors[0];
    }
}

// The target folder ends up as a copy of the source: new files arrive, and files the source lacks
// are deleted unless the third argument names them.
TEST(BundleBuilderTest, BuiltinResourcesAreCopiedAndMirrored) {
    TempFolder folder;
    WriteFile(folder / "builtin/Base/RoboPlayer.template.json", R"({"name": "RoboPlayer"})");
    WriteFile(folder / "builtin/Sound/SFX/Hit.wav", korvane_test::MakeWav(1, 8000, 16, 8));
    WriteFile(folder / "builtin/MaskStage/Coin.png", korvane_test::MakePng(1, 1, 0, {0}));
    WriteFile(folder / "builtin/Stage/Coin.png", korvane_test::MakePng(1, 1, 0, {0}));  // another folder: fine
    WriteFile(folder / "resources/settings.json", "{}");
    WriteFile(folder / "resources/Old/Gone.txt", "stale");
    std::vector<std::string> errors;
    // Neither settings.json nor Old/Gone.txt is in the source. The first is on the list of files
    // to keep and survives, the second goes.
    ASSERT_TRUE(CopyResources(folder / "builtin", folder / "resources", {"settings.json"}, errors)) << errors.front();
    EXPECT_EQ(FilesBelow(folder / "resources"),
              (std::vector<std::string>{"Base/RoboPlayer.template.json", "MaskStage/Coin.png", "Sound/SFX/Hit.wav",
                                        "Stage/Coin.png", "settings.json"}));
    EXPECT_EQ(ReadFile(folder / "resources/Base/RoboPlayer.template.json"), R"({"name": "RoboPlayer"})");

    WriteFile(folder / "builtin/Datas/UI_Text.json", "{\"record\": }");
    EXPECT_FALSE(CopyResources(folder / "builtin", folder / "resources", {}, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("UI_Text.json: line 1"), std::string::npos) << errors.back();
}

}  // namespace
