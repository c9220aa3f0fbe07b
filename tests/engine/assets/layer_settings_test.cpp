/*
 * Writes LayerSettings.json into a temp resources folder, applies it with
 * LayerSettings::ApplyBuiltin and checks the layer names, tags and collision pairs the engine then
 * answers with. These are shared by the whole process, so the fixture saves the current setup and
 * puts it back. Resources can hold on to a file it has read, so a newly written one is followed by
 * UnloadAll before it is applied. Settings are taken as a whole or refused as a whole, and a
 * refusal leaves the engine's defaults in force.
 */
#include "engine/assets/layer_settings.h"

#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "support/test_files.h"

namespace {

using namespace engine;
using korvane_test::WriteFile;

// Settings read into a built-in resources folder of its own; the project's settings come back afterwards.
class LayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = LayerSetup::Current();
        Resources::UnloadAll();
    }
    // Runs before the members are destroyed, and also after a failed ASSERT, so the temp folder
    // still exists here and the saved setup comes back in either case.
    void TearDown() override {
        Resources::UnloadAll();
        LayerSetup::Use(saved_);
    }
    // The argument is the JSON object of the fields alone; the record around it is added here. The
    // unload after the write keeps settings read earlier from being applied in place of the new
    // file.
    void WriteSettings(const std::string& fields) {
        WriteFile(folder / "resources/ProjectSettings/LayerSettings.json",
                  R"({"record": "LayerSettings", "fields": )" + fields + "}");
        Resources::UnloadAll();
    }
    // "Player" is a layer the test settings add and the defaults lack, so finding it means that
    // settings got through. The collision pairs are not covered here and are checked on their own.
    static bool IsEngineDefault() {
        return LayerMask::NameToLayer("Player") == -1 && LayerMask::NameToLayer("Default") == 0 &&
               Tags::All() == LayerSetup::EngineDefaults().tags;
    }

    korvane_test::TempFolder folder;
    korvane_test::ApplicationFoldersIn folders{folder.path()};

private:
    LayerSetup saved_;
};

// Each pair is listed from both sides, as the loader demands: Player names Wall and Wall names
// Player. Ghost has no row and so collides with nothing, not even itself. Player does not list
// itself, so two players do not collide either.
const char* const kSmallSettings = R"({
    "layers": [{"layer": 0, "name": "Default"}, {"layer": 8, "name": "Player"}, {"layer": 9, "name": "PlayerBullet"},
               {"layer": 11, "name": "Wall"}, {"layer": 20, "name": "Ghost"}],
    "tags": ["Player", "Wall"],
    "collisions": [{"layer": "Default", "collidesWith": ["Default", "Player"]},
                   {"layer": "Player", "collidesWith": ["Default", "Wall"]},
                   {"layer": "PlayerBullet", "collidesWith": ["Wall"]},
                   {"layer": "Wall", "collidesWith": ["Player", "PlayerBullet"]}]})";

TEST_F(LayerSettingsTest, TheSettingsNameLayersAndTagsAndSayWhatCollides) {
    WriteSettings(kSmallSettings);
    LogCapture log;
    ASSERT_TRUE(LayerSettings::ApplyBuiltin());
    EXPECT_TRUE(log.Lines().empty());

    EXPECT_EQ(LayerMask::NameToLayer("PlayerBullet"), 9);
    EXPECT_EQ(LayerMask::NameToLayer("Ghost"), 20);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), -1) << "only the layers the settings name";
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(11), "Wall");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    // A name that is not a layer adds no bit: 256 for layer 8 plus 2048 for layer 11 gives 2304.
    EXPECT_EQ(LayerMask::GetMask({"Player", "Wall", "NoSuchLayer"}), (1 << 8) | (1 << 11));
    EXPECT_EQ(Tags::All(), (std::vector<std::string>{"Untagged", "Player", "Wall"})) << "\"Untagged\" always is one";
    EXPECT_TRUE(Tags::IsDefined("Wall"));
    EXPECT_FALSE(Tags::IsDefined("Monsters"));

    struct Pair {
        const char* a;
        const char* b;
        bool collides;
    };
    const Pair pairs[] = {
        {"Default", "Default", true}, {"Default", "Player", true},  {"Player", "Wall", true},
        {"PlayerBullet", "Wall", true}, {"PlayerBullet", "Player", false}, {"Player", "Player", false},
        {"Ghost", "Default", false},  {"Ghost", "Ghost", false},   {"Default", "Wall", false},
    };
    // Each pair is asked in both orders, because the matrix has to be symmetric.
    for (const Pair& p : pairs) {
        const int a = LayerMask::NameToLayer(p.a), b = LayerMask::NameToLayer(p.b);
        EXPECT_EQ(LayerCollisionMatrix::Collides(a, b), p.collides) << p.a << " / " << p.b;
        EXPECT_EQ(LayerCollisionMatrix::Collides(b, a), p.collides) << p.b << " / " << p.a;
    }
    // The mask of Wall has the bits of the layers it collides with: Player (8) and PlayerBullet
    // (9), 256 + 512 = 768.
    EXPECT_EQ(LayerCollisionMatrix::CollisionMask(11), (1u << 8) | (1u << 9));
    // Layer numbers outside 0 to 31 are answered with false or an empty mask.
    EXPECT_FALSE(LayerCollisionMatrix::Collides(-1, 0));
    EXPECT_EQ(LayerCollisionMatrix::CollisionMask(40), 0u);

    // A pair switched at run time, both ways round, and back.
    LayerCollisionMatrix::SetCollides(11, 8, false);
    // The pair was switched off as (11, 8) and is read as (8, 11), so one call covers both
    // directions.
    EXPECT_FALSE(LayerCollisionMatrix::Collides(8, 11));
    EXPECT_TRUE(LayerCollisionMatrix::Collides(9, 11)) << "other pairs stay";
    LayerCollisionMatrix::SetCollides(8, 11, true);
    EXPECT_TRUE(LayerCollisionMatrix::Collides(11, 8));
}

