#pragma once
// The 32 named collision and drawing layers.
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    // -1 for a name that is not a layer.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    static void SetLayerName(int layer, std::string name);
    static int GetMask(std::initializer_list<std::string_view> names);
    static constexpr int kLayerCount = 32;
};

}  // namespace engine
