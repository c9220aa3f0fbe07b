/*
 * Sizes canvases to the screen and combines canvas groups up the object tree. FitToScreen asks the
 * scaler beside the canvas for a factor, then sets the rectangle so that its size times its scale
 * covers the screen. The group queries share one upward walk and differ in what they read from a
 * group.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {
Vector2& ScreenSize() {
    static Vector2 size{1080, 1920};
    return size;
}

template <class Read>
bool AllGroups(const SceneObject* object, Read read) {
    for (const SceneObject* o = object; o; o = o->parent())
        if (const CanvasGroup* group = o->GetComponent<CanvasGroup>()) {
            if (!read(*group)) return false;
            // Checked after the read, so the group that ignores its parents still counts itself.
            if (group->ignoreParentGroups) break;
        }
    return true;
}
}  // namespace

Vector2 UiScreen::size() { return ScreenSize(); }
void UiScreen::SetSize(Vector2 pixels) {
    // A size with a zero or negative side is ignored and the previous one stays.
    if (pixels.x > 0 && pixels.y > 0) ScreenSize() = pixels;
}

float CanvasScaler::ScaleFactorFor(Vector2 screen) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float byWidth = std::log2(screen.x / referenceResolution.x);
    const float byHeight = std::log2(screen.y / referenceResolution.y);
    const float match = Mathf::Clamp01(matchWidthOrHeight);
    // Blending logarithms makes doubling and halving cancel out: width ratio 2 and height ratio
    // 0.5 at match 0.5 give 2^0 = 1, where a plain average would give 1.25.
    return std::exp2(byWidth + (byHeight - byWidth) * match);
}

void Canvas::FitToScreen(Vector2 screen) {
    RectTransform* rect = sceneObject()->rectTransform();
    if (!rect) return;
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    scaleFactor_ = scaler ? scaler->ScaleFactorFor(screen) : 1;
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    // Divided here because the local scale multiplies it back: a 2160 × 3840 screen at factor 2
    // gets a 1080 × 1920 layout.
    rect->SetSizeDelta(screen / scaleFactor_);
    rect->SetLocalScale({scaleFactor_, scaleFactor_, scaleFactor_});
    rect->SetLocalPosition({screen.x / 2, screen.y / 2, 0});
}

bool GroupsAllowInteraction(const SceneObject* object) {
    return AllGroups(object, [](const CanvasGroup& g) { return g.interactable; });
}
bool GroupsBlockRaycasts(const SceneObject* object) {
    return AllGroups(object, [](const CanvasGroup& g) { return g.blocksRaycasts; });
}
float GroupAlpha(const SceneObject* object) {
    float alpha = 1;
    AllGroups(object, [&](const CanvasGroup& g) {
        alpha *= g.alpha;
        // Keeps the walk going, since alpha needs the product: 0.5 under 0.5 gives 0.25.
        return true;
    });
    return alpha;
}

}  // namespace engine
