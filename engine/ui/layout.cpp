#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
};

float Share(TextAnchor anchor, int axis) {
    const int index = static_cast<int>(anchor);
    // Horizontal: left 0, centre 0.5, right 1. Vertical: upper 0, middle 0.5, lower 1 (from the top).
    return (axis == 0 ? index % 3 : index / 3) * 0.5f;
}

bool InLayout(const SceneObject* child) {
    if (!child->activeSelf() || !child->rectTransform()) return false;
    const LayoutElement* element = child->GetComponent<LayoutElement>();
    return !(element && element->ignoreLayout);
}

std::vector<RectTransform*> LayoutChildren(const SceneObject* object) {
    std::vector<RectTransform*> children;
    for (const auto& child : object->children())
        if (InLayout(child.get())) children.push_back(child->rectTransform());
    return children;
}

float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

class Pass {
public:
    explicit Pass(int axis) : axis_(axis) {}

    // Children first: what each element wants along the axis.
    void Measure(RectTransform& rect) {
        SceneObject* object = rect.sceneObject();
        for (const auto& child : object->children())
            if (child->activeSelf() && child->rectTransform()) Measure(*child->rectTransform());
        Sizes sizes;
        if (auto* group = object->GetComponent<HorizontalOrVerticalLayoutGroup>(); group && group->isLive()) {
            sizes = MeasureRow(*group);
        } else if (auto* grid = object->GetComponent<GridLayoutGroup>(); grid && grid->isLive()) {
            sizes = MeasureGrid(*grid);
        } else if (auto* text = object->GetComponent<Text>(); text && text->isLive()) {
            const float size = axis_ == 0 ? text->PreferredSize().x : text->PreferredHeightAt(rect.rect().width);
            sizes = {0, size, 0};
        }
        if (auto* element = object->GetComponent<LayoutElement>(); element && element->isLive()) {
            const float min = axis_ == 0 ? element->minWidth : element->minHeight;
            const float preferred = axis_ == 0 ? element->preferredWidth : element->preferredHeight;
            const float flexible = axis_ == 0 ? element->flexibleWidth : element->flexibleHeight;
            if (min >= 0) sizes.min = min;
            if (preferred >= 0) sizes.preferred = preferred;
            if (flexible >= 0) sizes.flexible = flexible;
        }
        sizes.preferred = std::max(sizes.preferred, sizes.min);
        sizes_[&rect] = sizes;
    }

    // Parents first: fitters size themselves, groups size and place their children.
    void Place(RectTransform& rect) {
        SceneObject* object = rect.sceneObject();
        if (auto* fitter = object->GetComponent<ContentSizeFitter>(); fitter && fitter->isLive()) {
            const FitMode fit = axis_ == 0 ? fitter->horizontalFit : fitter->verticalFit;
            if (fit != FitMode::Unconstrained) {
                const Sizes& sizes = sizes_[&rect];
                SetSize(rect, fit == FitMode::MinSize ? sizes.min : sizes.preferred);
            }
        }
        if (auto* group = object->GetComponent<HorizontalOrVerticalLayoutGroup>(); group && group->isLive())
            PlaceRow(rect, *group);
        else if (auto* grid = object->GetComponent<GridLayoutGroup>(); grid && grid->isLive())
            PlaceGrid(rect, *grid);
        for (const auto& child : object->children())
            if (child->activeSelf() && child->rectTransform()) Place(*child->rectTransform());
    }

private:
    float Padding(const LayoutGroup& g) const {
        return axis_ == 0 ? g.padding.left + g.padding.right : g.padding.top + g.padding.bottom;
    }
    float Leading(const LayoutGroup& g) const { return axis_ == 0 ? g.padding.left : g.padding.top; }

    Sizes ChildSizes(RectTransform* child, bool controlled, bool forceExpand) {
        Sizes sizes = sizes_[child];
        if (!controlled) {
            const float current = Along(child->rect().size(), axis_);
            sizes = {current, current, 0};
        }
        if (forceExpand) sizes.flexible = std::max(sizes.flexible, 1.0f);
        return sizes;
    }

    Sizes MeasureRow(const HorizontalOrVerticalLayoutGroup& g) {
        const bool alongMain = (axis_ == 1) == g.vertical();
        const bool controlled = axis_ == 0 ? g.childControlWidth : g.childControlHeight;
        const bool expand = axis_ == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
        const auto children = LayoutChildren(g.sceneObject());
        Sizes total;
        for (RectTransform* child : children) {
            const Sizes c = ChildSizes(child, controlled, expand);
            if (alongMain) {
                total.min += c.min;
                total.preferred += c.preferred;
                total.flexible += c.flexible;
            } else {
                total.min = std::max(total.min, c.min);
                total.preferred = std::max(total.preferred, c.preferred);
                total.flexible = std::max(total.flexible, c.flexible);
            }
        }
        const float gaps = alongMain && !children.empty() ? g.spacing * static_cast<float>(children.size() - 1) : 0;
        total.min += Padding(g) + gaps;
        total.preferred += Padding(g) + gaps;
        return total;
    }

