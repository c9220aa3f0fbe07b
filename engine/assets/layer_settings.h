#pragma once
// The project's layers, tags and layer collisions (engine/core/layers.h), a record in the built-in
// resources, "ProjectSettings/LayerSettings.json":
//
//     {"record": "LayerSettings", "fields": {
//         "layers": [{"layer": 0, "name": "Default"}, {"layer": 8, "name": "Player"}, ...],
//         "tags": ["Untagged", "Player", ...],
//         "collisions": [{"layer": "Player", "collidesWith": ["Default", "Wall", ...]}, ...]}}
//
// "layers" names every layer in use by its number (0 to 31), each name once. "collisions" gives, for each
// layer that collides at all, every layer it collides with; the table must agree with itself (when
// "Player" lists "Wall", "Wall" lists "Player"). A layer without a row collides with nothing. "Untagged"
// is a tag whether listed or not.
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/core/layers.h"

namespace engine {

struct LayerName {
    int layer = -1;
    std::string name;
    static void DeclareFields(FieldTable<LayerName>& f) { f.Add("layer", &LayerName::layer).Add("name", &LayerName::name); }
};

struct LayerCollisions {
    std::string layer;
    std::vector<std::string> collidesWith;
    static void DeclareFields(FieldTable<LayerCollisions>& f) {
        f.Add("layer", &LayerCollisions::layer).Add("collidesWith", &LayerCollisions::collidesWith);
    }
};

class LayerSettings : public DataAsset {
    KORVANE_DATA_ASSET(LayerSettings, DataAsset)

public:
    std::vector<LayerName> layers;
    std::vector<std::string> tags;
    std::vector<LayerCollisions> collisions;

    static void DeclareFields(FieldTable<LayerSettings>& f) {
        f.Add("layers", &LayerSettings::layers).Add("tags", &LayerSettings::tags).Add("collisions", &LayerSettings::collisions);
    }

    // The settings as a set to use; false, with what is wrong in error, when they do not hold together.
    bool ToSetup(LayerSetup& setup, std::string& error) const;

    // Where the settings live in the built-in resources.
    static constexpr const char* kResourcePath = "ProjectSettings/LayerSettings";

    // Puts the project's settings from the built-in resources in use. Missing or broken settings are a
    // logged error, and the engine's own layers stay in use (false).
    static bool ApplyBuiltin();
};

}  // namespace engine
