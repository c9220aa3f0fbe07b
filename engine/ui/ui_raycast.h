#pragma once
// Hit testing of the interface: every raycast target under a screen point, top-most first (canvases by
// sorting order, then later in the tree over earlier), leaving out what a mask clips away and what a
// canvas group does not let block the pointer.
#include <vector>

#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {

class RectTransform;
class SceneObject;

// An element's rectangle on the screen (interface world space).
Rect ScreenRect(const RectTransform& rect);

std::vector<SceneObject*> RaycastInterface(Vector2 screenPoint);

}  // namespace engine
