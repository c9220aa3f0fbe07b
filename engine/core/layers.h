#pragma once
// Layers and tags: the 32 named layers objects sit on (for collisions, rays and drawing), the tags they
// carry, and which layers collide. All three are project settings (LayerSettings, read at start-up from
// the built-in resources); until those are in use the engine knows only its own built-in layers
// ("Default", "TransparentFX", "Ignore Raycast", "Water", "UI"), the tags "Untagged" and "MainCamera",
// and lets every pair of layers collide. Main thread only.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A set of layers, one bit each (bit i: layer i), as fields and queries hold it; converts to and from
// the plain int mask.
class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    constexpr LayerMask() = default;
    constexpr LayerMask(int mask) : value(mask) {}  // NOLINT(google-explicit-constructor): masks are ints
    constexpr operator int() const { return value; }  // NOLINT(google-explicit-constructor)

    int value = 0;

    // -1 for a name that is not a layer.
    static int NameToLayer(std::string_view name);
    // "" for a layer without a name or out of range.
    static const std::string& LayerToName(int layer);
    static void SetLayerName(int layer, std::string name);
    // The mask of the named layers; names that are no layer add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
};

class Tags {
public:
    static bool IsDefined(std::string_view tag);
    static const std::vector<std::string>& All();
};

// Which layers collide with which; always symmetric.
class LayerCollisionMatrix {
public:
    // False for a layer out of range.
    static bool Collides(int layerA, int layerB);
    // The game switches pairs at run time (the robot that walks through passable walls); it holds until
    // changed again or other settings come into use.
    static void SetCollides(int layerA, int layerB, bool collide);
    // Every layer that collides with `layer`, one bit each.
    static uint32_t CollisionMask(int layer);
};

// Layer names, tags and collisions as one set of settings.
struct LayerSetup {
    std::array<std::string, LayerMask::kLayerCount> layerNames;
    std::vector<std::string> tags;
    // Bit j of entry i: layers i and j collide.
    std::array<uint32_t, LayerMask::kLayerCount> collisionMasks{};

    // The engine's own (see the top of this file).
    static LayerSetup EngineDefaults();
    static const LayerSetup& Current();
    // Puts the set in use, in place of what was.
    static void Use(LayerSetup setup);
};

}  // namespace engine