TEST_F(LayerSettingsTest, SettingsThatDoNotHoldTogetherAreRefusedAndTheEngineLayersStay) {
    struct Case {
        std::string fields;
        const char* error;
    };
    // Each refused case breaks a single rule: numbers from 0 to 31, names that are present and
    // unique, rows that name known layers, one row per layer, pairs listed from both sides, and
    // fields of the right type. In the pair case Wall has no row at all, which counts as not
    // listing Player.
    const Case cases[] = {
        {R"({"layers": [{"layer": 32, "name": "Far"}]})", "layer 32 (\"Far\") is out of range"},
        {R"({"layers": [{"layer": -1, "name": "Below"}]})", "layer -1 (\"Below\") is out of range"},
        {R"({"layers": [{"layer": 8, "name": ""}]})", "layer 8 has no name"},
        {R"({"layers": [{"layer": 8, "name": "Player"}, {"layer": 8, "name": "Hero"}]})",
         "layer 8 is named twice (\"Player\" and \"Hero\")"},
        {R"({"layers": [{"layer": 8, "name": "Player"}, {"layer": 9, "name": "Player"}]})",
         "two layers are named \"Player\""},
        {R"({"tags": ["Player", "Player"]})", "the tag \"Player\" is listed twice"},
        {R"({"tags": [""]})", "a tag has no name"},
        {R"({"layers": [{"layer": 8, "name": "Player"}], "collisions": [{"layer": "Playr", "collidesWith": []}]})",
         "\"collisions\" names \"Playr\", which is not a layer"},
        {R"({"layers": [{"layer": 8, "name": "Player"}],
             "collisions": [{"layer": "Player", "collidesWith": ["Player", "Wal"]}]})",
         "the row of \"Player\" names \"Wal\", which is not a layer"},
        {R"({"layers": [{"layer": 8, "name": "Player"}],
             "collisions": [{"layer": "Player", "collidesWith": []}, {"layer": "Player", "collidesWith": []}]})",
         "\"collisions\" has two rows for \"Player\""},
        {R"({"layers": [{"layer": 8, "name": "Player"}, {"layer": 11, "name": "Wall"}],
             "collisions": [{"layer": "Player", "collidesWith": ["Wall"]}]})",
         "\"Player\" collides with \"Wall\", but the row of \"Wall\" does not list \"Player\""},
        {R"({"layers": "Player"})", "missing or broken"},
        {R"({"layres": []} )", ""},  // an unknown field is only a warning
    };
    for (const Case& c : cases) {
        LayerSetup::Use(LayerSetup::EngineDefaults());
        // Planted on top of the defaults, so a refusal has to restore the defaults actively;
        // leaving the current setup alone would keep this name.
        LayerMask::SetLayerName(8, "Leftover");
        WriteSettings(c.fields);
        LogCapture log;
        const bool applied = LayerSettings::ApplyBuiltin();
        // An empty error text marks the case that must be accepted, where the checks for a refusal
        // do not apply.
        if (!*c.error) {
            EXPECT_TRUE(applied) << c.fields;
            continue;
        }
        EXPECT_FALSE(applied) << c.fields;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << c.fields << "\nwanted: " << c.error;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "only the engine's own layers and tags")) << c.fields;
        EXPECT_TRUE(IsEngineDefault()) << c.fields;
        EXPECT_EQ(LayerMask::LayerToName(8), "") << "nothing of the broken settings is kept";
        // Settings with collision rows switch off the pairs they do not list, so this pair still
        // colliding shows that no part of a refused matrix was applied.
        EXPECT_TRUE(LayerCollisionMatrix::Collides(0, 31)) << "the engine lets every pair collide";
    }

    std::filesystem::remove_all(folder / "resources");
    // The last case of the loop was accepted, and its settings could still be held in memory.
    // After the unload the missing file has to be noticed.
    Resources::UnloadAll();
    LogCapture log;
    EXPECT_FALSE(LayerSettings::ApplyBuiltin());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No usable layer settings (ProjectSettings/LayerSettings.json"));
    EXPECT_TRUE(IsEngineDefault());
}

}  // namespace
