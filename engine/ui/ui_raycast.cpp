/*
 * Builds the hit list in draw order, back to front, then reverses it so the top-most element comes
 * first. Each root canvas is walked recursively, parent before children, and an object is kept if
 * its own rectangle holds the point and no mask above it cuts the point off.
 */
#include "engine/ui/ui_raycast.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/mask.h"

namespace engine {
namespace {

bool Clipped(const SceneObject* object, Vector2 point) {
    // Starts at the parent, so a mask does not clip the object it sits on.
    for (const SceneObject* o = object->parent(); o; o = o->parent()) {
        const Mask* mask = o->GetComponent<Mask>();
        const RectTransform* rect = o->rectTransform();
        if (mask && mask->isLive() && rect && !ScreenRect(*rect).Contains(point)) return true;
    }
    return false;
}

// Draw order: a parent under its children, earlier siblings under later ones.
void Collect(SceneObject* object, Vector2 point, std::vector<SceneObject*>& hits) {
    if (!object->activeInHierarchy()) return;
    const Graphic* graphic = object->GetComponent<Graphic>();
    const RectTransform* rect = object->rectTransform();
    if (graphic && graphic->raycastTarget && graphic->isLive() && rect && ScreenRect(*rect).Contains(point) &&
        GroupsBlockRaycasts(object) && !Clipped(object, point))
        hits.push_back(object);
    // Children are searched even when the parent was missed, as they may reach outside its
    // rectangle.
    for (const auto& child : object->children()) Collect(child.get(), point, hits);
}

}  // namespace

Rect ScreenRect(const RectTransform& rect) {
    const Rect local = rect.rect();
    // Mirroring can swap the corners: x from -50 to 50, scaled by -1 and placed at 100, gives 150
    // and 50, hence x 50 and width 100.
    const Vector3 a = rect.TransformPoint({local.xMin(), local.yMin(), 0});
    const Vector3 b = rect.TransformPoint({local.xMax(), local.yMax(), 0});
    const float x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.x, b.x) - x, std::max(a.y, b.y) - y};
}

std::vector<SceneObject*> RaycastInterface(Vector2 screenPoint) {
    std::vector<Canvas*> canvases;
    // Nested canvases are reached through their root; listing them too would report their hits
    // twice.
    for (Canvas* canvas : FindObjectsOfType<Canvas>())
        if (canvas->isLive() && !canvas->sceneObject()->parent()) canvases.push_back(canvas);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<SceneObject*> hits;
    for (Canvas* canvas : canvases) Collect(canvas->sceneObject(), screenPoint, hits);
    std::reverse(hits.begin(), hits.end());
    return hits;
}

}  // namespace engine
