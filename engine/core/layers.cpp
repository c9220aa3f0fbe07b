/*
 * Answers layer, tag and collision queries from one process-wide LayerSetup that starts out as the
 * engine defaults. Use replaces its contents in place, so a reference got earlier from Current or
 * All shows the new settings afterwards. Nothing here locks. Layer indices are range-checked
 * before they index an array or shift a bit.
 */
#include "engine/core/layers.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

LayerSetup& Setup() {
    static LayerSetup setup = LayerSetup::EngineDefaults();
    return setup;
}

bool InRange(int layer) { return layer >= 0 && layer < LayerMask::kLayerCount; }

}  // namespace

LayerSetup LayerSetup::EngineDefaults() {
    LayerSetup setup;
    setup.layerNames[0] = "Default";
    setup.layerNames[1] = "TransparentFX";
    setup.layerNames[2] = "Ignore Raycast";
    setup.layerNames[4] = "Water";
    setup.layerNames[5] = "UI";
    setup.tags = {"Untagged", "MainCamera"};
    setup.collisionMasks.fill(0xffffffffu);
    return setup;
}

const LayerSetup& LayerSetup::Current() { return Setup(); }

void LayerSetup::Use(LayerSetup setup) { Setup() = std::move(setup); }

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this test an empty name would match the first
    // of them, layer 3 under the defaults.
    if (name.empty()) return -1;
    const auto& names = Setup().layerNames;
    for (int i = 0; i < kLayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    static const std::string none;
    return InRange(layer) ? Setup().layerNames[layer] : none;
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (InRange(layer)) Setup().layerNames[layer] = std::move(name);
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names)
        if (int layer = NameToLayer(n); layer >= 0) mask |= 1 << layer;
    return mask;
}

bool Tags::IsDefined(std::string_view tag) {
    const auto& tags = Setup().tags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

const std::vector<std::string>& Tags::All() { return Setup().tags; }

bool LayerCollisionMatrix::Collides(int layerA, int layerB) {
    // The shift binds tighter than &: a mask of 0b101 with layerB 2 becomes 1, then 1 & 1.
    return InRange(layerA) && InRange(layerB) && (Setup().collisionMasks[layerA] >> layerB & 1u);
}

void LayerCollisionMatrix::SetCollides(int layerA, int layerB, bool collide) {
    if (!InRange(layerA) || !InRange(layerB)) return;
    auto& masks = Setup().collisionMasks;
    if (collide) {
        // Collides reads only layerA's row, so both rows must change together to keep the answer
        // independent of argument order.
        masks[layerA] |= 1u << layerB;
        masks[layerB] |= 1u << layerA;
    } else {
        masks[layerA] &= ~(1u << layerB);
        masks[layerB] &= ~(1u << layerA);
    }
}

uint32_t LayerCollisionMatrix::CollisionMask(int layer) { return InRange(layer) ? Setup().collisionMasks[layer] : 0; }

}  // namespace engine
