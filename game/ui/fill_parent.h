#pragma once
// A rectangle that fills its parent: anchors 0 to 1 and both offsets 0.
#include <string>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"

namespace ui_support {

inline void FillParent(engine::RectTransform* rect) {
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({1, 1});
    rect->SetOffsetMin({0, 0});
    rect->SetOffsetMax({0, 0});
}

// A new object with a rectangle filling parent (a root when parent is null).
inline engine::RectTransform* CreateFilling(const std::string& name, engine::Transform* parent) {
    engine::RectTransform* rect = engine::SceneObject::Create(name, engine::TransformKind::Rect)->rectTransform();
    if (parent) rect->SetParent(parent, false);
    FillParent(rect);
    return rect;
}

}  // namespace ui_support
