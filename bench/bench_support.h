#pragma once
// What the benches that read the shipped bundles share: the build's patch folder and interface roots.
#include <filesystem>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"

namespace bench_support {

inline std::filesystem::path PatchBundle(const char* name) {
    return std::filesystem::path(KORVANE_BENCH_PATCH_DIR) / "Korvane" / "Patches_0.4" / "Android" / name;
}

// A rectangle that fills its parent.
inline engine::RectTransform* Root(const char* name, engine::Transform* parent) {
    engine::RectTransform* rect =
        engine::SceneObject::Create(name, engine::TransformKind::Rect)->rectTransform();
    if (parent) rect->SetParent(parent, false);
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
    return rect;
}

}  // namespace bench_support
