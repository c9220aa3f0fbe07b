// The project's layers, tags and layer collisions (content/builtin/ProjectSettings/LayerSettings.json, in
// use in every test program as in the game) against the game's rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/layers.h"
#include "game/content/content_fixture.h"

namespace {

using namespace engine;

bool Collide(const char* a, const char* b) {
    const int layerA = LayerMask::NameToLayer(a), layerB = LayerMask::NameToLayer(b);
    EXPECT_GE(layerA, 0) << a << " is a layer";
    EXPECT_GE(layerB, 0) << b << " is a layer";
    EXPECT_EQ(LayerCollisionMatrix::Collides(layerA, layerB), LayerCollisionMatrix::Collides(layerB, layerA));
    return LayerCollisionMatrix::Collides(layerA, layerB);
}

TEST(ContentLayersTest, EachSidesBulletsMeetTheOtherSideAndTheWalls) {
    struct Pair {
        const char* a;
        const char* b;
        bool collide;
    };
    const Pair pairs[] = {
        {"PlayerBullet", "Monster", true},
        {"PlayerBullet", "MonsterNoneColl", true},  // a dashing boss can still be shot
        {"PlayerBullet", "Wall", true},
        {"PlayerBullet", "Wall_Pass", true},
        {"PlayerBullet", "Player", false},
        {"PlayerBullet", "PlayerBullet", false},
        {"PlayerBullet", "MonsterBullet", false},
        {"PlayerBullet", "Floor_Pass", false},  // bullets fly over passable floors
        {"MonsterBullet", "Player", true},
        {"MonsterBullet", "Wall", true},
        {"MonsterBullet", "Wall_Pass", true},
        {"MonsterBullet", "Monster", false},
        {"MonsterBullet", "MonsterBullet", false},
        {"MonsterNoneWallColl", "Player", true},  // boss bullets that cross the arena's walls
        {"MonsterNoneWallColl", "Wall", false},
        {"MonsterNoneWallColl", "Wall_Pass", false},
        {"Player", "Wall", true},
        {"Player", "Wall_Pass", true},  // until the robot learns to walk through them
        {"Player", "Floor_Pass", true},
        {"Player", "Monster", true},
        {"Player", "Default", true},
        {"Monster", "Monster", true},
        {"Monster", "Wall", true},
        {"MonsterNoneColl", "Monster", false},  // a dashing boss passes through other monsters
        {"MonsterNoneColl", "Player", false},  // a dashing boss passes through the robot; its dash trigger hits
        {"MonsterNoneColl", "Wall", true},
        {"Ignore Raycast", "Player", false},  // a jumping boss
        {"Ignore Raycast", "PlayerBullet", false},
        {"Ignore Raycast", "Wall", true},
        {"UI", "Default", false},
    };
    for (const Pair& p : pairs) EXPECT_EQ(Collide(p.a, p.b), p.collide) << p.a << " / " << p.b;
}

TEST(ContentLayersTest, TheGamesLayersAndTagsAreThere) {
    for (const char* layer : {"Default", "TransparentFX", "Ignore Raycast", "Water", "UI", "Player", "PlayerBullet",
                              "MonsterBullet", "Wall", "Wall_Pass", "Floor_Pass", "MonsterNoneWallColl", "Monster",
                              "MonsterNoneColl"})
        EXPECT_GE(LayerMask::NameToLayer(layer), 0) << layer;
    for (const char* tag : {"Untagged", "MainCamera", "UICamera", "Light", "Player", "Wall", "Wall_Pass", "Monsters",
                            "Monster_Animate"})
        EXPECT_TRUE(Tags::IsDefined(tag)) << tag;
}

// A misspelt layer or tag in a template or scene would silently put an object on no layer or a tag
// nothing looks for.
TEST(ContentLayersTest, EveryLayerAndTagTheContentNamesIsDefined) {
    int named = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(korvane_test::ContentRoot())) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || !(path.ends_with(".template.json") || path.ends_with(".scene.json"))) continue;
        const Json json = korvane_test::ReadJsonFile(entry.path());
        std::function<void(const Json&)> walk = [&](const Json& j) {
            if (j.is_array()) {
                for (const Json& item : j) walk(item);
                return;
            }
            if (!j.is_object()) return;
            if (auto layer = j.find("layer"); layer != j.end() && layer->is_string()) {
                EXPECT_GE(LayerMask::NameToLayer(layer->get<std::string>()), 0) << path << ": layer " << *layer;
                ++named;
            }
            if (auto tag = j.find("tag"); tag != j.end() && tag->is_string()) {
                EXPECT_TRUE(Tags::IsDefined(tag->get<std::string>())) << path << ": tag " << *tag;
                ++named;
            }
            for (const auto& [key, value] : j.items()) walk(value);
        };
        walk(json);
    }
    EXPECT_GT(named, 0) << "the content names layers or tags";
}

}  // namespace
