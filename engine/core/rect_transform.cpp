/*
 * Works out an element's rectangle from its parent's, its anchors and its size, and keeps anchored
 * positions steady when these change. The local position is what is stored; the anchored position
 * and both offsets are computed from it on demand. Setters of anchors, pivot and size go through
 * ChangeGeometry, which notes anchored positions, applies the change, marks rectangles stale and
 * writes the positions back. Reading a stale rectangle recomputes it, climbing through ancestors
 * that are stale too.
 */
#include "engine/core/rect_transform.h"

#include <utility>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {
namespace {

Vector2 Lerp2(const Vector2& a, const Vector2& b, const Vector2& t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// Vector2's == allows a small distance; a setter skips only a value that is exactly the same.
bool Same(const Vector2& a, const Vector2& b) {
    return a.x == b.x && a.y == b.y;
}

// This rect transform and those below it that hang from rect transforms, parents before children.
void CollectRectTree(RectTransform* top, std::vector<RectTransform*>& out) {
    out.push_back(top);
    // Stops at a child without a rect transform: what hangs below it sees a parent of size zero,
    // which this element's geometry does not affect.
    for (const auto& child : top->sceneObject()->children())
        if (RectTransform* rect = child->rectTransform()) CollectRectTree(rect, out);
}

}  // namespace

Rect RectTransform::ParentRect() const {
    const SceneObject* parent = sceneObject()->parent();
    const RectTransform* parentRect = parent ? parent->rectTransform() : nullptr;
    return parentRect ? parentRect->rect() : Rect();
}

// With a parent rectangle starting at (-100, -50) of size (200, 100), anchors (0, 0) and (0.5, 1)
// and pivot (0.5, 0.5), the blend is (0.25, 0.5) and the reference point (-50, 0).
Vector2 RectTransform::AnchorReference() const {
    Rect parentRect = ParentRect();
    Vector2 parentMin(parentRect.xMin(), parentRect.yMin());
    return parentMin + Vector2::Scale(parentRect.size(), Lerp2(anchorMin_, anchorMax_, pivot_));
}

Rect RectTransform::rect() const {
    if (rectStale_) {
        // For a parent of size (200, 100), anchors (0, 0) and (1, 1) with sizeDelta (-20, -10)
        // give size (180, 90); a centred pivot puts the bottom-left corner at (-90, -45).
        Vector2 size = Vector2::Scale(ParentRect().size(), anchorMax_ - anchorMin_) + sizeDelta_;
        rect_ = Rect(-Vector2::Scale(pivot_, size), size);
        rectStale_ = false;
    }
    return rect_;
}

void RectTransform::MarkRectStale() {
    if (rectStale_) return;
    rectStale_ = true;
    for (const auto& child : sceneObject()->children())
        if (RectTransform* rect = child->rectTransform()) rect->MarkRectStale();
}

// Only shifts the rectangle by the local position; rotation and scale are not applied.
Rect RectTransform::RectInParent() const {
    Rect own = rect();
    Vector2 pivotInParent(localPosition().x, localPosition().y);
    return Rect(pivotInParent + Vector2(own.xMin(), own.yMin()), own.size());
}

Vector2 RectTransform::anchoredPosition() const {
    return Vector2(localPosition().x, localPosition().y) - AnchorReference();
}

void RectTransform::SetAnchoredPosition(const Vector2& position) {
    Vector2 pivotInParent = AnchorReference() + position;
    SetLocalPosition(Vector3(pivotInParent.x, pivotInParent.y, localPosition().z));
}

// Positions are read before the change, as they depend on the old anchors and rectangles, and
// written back after the marking, so that AnchorReference works from the new ones.
template <class Change>
void RectTransform::ChangeGeometry(Change&& change) {
    std::vector<RectTransform*> tree;
    CollectRectTree(this, tree);
    std::vector<Vector2> kept;
    kept.reserve(tree.size());
    for (RectTransform* t : tree) kept.push_back(t->anchoredPosition());
    change();
    MarkRectStale();
    for (size_t i = 0; i < tree.size(); ++i) tree[i]->SetAnchoredPosition(kept[i]);
}

void RectTransform::SetAnchorMin(const Vector2& anchor) {
    if (Same(anchorMin_, anchor)) return;
    ChangeGeometry([&] { anchorMin_ = anchor; });
}
void RectTransform::SetAnchorMax(const Vector2& anchor) {
    if (Same(anchorMax_, anchor)) return;
    ChangeGeometry([&] { anchorMax_ = anchor; });
}
// The pivot's place is kept and the rectangle moves: with equal anchors and width 100, going from
// pivot x 0.5 to 0 turns its span from -50..50 into 0..100.
void RectTransform::SetPivot(const Vector2& pivot) {
    if (Same(pivot_, pivot)) return;
    ChangeGeometry([&] { pivot_ = pivot; });
}
void RectTransform::SetSizeDelta(const Vector2& sizeDelta) {
    if (Same(sizeDelta_, sizeDelta)) return;
    ChangeGeometry([&] { sizeDelta_ = sizeDelta; });
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::one() - pivot_);
}

// Moving one corner leaves the other where it is: the size takes the change, the pivot its share.
void RectTransform::SetOffsetMin(const Vector2& offset) {
    // With pivot x 0.5, sizeDelta 100 and anchored position 0, moving offsetMin from -50 to -30 is
    // a change of 20: sizeDelta becomes 80, the position 10, and offsetMax stays at 10 + 40 = 50.
    Vector2 change = offset - offsetMin();
    Vector2 position = anchoredPosition() + Vector2::Scale(change, Vector2::one() - pivot_);
    SetSizeDelta(sizeDelta_ - change);
    SetAnchoredPosition(position);
}

void RectTransform::SetOffsetMax(const Vector2& offset) {
    Vector2 change = offset - offsetMax();
    Vector2 position = anchoredPosition() + Vector2::Scale(change, pivot_);
    SetSizeDelta(sizeDelta_ + change);
    SetAnchoredPosition(position);
}

// Writes the fields directly, because the setters would move local positions to preserve the
// anchored ones.
void RectTransform::CopyGeometryFrom(const RectTransform& other) {
    anchorMin_ = other.anchorMin_;
    anchorMax_ = other.anchorMax_;
    pivot_ = other.pivot_;
    sizeDelta_ = other.sizeDelta_;
    MarkRectStale();
}

void RectTransform::DeclareFields(FieldTable<RectTransform>& f) {
    f.AddProperty("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .AddProperty("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .AddProperty("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .AddProperty("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .AddProperty("anchoredPosition", &RectTransform::anchoredPosition,
                     &RectTransform::SetAnchoredPosition)
        .AddProperty("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
        .AddProperty("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax);
}

}  // namespace engine
