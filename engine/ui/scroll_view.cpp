/*
 * Moves a content rectangle under a viewport in answer to drags, the wheel, inertia and normalized
 * positions. These all end in MoveContentTo, which holds disabled axes, clamps to the edges and
 * tells listeners only when the position changed. OnBeginDrag decides once whether a drag is kept
 * or handed upward, and the later drag calls follow that choice through handedTo_ and dragging_. A
 * kept drag leaves its speed in velocity_, which OnLateUpdate spends after the drag ends.
 */
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/ui/handler_lookup.h"

namespace engine {

RectTransform* ScrollView::View() const {
    if (RectTransform* view = viewport.get()) return view;
    return sceneObject()->rectTransform();
}

// Converts pointer pixels to content units: at scale 2, a drag of 100 pixels moves the content by
// 50. A scale of zero or less falls back to 1, which keeps the division in OnDrag valid.
float ScrollView::PixelsPerUnit() const {
    const RectTransform* view = View();
    const float scale = view ? view->lossyScale().x : 1;
    return scale > 0 ? scale : 1;
}

Vector2 ScrollView::normalizedPosition() const {
    const RectTransform* view = View();
    const RectTransform* moved = content.get();
    if (!view || !moved) return Vector2::zero();
    const Rect bounds = moved->RectInParent();
    const Rect shown = view->rect();
    Vector2 position;
    for (int axis = 0; axis < 2; ++axis) {
        // The part of the content that does not fit. With content 1000 and view 400 it is 600; a
        // content edge 300 below the view's edge then reads 300 / 600 = 0.5. An axis with nothing
        // hidden reads 0.
        const float hidden = bounds.size()[axis] - shown.size()[axis];
        const float min = axis == 0 ? bounds.xMin() : bounds.yMin();
        const float viewMin = axis == 0 ? shown.xMin() : shown.yMin();
        position[axis] = hidden > 0 ? (viewMin - min) / hidden : 0;
    }
    return position;
}

void ScrollView::SetNormalizedPosition(Vector2 position) {
    const RectTransform* view = View();
    RectTransform* moved = content.get();
    if (!view || !moved) return;
    const Rect bounds = moved->RectInParent();
    const Rect shown = view->rect();
    Vector2 target = moved->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = bounds.size()[axis] - shown.size()[axis];
        if (hidden <= 0) continue;
        const float min = axis == 0 ? bounds.xMin() : bounds.yMin();
        const float viewMin = axis == 0 ? shown.xMin() : shown.yMin();
        const float wantedMin = viewMin - std::clamp(position[axis], 0.0f, 1.0f) * hidden;
        // Moving the anchored position by the gap between wanted and present edge avoids any need
        // to know the content's anchors or pivot.
        target[axis] += wantedMin - min;
    }
    MoveContentTo(target);
}

bool ScrollView::MoveContentTo(Vector2 anchoredPosition) {
    RectTransform* moved = content.get();
    const RectTransform* view = View();
    if (!moved || !view) return false;
    const Vector2 before = moved->anchoredPosition();
    // A disabled axis ignores the requested change but still goes through the clamp below.
    if (!horizontal) anchoredPosition.x = before.x;
    if (!vertical) anchoredPosition.y = before.y;
    // Keep the content over the viewport: shift back by what shows past either edge.
    const Vector2 shift = anchoredPosition - before;
    const Rect bounds = moved->RectInParent();
    const Rect shown = view->rect();
    for (int axis = 0; axis < 2; ++axis) {
        // The bounds were read before the move, so the planned shift is added to find where the
        // edge would land.
        const float min = (axis == 0 ? bounds.xMin() : bounds.yMin()) + shift[axis];
        const float size = bounds.size()[axis];
        const float viewMin = axis == 0 ? shown.xMin() : shown.yMin();
        const float viewSize = shown.size()[axis];
        // For content 1000 in a view of 400 starting at 0, the edge may lie from -600 to 0; a
        // request for -650 is pushed back by 50.
        float low = viewMin + viewSize - size, high = viewMin;  // where the content's min edge may go
        if (size < viewSize) low = high = viewMin + viewSize - size;  // short content stays at the top/right
        if (axis == 0 && size < viewSize) low = high = viewMin;        // and at the left
        anchoredPosition[axis] += std::clamp(min, std::min(low, high), std::max(low, high)) - min;
    }
    // Returning false tells OnLateUpdate that an edge stopped the content, and keeps listeners
    // quiet.
    if (anchoredPosition == before) return false;
    moved->SetAnchoredPosition(anchoredPosition);
    onValueChanged.Invoke(normalizedPosition());
    return true;
}

