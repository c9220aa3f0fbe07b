#pragma once
// Canvases: the roots of interface trees. A canvas covers the screen (its rectangle is the screen,
// scaled by its scaler), so interface world space is screen pixels from the bottom-left corner, Y up.
// A canvas group fades a subtree and switches its interaction and pointer blocking off.
#include "engine/core/component.h"
#include "engine/math/vector2.h"

namespace engine {

class RectTransform;

// The screen the interface lays out for: the window's drawable size, or a phone's portrait screen when
// headless.
class UiScreen {
public:
    static Vector2 size();
    static void SetSize(Vector2 pixels);
};

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
    KORVANE_COMPONENT(Canvas, Component)

public:
    static void DeclareFields(FieldTable<Canvas>& f) {
        f.Add("renderMode", &Canvas::renderMode).Add("sortingOrder", &Canvas::sortingOrder);
    }

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // higher draws over lower

    float scaleFactor() const { return scaleFactor_; }
    // Puts its rectangle over the whole screen at the scale its scaler asks (1 without one).
    void FitToScreen(Vector2 screen);

private:
    float scaleFactor_ = 1;
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Scales a canvas so a layout made for the reference resolution fits other screens: by width (match 0),
// by height (match 1) or between them, on a log scale.
class CanvasScaler : public Component {
    KORVANE_COMPONENT(CanvasScaler, Component)

public:
    static void DeclareFields(FieldTable<CanvasScaler>& f) {
        f.Add("scaleMode", &CanvasScaler::scaleMode)
            .Add("referenceResolution", &CanvasScaler::referenceResolution)
            .Add("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
            .Add("scaleFactor", &CanvasScaler::scaleFactor);
    }

    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1080, 1920};  // a portrait phone
    float matchWidthOrHeight = 0;
    float scaleFactor = 1;  // for ConstantPixelSize

    float ScaleFactorFor(Vector2 screen) const;
};

class CanvasGroup : public Component {
    KORVANE_COMPONENT(CanvasGroup, Component)

public:
    static void DeclareFields(FieldTable<CanvasGroup>& f) {
        f.Add("alpha", &CanvasGroup::alpha)
            .Add("interactable", &CanvasGroup::interactable)
            .Add("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Add("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

// What the canvas groups over an object allow (up to a group that ignores its parents).
bool GroupsAllowInteraction(const SceneObject* object);
bool GroupsBlockRaycasts(const SceneObject* object);
float GroupAlpha(const SceneObject* object);

}  // namespace engine
