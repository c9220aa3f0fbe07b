#pragma once
// A transform for interface elements: a rectangle placed against its parent's rectangle. Each corner of
// the parent's rectangle is a point from (0, 0) (its bottom-left) to (1, 1) (its top-right); the two
// anchors pick the part of the parent the element follows (equal anchors: a point, different ones: a
// stretch). The pivot is the point of the element's own rectangle that sits at its local position.
//
//   anchoredPosition  the pivot's offset from the anchors' reference point (the anchors' area at the pivot)
//   sizeDelta         the element's size minus the anchors' area
//   offsetMin/Max     its bottom-left / top-right corner relative to the anchors' bottom-left / top-right
//
// Coordinates are in the parent's local space, y up. A parent that is no rect transform counts as a
// rectangle of size zero at its origin. The anchored position is kept through changes of anchors, pivot
// and size, the element's own and its rect-transform ancestors' (their children move with them).
//
// The rectangle is cached: a change of an element's anchors, pivot or size, or of its parent, marks it and
// the rect transforms below it, and a marked one recomputes its rectangle from its parent's when next read.
#include "engine/core/transform.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {

class RectTransform : public Transform {
    KORVANE_COMPONENT(RectTransform, Transform)

public:
    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(const Vector2& anchor);
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(const Vector2& anchor);
    Vector2 pivot() const { return pivot_; }
    void SetPivot(const Vector2& pivot);
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(const Vector2& sizeDelta);

    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& position);
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& offset);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& offset);

    // Its rectangle in its own local space (the pivot at the origin).
    Rect rect() const;
    // Its rectangle in its parent's local space.
    Rect RectInParent() const;

    // The geometry of another rect transform, as it stands (copies of objects; the local pose is copied
    // with the transform).
    void CopyGeometryFrom(const RectTransform& other);

    static void DeclareFields(FieldTable<RectTransform>& f);

private:
    friend class SceneObject;
    friend class Transform;

    // Its rectangle, and those below it, are to be recomputed. A stale rectangle has only stale ones
    // below it (reading one brings its ancestors' up to date first), so marking stops at a stale one.
    void MarkRectStale();
    // The parent's rectangle in the parent's local space.
    Rect ParentRect() const;
    // The anchors' reference point for this pivot, in the parent's local space.
    Vector2 AnchorReference() const;
    // Runs a change of geometry, keeping the anchored positions of this element and of every rect
    // transform below it.
    template <class Change>
    void ChangeGeometry(Change&& change);

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    mutable Rect rect_;
    mutable bool rectStale_ = true;
};

}  // namespace engine