void ScrollView::OnBeginDrag(PointerEvent& event) {
    const Vector2 move = event.position - event.pressPosition;
    // An exact diagonal counts as vertical.
    const bool sideways = std::fabs(move.x) > std::fabs(move.y);
    if ((sideways && !horizontal) || (!sideways && !vertical)) {
        // Not ours: the drag goes to whatever above takes drags.
        handedTo_ = FindHandler<DragHandler>(sceneObject()->parent());
        // The search began at the parent, so this view cannot pick itself. If it found no handler,
        // handedTo_ is empty and OnDrag ignores the drag because dragging_ is not set.
        SendToHandlers<BeginDragHandler>(handedTo_.get(), [&](auto& h) { h.OnBeginDrag(event); });
        return;
    }
    handedTo_ = nullptr;
    dragging_ = true;
    velocity_ = Vector2::zero();
    // Starting from the press point includes the distance covered before the drag was recognised,
    // so the content stays under the pointer.
    pointerStart_ = event.pressPosition;
    contentStart_ = content ? content->anchoredPosition() : Vector2::zero();
}

void ScrollView::OnDrag(PointerEvent& event) {
    if (handedTo_) {
        SendToHandlers<DragHandler>(handedTo_.get(), [&](auto& h) { h.OnDrag(event); });
        return;
    }
    if (!dragging_ || !content) return;
    const Vector2 before = content->anchoredPosition();
    // Working from the start of the drag rather than adding up deltas means that a pointer coming
    // back from beyond an edge meets the content where it left it.
    MoveContentTo(contentStart_ + (event.position - pointerStart_) / PixelsPerUnit());
    const float seconds = Time::unscaledDeltaTime();
    // Averages the old speed with the measured one, so 400 and then 800 give 600. It measures
    // actual movement, so pushing against an edge lets the speed die away.
    if (seconds > 0) velocity_ = Vector2::Lerp(velocity_, (content->anchoredPosition() - before) / seconds, 0.5f);
}

void ScrollView::OnEndDrag(PointerEvent& event) {
    if (handedTo_) {
        SendToHandlers<EndDragHandler>(handedTo_.get(), [&](auto& h) { h.OnEndDrag(event); });
        handedTo_ = nullptr;
        return;
    }
    dragging_ = false;
    if (!inertia) velocity_ = Vector2::zero();
}

void ScrollView::OnScroll(PointerEvent& event) {
    if (!content) return;
    Vector2 delta = event.scrollDelta * scrollSensitivity;
    if (!vertical && horizontal && delta.x == 0) delta.x = delta.y;  // the wheel scrolls a sideways list
    // Otherwise leftover inertia would carry on after the wheel step.
    StopMovement();
    MoveContentTo(content->anchoredPosition() + Vector2(delta.x, -delta.y));  // wheel down is positive
}

void ScrollView::OnLateUpdate() {
    if (dragging_ || !content || velocity_ == Vector2::zero()) return;
    const float seconds = Time::unscaledDeltaTime();
    if (seconds <= 0) return;
    if (!MoveContentTo(content->anchoredPosition() + velocity_ * seconds)) {
        velocity_ = Vector2::zero();
        return;
    }
    // The power of elapsed time makes the slowdown independent of frame rate: at 0.135, half a
    // second leaves about 0.37 of the speed.
    velocity_ *= std::pow(decelerationRate, seconds);
    // Exponential decay would take very long to reach zero, so less than one unit a second counts
    // as stopped.
    if (velocity_.magnitude() < 1) velocity_ = Vector2::zero();
}

}  // namespace engine