    void PlaceRow(RectTransform& rect, const HorizontalOrVerticalLayoutGroup& g) {
        const bool alongMain = (axis_ == 1) == g.vertical();
        const bool controlled = axis_ == 0 ? g.childControlWidth : g.childControlHeight;
        const bool expand = axis_ == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
        const auto children = LayoutChildren(g.sceneObject());
        const float inner = Along(rect.rect().size(), axis_) - Padding(g);
        const float share = Share(g.childAlignment, axis_);
        if (!alongMain) {
            for (RectTransform* child : children) {
                const Sizes c = ChildSizes(child, controlled, expand);
                float size = Along(child->rect().size(), axis_);
                if (controlled) size = std::max(c.min, c.flexible > 0 ? inner : std::min(c.preferred, inner));
                Put(child, Leading(g) + (inner - size) * share, size);
            }
            return;
        }
        std::vector<Sizes> sizes;
        float preferred = 0, flexible = 0;
        for (RectTransform* child : children) {
            sizes.push_back(ChildSizes(child, controlled, expand));
            preferred += sizes.back().preferred;
            flexible += sizes.back().flexible;
        }
        const float gaps = children.empty() ? 0 : g.spacing * static_cast<float>(children.size() - 1);
        const float surplus = inner - gaps - preferred;
        float pos = Leading(g);
        if (flexible <= 0 || surplus <= 0 || !controlled) pos += std::max(0.0f, surplus) * share;
        for (size_t i = 0; i < children.size(); ++i) {
            float size = sizes[i].preferred;
            if (controlled && flexible > 0 && surplus > 0) size += surplus * sizes[i].flexible / flexible;
            Put(children[i], pos, controlled ? size : -1);
            pos += size + g.spacing;
        }
    }

    int Columns(const GridLayoutGroup& g, float width, size_t count) const {
        if (g.constraint == GridConstraint::FixedColumnCount) return std::max(1, g.constraintCount);
        if (g.constraint == GridConstraint::FixedRowCount) {
            const int rows = std::max(1, g.constraintCount);
            return std::max(1, static_cast<int>((count + rows - 1) / rows));
        }
        if (width <= 0) return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
        return std::max(1, static_cast<int>(std::floor((width + g.spacing.x + 0.001f) / (g.cellSize.x + g.spacing.x))));
    }

    Sizes MeasureGrid(const GridLayoutGroup& g) {
        const size_t count = LayoutChildren(g.sceneObject()).size();
        const float width = g.sceneObject()->rectTransform()->rect().width - g.padding.left - g.padding.right;
        const int columns = Columns(g, axis_ == 0 && g.constraint == GridConstraint::Flexible ? 0 : width, count);
        const int rows = count == 0 ? 0 : static_cast<int>((count + columns - 1) / columns);
        const int cells = axis_ == 0 ? std::min<int>(columns, static_cast<int>(count)) : rows;
        const float cell = Along(g.cellSize, axis_), gap = Along(g.spacing, axis_);
        const float size = Padding(g) + cells * cell + std::max(0, cells - 1) * gap;
        return {size, size, 0};
    }

    void PlaceGrid(RectTransform& rect, const GridLayoutGroup& g) {
        const auto children = LayoutChildren(g.sceneObject());
        const float width = rect.rect().width - g.padding.left - g.padding.right;
        const int columns = Columns(g, width, children.size());
        const int rows = children.empty() ? 0 : static_cast<int>((children.size() + columns - 1) / columns);
        const int cells = axis_ == 0 ? std::min<int>(columns, static_cast<int>(children.size())) : rows;
        const float cell = Along(g.cellSize, axis_), gap = Along(g.spacing, axis_);
        const float block = cells * cell + std::max(0, cells - 1) * gap;
        const float inner = Along(rect.rect().size(), axis_) - Padding(g);
        const float start = Leading(g) + (inner - block) * Share(g.childAlignment, axis_);
        for (size_t i = 0; i < children.size(); ++i) {
            const int index = axis_ == 0 ? static_cast<int>(i) % columns : static_cast<int>(i) / columns;
            Put(children[i], start + index * (cell + gap), cell);
        }
    }

    // Sizes an element along this axis; stretched anchors stay.
    void SetSize(RectTransform& rect, float size) {
        Vector2 delta = rect.sizeDelta();
        const float anchorSpan = rect.rect().size()[axis_] - delta[axis_];
        delta[axis_] = size - anchorSpan;
        rect.SetSizeDelta(delta);
    }

    // Puts a child `offset` in from its parent's leading edge (left, or top), `size` long (the child's
    // own size where it is negative). Its anchors along the axis move to that edge.
    void Put(RectTransform* child, float offset, float size) {
        Vector2 anchorMin = child->anchorMin(), anchorMax = child->anchorMax();
        anchorMin[axis_] = anchorMax[axis_] = axis_ == 0 ? 0.0f : 1.0f;
        const float keep = child->rect().size()[axis_];
        child->SetAnchorMin(anchorMin);
        child->SetAnchorMax(anchorMax);
        Vector2 delta = child->sizeDelta();
        delta[axis_] = size >= 0 ? size : keep;
        child->SetSizeDelta(delta);
        Vector2 position = child->anchoredPosition();
        const float pivot = child->pivot()[axis_];
        position[axis_] = axis_ == 0 ? offset + delta[axis_] * pivot : -(offset + delta[axis_] * (1 - pivot));
        child->SetAnchoredPosition(position);
    }

    int axis_;
    std::unordered_map<RectTransform*, Sizes> sizes_;
};

}  // namespace

void LayoutRebuilder::Rebuild(RectTransform& root) {
    for (int axis = 0; axis < 2; ++axis) {
        Pass pass(axis);
        pass.Measure(root);
        pass.Place(root);
    }
}

}  // namespace engine
