/*
 * Packs small sets of files into zip archives, opens them as asset bundles and checks what can be
 * loaded from them by name and by type. The data types at the top stand for a game's own records:
 * a JSON file names one under "record", and its declared fields are filled from "fields". Most
 * tests go through Bundle, which zips a file map and opens it from memory, then load assets and
 * read the captured log to see what was reported. Assets come back as plain pointers; Unload(true)
 * frees them, while Unload(false) leaves them alive until FreeDetachedAssets.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_bundle.h"
#include "engine/assets/asset_test_files.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/net/loopback_server.h"
#include "support/engine_fixture.h"

namespace asset_fixture {

// An element of WaveLayout's list rather than an asset, so it needs declared fields but neither a
// base class nor the asset macro.
struct SpawnEntry {
    std::string prototype;
    int count = 0;
    static void DeclareFields(engine::FieldTable<SpawnEntry>& f) {
        f.Add("prototype", &SpawnEntry::prototype).Add("count", &SpawnEntry::count);
    }
};

// The common base of the two layouts below. Asking a bundle for this type also gives assets of the
// derived types.
class StageLayout : public engine::DataAsset {
    KORVANE_DATA_ASSET(StageLayout, engine::DataAsset)

public:
    int stageMin = 0;
    int stageMax = 0;
    static void DeclareFields(engine::FieldTable<StageLayout>& f) {
        f.Add("stageMin", &StageLayout::stageMin).Add("stageMax", &StageLayout::stageMax);
    }
};

class WaveLayout : public StageLayout {
    KORVANE_DATA_ASSET(WaveLayout, StageLayout)

public:
    std::vector<SpawnEntry> waves;
    // Lists just the field added here. The base's stageMin and stageMax are still filled, because
    // the macro above names StageLayout as the parent.
    static void DeclareFields(engine::FieldTable<WaveLayout>& f) { f.Add("waves", &WaveLayout::waves); }
};

class BossLayout : public StageLayout {
    KORVANE_DATA_ASSET(BossLayout, StageLayout)

public:
    std::string boss;
    // Holds a path and a bundle name. Reading the record keeps these as data: the record test has
    // no "stage" bundle and still gets its layout.
    engine::AssetRef<engine::TemplateAsset> arena;
    static void DeclareFields(engine::FieldTable<BossLayout>& f) {
        f.Add("boss", &BossLayout::boss).Add("arena", &BossLayout::arena);
    }
};

// Derives straight from DataAsset, so a search for stage layouts must leave it out.
class ChapterTable : public engine::DataAsset {
    KORVANE_DATA_ASSET(ChapterTable, engine::DataAsset)

public:
    std::vector<int> chapters;
    static void DeclareFields(engine::FieldTable<ChapterTable>& f) { f.Add("chapters", &ChapterTable::chapters); }
};

}  // namespace asset_fixture

namespace {

using namespace engine;
using asset_fixture::BossLayout;
using asset_fixture::ChapterTable;
using asset_fixture::StageLayout;
using asset_fixture::WaveLayout;
using korvane_test::FileMap;
using korvane_test::ZipFiles;

// One template, one record and one text, shared by the tests for names, unloading and files.
const FileMap kLobbyFiles = {
    {"UI/UIBattery.template.json", R"({"name": "UIBattery", "children": [{"name": "Icon"}]})"},
    {"Datas/Local/ChapterInfo.json", R"({"record": "ChapterTable", "fields": {"chapters": [1, 2, 3]}})"},
    {"Texts/Credits.txt", "Made in Korvane"},
};

// Uses EXPECT, as GoogleTest's ASSERT works only in functions that return void. When opening
// fails, the test is marked as failed and the caller gets an empty pointer.
std::unique_ptr<AssetBundle> Bundle(const FileMap& files) {
    auto bundle = AssetBundle::LoadFromMemory(ZipFiles(files), "test");
    EXPECT_TRUE(bundle);
    return bundle;
}

class AssetBundleTest : public korvane_test::EngineTest {};

TEST_F(AssetBundleTest, NamesMatchWithoutFolderExtensionOrCase) {
    FileMap files = kLobbyFiles;
    // These two differ just behind the dot, so cutting a name at its first dot would make them
    // one.
    files["FX/Effect_v1.2.txt"] = "older";
    files["FX/Effect_v1.3.txt"] = "newer";
    auto bundle = Bundle(files);
    LogCapture capture;
    struct Case {
        const char* query;
        const char* name;  // nullptr: nothing is found
    };
    // A folder in the query does not have to be the right one, and upper and lower case are the
    // same. A known file extension may be given, but ".2" in "Effect_v1.2" is part of the name, so
    // "Effect_v1" finds nothing. "UI/" has no name behind its folder.
    const Case cases[] = {
        {"UI/UIBattery", "UIBattery"},
        {"uibattery", "UIBattery"},
        {"UIBATTERY", "UIBattery"},
        {"UIBattery.template.json", "UIBattery"},
        {"Some/Other/Folder/UIBattery", "UIBattery"},
        {"Datas/Local/ChapterInfo", "ChapterInfo"},
        {"chapterinfo", "ChapterInfo"},
        {"credits.TXT", "Credits"},
        {"Effect_v1.2", "Effect_v1.2"},
        {"FX/effect_V1.3.txt", "Effect_v1.3"},
        {"Effect_v1", nullptr},
        {"UIBatteries", nullptr},
        {"UI/", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        // Asset is the base of the kinds in this bundle, so the type cannot be what makes a lookup
        // miss.
        Asset* asset = bundle->LoadAsset<Asset>(c.query);
        if (!c.name) {
            EXPECT_EQ(asset, nullptr) << c.query;
            continue;
        }
        ASSERT_NE(asset, nullptr) << c.query;
        EXPECT_EQ(asset->name(), c.name) << c.query;
        EXPECT_EQ(bundle->LoadAsset<Asset>(c.query), asset) << "a second load gives the same object";
    }
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Effect_v1.3")->text(), "newer") << "dots inside a name tell assets apart";
    EXPECT_TRUE(bundle->Contains("ui/uibattery"));
    EXPECT_FALSE(bundle->Contains("UIBatteries"));

    // An asset of another type is none, like a missing one.
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("UIBattery"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("Credits"), nullptr);
    // ChapterInfo does exist, but as a ChapterTable; the next line finds it under that type.
    EXPECT_EQ(bundle->LoadAsset<BossLayout>("ChapterInfo"), nullptr);
    EXPECT_NE(bundle->LoadAsset<ChapterTable>("ChapterInfo"), nullptr);
    EXPECT_TRUE(capture.Lines().empty()) << "misses log nothing; the caller decides";
}

TEST_F(AssetBundleTest, RecordsFillTheirRegisteredTypeAndLoadAllFiltersByType) {
    auto bundle = Bundle({
        {"Datas/Chapter3/Layout_A.json",
         R"({"record": "WaveLayout", "fields": {"stageMin": 1, "stageMax": 4,
             "waves": [{"prototype": "Slime", "count": 3}, {"prototype": "Drone", "count": 1}]}})"},
        {"Datas/Chapter3/Layout_B.json",
         R"({"record": "BossLayout", "fields": {"stageMin": 5, "stageMax": 5, "boss": "Golem",
             "arena": {"path": "Prefabs/Stage/Chapter3_BG_Stage_A_1", "bundle": "stage"}}})"},
        {"Datas/Local/ChapterInfo.json", R"({"record": "ChapterTable", "fields": {"chapters": [7]}})"},
        {"Readme.txt", "not a record"},
    });
    // The chapter table and the text are filtered out. The casts below rely on the order, Layout_A
    // before Layout_B.
    auto layouts = bundle->LoadAllAssets<StageLayout>();
    ASSERT_EQ(layouts.size(), 2u);
    auto* waves = dynamic_cast<WaveLayout*>(layouts[0]);
    auto* boss = dynamic_cast<BossLayout*>(layouts[1]);
    ASSERT_TRUE(waves && boss) << "each record is made as the type it names";
    EXPECT_EQ(waves->name(), "Layout_A");
    EXPECT_EQ(waves->stageMin, 1);  // a base type's field
    EXPECT_EQ(waves->stageMax, 4);
    ASSERT_EQ(waves->waves.size(), 2u);
    EXPECT_EQ(waves->waves[1].prototype, "Drone");
    EXPECT_EQ(boss->boss, "Golem");
    EXPECT_EQ(boss->arena.bundle, "stage");

    // The two layouts and the chapter table. The plain text is no record, and in the line after,
    // the JSON records do not count as texts.
    EXPECT_EQ(bundle->LoadAllAssets<DataAsset>().size(), 3u);
    EXPECT_EQ(bundle->LoadAllAssets<TextAsset>().size(), 1u);
    // The name matches but the type does not: Layout_B is a BossLayout. Asked for by its base
    // type, it gives the same object that LoadAllAssets made.
    EXPECT_EQ(bundle->LoadAsset<WaveLayout>("Layout_B"), nullptr);
    EXPECT_EQ(bundle->LoadAsset<StageLayout>("Layout_B"), boss);
}

TEST_F(AssetBundleTest, EachFileKindMakesItsAsset) {
    // Two pixels of four bytes each: opaque red, then blue at about half opacity.
    const std::string png = korvane_test::MakePng(2, 1, 6, {255, 0, 0, 255, 0, 0, 255, 128});
    auto bundle = Bundle({
        {"Texts/Hello.txt", "hello"},
        {"Icons/Coin.png", png},
        {"Sound/SFX/Hit.wav", korvane_test::MakeWav(2, 22050, 16, 2205)},
        {"Sound/BGM/Theme.ogg", korvane_test::MakeOgg(2, 22050, 11025)},
        {"Fonts/Main.ttf", std::string("\0\1\0\0", 4) + "glyphs"},
        {"Anim/Robot.controller.json", R"({"states": ["Idle", "Run"]})"},
        {"Anim/Attack.clip.json", R"({"length": 0.5, "events": [{"time": 0.2, "function": "Fire"}]})"},
        {"Scenes/Lobby.scene.json", R"({"objects": [{"name": "Camera"}]})"},
        {"Prefabs/Crate.template.json", R"({"name": "Crate", "children": [{"name": "Lid"}]})"},
    });
    // Opened before the first load, so the check at the end of the test covers every kind of file.
    LogCapture capture;
    EXPECT_EQ(bundle->LoadAsset<TextAsset>("Hello")->text(), "hello");

    auto* texture = bundle->LoadAsset<Texture2D>("Coin");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 1);
    // The texture keeps the file's bytes unchanged beside the size it read from them.
    EXPECT_EQ(texture->encoded(), png);
    // One image file answers to two types under one name: the texture, and a sprite that covers
    // all of it and points to that same texture.
    auto* sprite = bundle->LoadAsset<Sprite>("Coin");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture(), texture);
    EXPECT_EQ(sprite->rect().width, 2);

    auto* hit = bundle->LoadAsset<AudioClip>("Hit");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->format(), AudioClip::Format::Wav);
    EXPECT_EQ(hit->channels(), 2);
    EXPECT_EQ(hit->frequency(), 22050);
    EXPECT_EQ(hit->samples(), 2205u);
    // 2205 samples at 22050 per second last 0.1 s.
    EXPECT_FLOAT_EQ(hit->length(), 0.1f);
    // A sample here spans both channels: two channels of 16 bits take 4 bytes.
    EXPECT_EQ(hit->sampleData().size(), 2205u * 4);
    auto* theme = bundle->LoadAsset<AudioClip>("Theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->format(), AudioClip::Format::Ogg);
    EXPECT_EQ(theme->channels(), 2);
    EXPECT_EQ(theme->frequency(), 22050);
    EXPECT_EQ(theme->samples(), 11025u);
    EXPECT_FLOAT_EQ(theme->length(), 0.5f);

    // Four bytes of header and the six of "glyphs". The header starts with a zero byte, so its
    // string above is built with an explicit length; without it, the text would end at once.
    EXPECT_EQ(bundle->LoadAsset<FontAsset>("Main")->bytes().size(), 10u);
    // The states here are plain strings, and the asset still loads: it hands out the JSON as it
    // stands in the file.
    EXPECT_EQ(bundle->LoadAsset<AnimatorControllerAsset>("Robot")->json()["states"][1], "Run");
    auto* attack = bundle->LoadAsset<AnimationClip>("Attack");
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->name(), "Attack");
    EXPECT_FLOAT_EQ(attack->length(), 0.5f);
    EXPECT_FLOAT_EQ(attack->firstEventTime(), 0.2f);
    EXPECT_EQ(bundle->LoadAsset<SceneAsset>("Lobby")->json()["objects"].size(), 1u);

    auto* crate = bundle->LoadAsset<TemplateAsset>("Crate");
    ASSERT_NE(crate, nullptr);
    // Makes a live copy of the template with its children. The checks below show that the copy
    // takes part in the scene while the template's own root stays dormant.
    SceneObject* copy = Instantiate(crate->get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Crate");
    EXPECT_NE(copy->transform()->Find("Lid"), nullptr);
    EXPECT_FALSE(copy->isDormant());
    EXPECT_TRUE(crate->root()->isDormant()) << "the template itself stays out of the scene";
    EXPECT_EQ(capture.Count(LogLevel::Error), 0);
}

TEST_F(AssetBundleTest, SpriteSheetsCutNamedSpritesFromTheirImage) {
    std::vector<uint8_t> raw(4 * 2 * 4);
    // 4 by 2 pixels of 4 bytes are 32 bytes, and the largest value, 31 * 7 = 217, fits in a byte.
    // So the bytes all differ, and a swapped row or channel would show.
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<uint8_t>(i * 7);
    auto bundle = Bundle({
        {"Icons/Items.png", korvane_test::MakePng(4, 2, 6, raw, {1, 4})},
        {"Icons/Items.sprites.json", R"({"texture": "Items", "sprites": [
            {"name": "Coin", "rect": [0, 0, 2, 2], "pivot": [0.5, 1]},
            {"name": "Gem", "rect": [2, 0, 2, 2], "border": [1, 0, 1, 0.5]},
            {"name": "Outside", "rect": [3, 0, 2, 2]}]})"},
    });
    auto* texture = bundle->LoadAsset<Texture2D>("Items");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->pixels(), nullptr);
    EXPECT_EQ(*texture->pixels(), raw);

    // The names come from inside the sheet file; there is no file called Coin or Gem. Case does
    // not matter here either.
    auto* coin = bundle->LoadAsset<Sprite>("coin");
    auto* gem = bundle->LoadAsset<Sprite>("Gem");
    ASSERT_TRUE(coin && gem);
    EXPECT_EQ(coin->texture(), texture);
    EXPECT_EQ(gem->texture(), texture);
    EXPECT_EQ(coin->rect().x, 0);
    EXPECT_EQ(gem->rect().x, 2);
    EXPECT_EQ(gem->rect().height, 2);
    EXPECT_TRUE(coin->pivot() == Vector2(0.5f, 1));
    // The sheet gives Gem no pivot, so it gets the centre; in the same way Coin, without a border,
    // gets zeros.
    EXPECT_TRUE(gem->pivot() == Vector2(0.5f, 0.5f));
    EXPECT_TRUE(gem->border() == Vector4(1, 0, 1, 0.5f)) << "a sliced sprite's edges";
    EXPECT_TRUE(coin->border() == Vector4(0, 0, 0, 0));

    // Coin and Gem are loaded by now, so the error below comes from asking for Outside and not
    // from first reading the sheet.
    LogCapture capture;
    // Starting at x 3 with a width of 2, it would reach 5 in an image 4 pixels wide. It is refused
    // alone, and the sheet's other sprites stay usable.
    EXPECT_EQ(bundle->LoadAsset<Sprite>("Outside"), nullptr);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "outside the texture"));
    EXPECT_EQ(bundle->LoadAllAssets<Sprite>().size(), 3u) << "the whole image and the two that fit";
}

TEST_F(AssetBundleTest, BrokenAssetsAreLoggedOnceAndGiveNone) {
    struct Case {
        const char* file;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"Bad.json", R"({"record": "NoSuchRecord"})", "unknown record type \"NoSuchRecord\""},
        {"Bad.json", R"({"record": "WaveLayout", "fields": {"stageMin": "one"}})", "stageMin: expected a number"},
        {"Bad.json", "{\"record\":\n  \"WaveLayout\",\n  }", "line 3"},
        {"Bad.template.json", "[1, 2]", "must be a JSON object"},
        {"Bad.scene.json", "{}", "\"objects\""},
        {"Bad.clip.json", R"({"events": [{"time": "soon", "function": "Fire"}]})", "an event needs a \"time\""},
        {"Bad.png", "not an image", "not a PNG file"},
        {"Bad.wav", std::string("RIFF\4\0\0\0WAVE", 12), "without a format chunk"},
        {"Bad.ogg", "ID3 tags", "not an OGG file"},
        {"Bad.ogg", std::string("OggS\0\2", 6) + "vorbis data", "not an OGG Vorbis file"},
    };
    for (const Case& c : cases) {
        // A bundle with just the broken file, so an empty result means that this file gave no
        // asset.
        auto bundle = Bundle({{c.file, c.bytes}});
        LogCapture capture;
        EXPECT_TRUE(bundle->LoadAllAssets<Asset>().empty()) << c.file;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.error)) << c.file << " should say: " << c.error;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, c.file)) << "the message names the file";
        // Forgets the first report. The bundle has to remember the failure, so that asking again
        // stays silent instead of reading and reporting the file a second time.
        capture.Clear();
        EXPECT_EQ(bundle->LoadAsset<Asset>("Bad"), nullptr);
        EXPECT_TRUE(capture.Lines().empty()) << c.file << ": a broken asset is told about once";
    }
}

TEST_F(AssetBundleTest, UnloadThenLoadGivesNone) {
    for (bool unloadObjects : {true, false}) {
        auto bundle = Bundle(kLobbyFiles);
        // A Ref turns empty when its object is freed, which lets the checks below ask whether the
        // asset is still there; a plain pointer could not tell.
        Ref<TextAsset> credits = bundle->LoadAsset<TextAsset>("Credits");
        ASSERT_TRUE(credits);
        bundle->Unload(unloadObjects);
        EXPECT_TRUE(bundle->isUnloaded());
        // Loading ends in both modes, even for an asset that is still alive; the mode decides just
        // what becomes of objects already handed out.
        EXPECT_EQ(bundle->LoadAsset<TextAsset>("Credits"), nullptr);
        EXPECT_TRUE(bundle->LoadAllAssets<Asset>().empty());
        EXPECT_FALSE(bundle->Contains("Credits"));
        if (unloadObjects) {
            EXPECT_FALSE(credits) << "unloading with the objects frees them";
        } else {
            ASSERT_TRUE(credits) << "unloading without the objects keeps them";
            EXPECT_EQ(credits->text(), "Made in Korvane");
            // Credits alone was loaded, and the bundle's other two files were never made into
            // objects. The count is shared by all bundles, so detached assets left over from
            // elsewhere would upset it.
            EXPECT_EQ(AssetBundle::detachedAssetCount(), 1u);
            AssetBundle::FreeDetachedAssets();
            EXPECT_FALSE(credits);
        }
    }
}

TEST_F(AssetBundleTest, LoadsFromFilesAndRefusesWhatIsNoBundle) {
    korvane_test::TempFolder folder;
    korvane_test::WriteFile(folder / "lobby", ZipFiles(kLobbyFiles));
    korvane_test::WriteFile(folder / "junk", std::string(200, 'x'));
    korvane_test::WriteFile(folder / "empty", "");

    auto bundle = AssetBundle::LoadFromFile(folder / "lobby");
    ASSERT_TRUE(bundle);
    // Opened from a file, the bundle takes the file's name; from memory, the name is passed in.
    EXPECT_EQ(bundle->name(), "lobby");
    // The names are listed in full, with folder and extension, though loading needs neither.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"Datas/Local/ChapterInfo.json", "Texts/Credits.txt", "UI/UIBattery.template.json"}));
    EXPECT_NE(bundle->LoadAsset<TemplateAsset>("UIBattery"), nullptr);

    // "missing" was never written, so this covers a file that is no archive, one with no bytes and
    // one that does not exist. All three give null and an error that names the file.
    for (const char* name : {"junk", "empty", "missing"}) {
        LogCapture capture;
        EXPECT_EQ(AssetBundle::LoadFromFile(folder / name), nullptr) << name;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "Cannot open asset bundle")) << name;
        EXPECT_TRUE(capture.Contains(LogLevel::Error, name)) << name;
    }
}

// Damaged archives (cut at every length, single bytes changed all over) either fail to open or open and
// give what they can; the loader never crashes or reads out of bounds (the sanitizer build checks).
TEST_F(AssetBundleTest, DamagedArchivesNeverCrashTheLoader) {
    // One file for several of the readers (template, record, image, sprite sheet and sound), so
    // that damage can land in the data of any of them.
    const std::string good = ZipFiles({
        {"UI/UIBattery.template.json", R"({"name": "UIBattery"})"},
        {"Datas/Local/ChapterInfo.json", R"({"record": "ChapterTable", "fields": {"chapters": [1, 2, 3]}})"},
        {"Icons/Coin.png", korvane_test::MakePng(2, 2, 2, std::vector<uint8_t>(12, 9))},
        {"Icons/Coin.sprites.json", R"({"texture": "Coin", "sprites": [{"name": "Half", "rect": [0, 0, 1, 2]}]})"},
        {"Sound/Hit.wav", korvane_test::MakeWav(1, 8000, 8, 64)},
    });
    std::vector<std::string> damaged;
    // Starts at length 0, so the empty archive is among the samples.
    for (size_t length = 0; length < good.size(); length += 13) damaged.push_back(good.substr(0, length));
    for (size_t at = 0; at < good.size(); at += 3) {
        std::string bytes = good;
        // XOR with a value other than zero changes the byte whatever it was, so no sample equals
        // the good archive by chance.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5a);
        damaged.push_back(bytes);
    }
    korvane_test::TempFolder folder;
    LogCapture capture;
    int opened = 0;
    for (size_t i = 0; i < damaged.size(); ++i) {
        // Files go through another reader in the zip library than memory does; try both.
        std::unique_ptr<AssetBundle> bundle;
        // Samples take turns, odd ones by file and even ones from memory. Each goes one way, which
        // keeps the test short and still gives both readers cuts and changed bytes.
        if (i % 2) {
            korvane_test::WriteFile(folder / "damaged", damaged[i]);
            // The same file is written again for the next sample. The bundle is local to the loop
            // body and is gone by then.
            bundle = AssetBundle::LoadFromFile(folder / "damaged");
        } else {
            bundle = AssetBundle::LoadFromMemory(damaged[i], "damaged");
        }
        // Failing to open is a valid outcome for a damaged archive; the counter makes sure that it
        // is not the outcome for all of them.
        if (!bundle) continue;
        ++opened;
        for (Asset* asset : bundle->LoadAllAssets<Asset>()) EXPECT_FALSE(asset->name().empty());
        // The result does not matter; the call is there to run the image decoder on damaged data
        // as well.
        for (Texture2D* texture : bundle->LoadAllAssets<Texture2D>()) texture->pixels();
    }
    EXPECT_GT(opened, 0) << "changes inside entry data leave the archive readable";
    // The empty sample, for one, cannot open, so fewer must open than were tried.
    EXPECT_LT(opened, static_cast<int>(damaged.size()));
    // The undamaged archive has to open; otherwise the failures above would say nothing about
    // damage.
    EXPECT_TRUE(AssetBundle::LoadFromMemory(good, "good"));
}

}  // namespace
