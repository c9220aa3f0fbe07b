/*
 * Checks the project's layer, tag and collision lists and turns them into one LayerSetup. ToSetup
 * reads the layers first, because the collision rows refer to them by name, and stops with a
 * message at the first fault. ApplyBuiltin loads the record from the built-in resources and puts
 * either the resulting set or the engine's defaults in use.
 */
#include "engine/assets/layer_settings.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/application.h"
#include "engine/core/log.h"

namespace engine {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

bool LayerSettings::ToSetup(LayerSetup& setup, std::string& error) const {
    LayerSetup made;
    for (const LayerName& l : layers) {
        // Must come before the number is used as an index below. The default of -1 in LayerName is
        // refused here too.
        if (l.layer < 0 || l.layer >= LayerMask::kLayerCount) {
            error = "layer " + std::to_string(l.layer) + " (" + Quoted(l.name) + ") is out of range: layers are 0 to " +
                    std::to_string(LayerMask::kLayerCount - 1);
            return false;
        }
        // An empty string marks a free slot in layerNames, so a nameless layer would go unnoticed
        // by the check for a number used twice.
        if (l.name.empty()) {
            error = "layer " + std::to_string(l.layer) + " has no name";
            return false;
        }
        if (!made.layerNames[l.layer].empty()) {
            error = "layer " + std::to_string(l.layer) + " is named twice (" + Quoted(made.layerNames[l.layer]) +
                    " and " + Quoted(l.name) + ")";
            return false;
        }
        if (std::find(made.layerNames.begin(), made.layerNames.end(), l.name) != made.layerNames.end()) {
            error = "two layers are named " + Quoted(l.name);
            return false;
        }
        made.layerNames[l.layer] = l.name;
    }

    // "Untagged" is the first tag wherever the file lists it; the loop skips it, so listing it
    // again is not a duplicate.
    made.tags = {"Untagged"};
    for (const std::string& tag : tags) {
        if (tag.empty()) {
            error = "a tag has no name";
            return false;
        }
        if (tag == "Untagged") continue;
        if (std::find(made.tags.begin(), made.tags.end(), tag) != made.tags.end()) {
            error = "the tag " + Quoted(tag) + " is listed twice";
            return false;
        }
        made.tags.push_back(tag);
    }

    const auto layerOf = [&](const std::string& name, const std::string& where) {
        const auto it = std::find(made.layerNames.begin(), made.layerNames.end(), name);
        // The empty name needs its own test: the search would match the first unused slot and
        // return a layer nobody named.
        if (name.empty() || it == made.layerNames.end()) {
            error = where + " names " + Quoted(name) + ", which is not a layer";
            return -1;
        }
        return static_cast<int>(it - made.layerNames.begin());
    };
    std::array<bool, LayerMask::kLayerCount> hasRow{};
    for (const LayerCollisions& row : collisions) {
        const int layer = layerOf(row.layer, "\"collisions\"");
        if (layer < 0) return false;
        // The mask cannot answer this, since a row with an empty "collidesWith" leaves it at 0.
        if (hasRow[layer]) {
            error = "\"collisions\" has two rows for " + Quoted(row.layer);
            return false;
        }
        hasRow[layer] = true;
        for (const std::string& other : row.collidesWith) {
            const int with = layerOf(other, "the row of " + Quoted(row.layer));
            if (with < 0) return false;
            // Bit n stands for layer n: colliding with layer 8 sets 0x100. Listing a layer twice
            // in one row changes nothing.
            made.collisionMasks[layer] |= 1u << with;
        }
    }
    // One table, read both ways: a pair one row lists and the other leaves out is a mistake in the file.
    for (int a = 0; a < LayerMask::kLayerCount; ++a)
        for (int b = 0; b < LayerMask::kLayerCount; ++b)
            if ((made.collisionMasks[a] >> b & 1u) && !(made.collisionMasks[b] >> a & 1u)) {
                // Reached, for example, when bit 3 is set in the mask of layer 8 but bit 8 is
                // clear in the mask of layer 3. A layer that lists itself passes.
                error = Quoted(made.layerNames[a]) + " collides with " + Quoted(made.layerNames[b]) + ", but the row of " +
                        Quoted(made.layerNames[b]) + " does not list " + Quoted(made.layerNames[a]);
                return false;
            }
    // Handed over only after every check, so the caller's setup is unchanged on failure.
    setup = std::move(made);
    return true;
}

bool LayerSettings::ApplyBuiltin() {
    const std::string file = std::string(kResourcePath) + ".json";
    const LayerSettings* settings = Resources::Load<LayerSettings>(kResourcePath);
    if (!settings) {
        Debug::LogError("No usable layer settings (" + file + ", missing or broken) in the built-in resources at " +
                        Application::builtinResourcesPath().string() + "; only the engine's own layers and tags are known");
        LayerSetup::Use(LayerSetup::EngineDefaults());
        return false;
    }
    LayerSetup setup;
    std::string error;
    if (!settings->ToSetup(setup, error)) {
        Debug::LogError(file + ": " + error + "; only the engine's own layers and tags are known");
        LayerSetup::Use(LayerSetup::EngineDefaults());
        return false;
    }
    LayerSetup::Use(std::move(setup));
    return true;
}

}  // namespace engine
