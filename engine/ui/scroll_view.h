#pragma once
// A scroll view: content moved inside a viewport by drags, the scroll wheel and (after a drag) its
// inertia, kept inside the viewport, with its position as 0..1 on each axis (0 is left and bottom).
// A drag mostly along an axis the view does not scroll goes to the nearest drag handler above it, so a
// vertical list inside a horizontal pager lets sideways drags turn the page.
#include "engine/core/behaviour.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ScrollView : public Behaviour,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
    KORVANE_COMPONENT(ScrollView, Behaviour)

public:
    static void DeclareFields(FieldTable<ScrollView>& f) {
        f.Add("content", &ScrollView::content)
            .Add("viewport", &ScrollView::viewport)
            .Add("horizontal", &ScrollView::horizontal)
            .Add("vertical", &ScrollView::vertical)
            .Add("inertia", &ScrollView::inertia)
            .Add("decelerationRate", &ScrollView::decelerationRate)
            .Add("scrollSensitivity", &ScrollView::scrollSensitivity);
    }

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: its own rectangle
    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    float decelerationRate = 0.135f;  // of the speed left after a second
    float scrollSensitivity = 1;
    UiEvent<Vector2> onValueChanged;

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, normalizedPosition().y}); }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({normalizedPosition().x, y}); }
    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = Vector2::zero(); }
    bool dragging() const { return dragging_; }

    void OnBeginDrag(PointerEvent& event) override;
    void OnDrag(PointerEvent& event) override;
    void OnEndDrag(PointerEvent& event) override;
    void OnScroll(PointerEvent& event) override;
    void OnLateUpdate() override;

private:
    RectTransform* View() const;
    // Moves the content to a position, kept inside the viewport; true when it moved.
    bool MoveContentTo(Vector2 anchoredPosition);
    float PixelsPerUnit() const;

    bool dragging_ = false;
    Ref<SceneObject> handedTo_;  // the object above that took this drag
    Vector2 pointerStart_, contentStart_;
    Vector2 velocity_;
};

}  // namespace engine
