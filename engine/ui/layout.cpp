/*
 * Sizes and positions interface elements from their layout components. RebuildUnder picks the
 * elements to start from out of a shared list that components join when attached and leave when
 * removed. Rebuild then gathers a tree of Nodes under each and runs a Pass for the horizontal axis
 * and another for the vertical. In a pass, Measure works from the children up to find what each
 * element wants, and Place works from the parents down to hand out the real sizes. The vertical
 * pass relies on the widths the horizontal one has already set.
 */
#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"

namespace engine {
namespace {

// min and preferred are lengths; flexible is a weight for sharing out spare room. After Measure,
// preferred is never below min.
struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
};

// Every layout group and size fitter in play (attached to a live tree, whether or not it is enabled).
std::vector<Ref<Component>>& LayoutComponents() {
    static std::vector<Ref<Component>> components;
    return components;
}

void Track(Component* component) { LayoutComponents().emplace_back(component); }

// Also sweeps out entries whose component is already gone.
void Untrack(Component* component) {
    auto& components = LayoutComponents();
    std::erase_if(components, [component](const Ref<Component>& c) { return !c || c.get() == component; });
}

// Asks only whether the components are there, not whether they are live, to match the list. A
// rebuild starting at a disabled group still reaches the live ones below it.
bool MovesLayout(const SceneObject& object) {
    return object.GetComponent<LayoutGroup>() || object.GetComponent<ContentSizeFitter>();
}

// Anchors count in rows of three from the upper left: index 5 gives 5 % 3 = 2, so 1 across, and 5
// / 3 = 1, so 0.5 down.
float Share(TextAnchor anchor, int axis) {
    const int index = static_cast<int>(anchor);
    // Horizontal: left 0, centre 0.5, right 1. Vertical: upper 0, middle 0.5, lower 1 (from the top).
    return (axis == 0 ? index % 3 : index / 3) * 0.5f;
}

// An element under the root being rebuilt, with its layout components looked up once per rebuild
// (nothing a rebuild does adds, removes or switches components).
struct Node {
    RectTransform* rect = nullptr;
    HorizontalOrVerticalLayoutGroup* row = nullptr;
    GridLayoutGroup* grid = nullptr;
    Text* text = nullptr;
    LayoutElement* element = nullptr;
    ContentSizeFitter* fitter = nullptr;
    std::vector<Node> children;   // its active rect children
    std::vector<Node*> inLayout;  // those of them its group places
    Sizes sizes;                  // along the axis of the pass
};

// An element not ignoring layout; that flag counts even on a component that is not live.
bool InLayout(const Node& child) { return !(child.element && child.element->ignoreLayout); }

// Fills the node and everything below it. A child that is switched off or has no rect is left out
// together with its whole subtree.
void Gather(RectTransform& rect, Node& node) {
    const SceneObject* object = rect.sceneObject();
    node.rect = &rect;
    node.row = object->GetComponent<HorizontalOrVerticalLayoutGroup>();
    node.grid = object->GetComponent<GridLayoutGroup>();
    node.text = object->GetComponent<Text>();
    node.element = object->GetComponent<LayoutElement>();
    node.fitter = object->GetComponent<ContentSizeFitter>();
    for (const auto& child : object->children())
        if (child->activeSelf() && child->rectTransform()) {
            // Growing this vector moves the earlier siblings. Their inLayout pointers survive,
            // because a moved vector keeps its buffer; a Node that had to be copied instead would
            // leave them pointing into the old children.
            node.children.emplace_back();
            Gather(*child->rectTransform(), node.children.back());
        }
    // A second loop, because the children's addresses are final only once the last one has been
    // added.
    for (Node& child : node.children)
        if (InLayout(child)) node.inLayout.push_back(&child);
}

template <class C>
bool Live(const C* component) {
    return component && component->isLive();
}

float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }

class Pass {
public:
    explicit Pass(int axis) : axis_(axis) {}

    // Children first: what each element wants along the axis.
    void Measure(Node& node) {
        for (Node& child : node.children) Measure(child);
        Sizes sizes;
        // One source only, in this order: a row or column, a grid, then text. A live group hides
        // the text's own size.
        if (Live(node.row)) {
            sizes = MeasureRow(node, *node.row);
        } else if (Live(node.grid)) {
            sizes = MeasureGrid(node, *node.grid);
        } else if (Live(node.text)) {
            // Height is asked for at the rect's current width, which the horizontal pass has set
            // by then.
            const float size = axis_ == 0 ? node.text->PreferredSize().x
                                          : node.text->PreferredHeightAt(node.rect->rect().width);
            sizes = {0, size, 0};
        }
        // Overrides the contents' sizes one by one; a negative value leaves that size as measured.
        if (const LayoutElement* element = node.element; Live(element)) {
            const float min = axis_ == 0 ? element->minWidth : element->minHeight;
            const float preferred = axis_ == 0 ? element->preferredWidth : element->preferredHeight;
            const float flexible = axis_ == 0 ? element->flexibleWidth : element->flexibleHeight;
            if (min >= 0) sizes.min = min;
            if (preferred >= 0) sizes.preferred = preferred;
            if (flexible >= 0) sizes.flexible = flexible;
        }
        // A min of 50 over a preferred of 30 makes both 50.
        sizes.preferred = std::max(sizes.preferred, sizes.min);
        node.sizes = sizes;
    }

    // Parents first: fitters size themselves, groups size and place their children.
    void Place(Node& node) {
        // The fitter goes before the element's own group, so the children are laid out in the
        // fitted size. It also runs after the parent's group has placed this element, so the
        // fitter's size replaces the one the parent gave.
        if (const ContentSizeFitter* fitter = node.fitter; Live(fitter)) {
            const FitMode fit = axis_ == 0 ? fitter->horizontalFit : fitter->verticalFit;
            if (fit != FitMode::Unconstrained)
                SetSize(*node.rect, fit == FitMode::MinSize ? node.sizes.min : node.sizes.preferred);
        }
        if (Live(node.row))
            PlaceRow(node, *node.row);
        else if (Live(node.grid))
            PlaceGrid(node, *node.grid);
        // Goes through all children, not just those in the layout: one that ignores its parent's
        // group may still hold a group or fitter of its own.
        for (Node& child : node.children) Place(child);
    }

private:
    float Padding(const LayoutGroup& g) const {
        return axis_ == 0 ? g.padding.left + g.padding.right : g.padding.top + g.padding.bottom;
    }
    float Leading(const LayoutGroup& g) const { return axis_ == 0 ? g.padding.left : g.padding.top; }

    // What a child counts for in its group. One the group doesn't control counts at its current
    // size, with no stretch of its own; force expand then raises the weight to at least 1.
    Sizes ChildSizes(const Node& child, bool controlled, bool forceExpand) {
        Sizes sizes = child.sizes;
        if (!controlled) {
            const float current = Along(child.rect->rect().size(), axis_);
            sizes = {current, current, 0};
        }
        if (forceExpand) sizes.flexible = std::max(sizes.flexible, 1.0f);
        return sizes;
    }

    // Sums the children along the group's direction and takes the largest across it. Three
    // children preferring 100 with spacing 10 and padding 5 on both sides want 300 + 20 + 10 = 330
    // along the row.
    Sizes MeasureRow(const Node& node, const HorizontalOrVerticalLayoutGroup& g) {
        // True for a column on the vertical axis and a row on the horizontal one.
        const bool alongMain = (axis_ == 1) == g.vertical();
        const bool controlled = axis_ == 0 ? g.childControlWidth : g.childControlHeight;
        const bool expand = axis_ == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
        const auto& children = node.inLayout;
        Sizes total;
        for (const Node* child : children) {
            const Sizes c = ChildSizes(*child, controlled, expand);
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
        // The empty test also keeps the unsigned size() - 1 from wrapping round.
        const float gaps = alongMain && !children.empty() ? g.spacing * static_cast<float>(children.size() - 1) : 0;
        total.min += Padding(g) + gaps;
        total.preferred += Padding(g) + gaps;
        return total;
    }

    void PlaceRow(const Node& node, const HorizontalOrVerticalLayoutGroup& g) {
        const bool alongMain = (axis_ == 1) == g.vertical();
        const bool controlled = axis_ == 0 ? g.childControlWidth : g.childControlHeight;
        const bool expand = axis_ == 0 ? g.childForceExpandWidth : g.childForceExpandHeight;
        const auto& children = node.inLayout;
        const float inner = Along(node.rect->rect().size(), axis_) - Padding(g);
        const float share = Share(g.childAlignment, axis_);
        // Across the group each child is placed by itself, against the full inner length.
        if (!alongMain) {
            for (const Node* child : children) {
                const Sizes c = ChildSizes(*child, controlled, expand);
                float size = Along(child->rect->rect().size(), axis_);
                // A flexible child fills the inner length, another takes its preferred size up to
                // that, and min beats both. With inner 200 and preferred 300 the size is 200, but
                // a min of 250 makes it 250.
                if (controlled) size = std::max(c.min, c.flexible > 0 ? inner : std::min(c.preferred, inner));
                Put(child->rect, Leading(g) + (inner - size) * share, size);
            }
            return;
        }
        std::vector<Sizes> sizes;
        sizes.reserve(children.size());
        float preferred = 0, flexible = 0;
        for (const Node* child : children) {
            sizes.push_back(ChildSizes(*child, controlled, expand));
            preferred += sizes.back().preferred;
            flexible += sizes.back().flexible;
        }
        const float gaps = children.empty() ? 0 : g.spacing * static_cast<float>(children.size() - 1);
        // Negative when the children want more than there is.
        const float surplus = inner - gaps - preferred;
        float pos = Leading(g);
        // Alignment shifts the whole run only when no child will absorb the surplus; otherwise the
        // children fill the space from the leading edge.
        if (flexible <= 0 || surplus <= 0 || !controlled) pos += std::max(0.0f, surplus) * share;
        for (size_t i = 0; i < children.size(); ++i) {
            float size = sizes[i].preferred;
            // Two children preferring 100 each, with weights 1 and 3 in an inner length of 400 and
            // no spacing, split the surplus of 200 into 50 and 150, ending at 150 and 250.
            if (controlled && flexible > 0 && surplus > 0) size += surplus * sizes[i].flexible / flexible;
            // -1 has Put keep the child's own size. In that case `size` is the same current
            // length, so the next position is still right.
            Put(children[i]->rect, pos, controlled ? size : -1);
            pos += size + g.spacing;
        }
    }

    // The column count is at least 1, so callers can divide by it.
    int Columns(const GridLayoutGroup& g, float width, size_t count) const {
        if (g.constraint == GridConstraint::FixedColumnCount) return std::max(1, g.constraintCount);
        if (g.constraint == GridConstraint::FixedRowCount) {
            const int rows = std::max(1, g.constraintCount);
            // Rounds up: 7 children in 3 rows need 3 columns.
            return std::max(1, static_cast<int>((count + rows - 1) / rows));
        }
        // With no width to go by, aims for a square: 10 children give 4 columns.
        if (width <= 0) return std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count)))));
        // n columns take n cells but n - 1 gaps, so one gap is added to the width before dividing:
        // 320 wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The small extra keeps
        // rounding from losing a column that fits exactly.
        return std::max(1, static_cast<int>(std::floor((width + g.spacing.x + 0.001f) / (g.cellSize.x + g.spacing.x))));
    }

    Sizes MeasureGrid(const Node& node, const GridLayoutGroup& g) {
        const size_t count = node.inLayout.size();
        const float width = node.rect->rect().width - g.padding.left - g.padding.right;
        // A flexible grid passes 0 on the horizontal pass, so it asks for the width of a square
        // block rather than one based on its present width. The vertical pass counts rows from the
        // real width.
        const int columns = Columns(g, axis_ == 0 && g.constraint == GridConstraint::Flexible ? 0 : width, count);
        const int rows = count == 0 ? 0 : static_cast<int>((count + columns - 1) / columns);
        // Two children in four columns ask for the width of two.
        const int cells = axis_ == 0 ? std::min<int>(columns, static_cast<int>(count)) : rows;
        const float cell = Along(g.cellSize, axis_), gap = Along(g.spacing, axis_);
        const float size = Padding(g) + cells * cell + std::max(0, cells - 1) * gap;
        // Cells have a fixed size, so min and preferred are the same.
        return {size, size, 0};
    }

    void PlaceGrid(const Node& node, const GridLayoutGroup& g) {
        const auto& children = node.inLayout;
        const float width = node.rect->rect().width - g.padding.left - g.padding.right;
        // Uses the real width on both axes. The vertical pass leaves widths alone, so both passes
        // arrive at the same columns.
        const int columns = Columns(g, width, children.size());
        const int rows = children.empty() ? 0 : static_cast<int>((children.size() + columns - 1) / columns);
        const int cells = axis_ == 0 ? std::min<int>(columns, static_cast<int>(children.size())) : rows;
        const float cell = Along(g.cellSize, axis_), gap = Along(g.spacing, axis_);
        const float block = cells * cell + std::max(0, cells - 1) * gap;
        const float inner = Along(node.rect->rect().size(), axis_) - Padding(g);
        // The block is aligned as one piece; a short last row still starts at its first column.
        const float start = Leading(g) + (inner - block) * Share(g.childAlignment, axis_);
        for (size_t i = 0; i < children.size(); ++i) {
            // With 3 columns, child 5 lands in column 2 and row 1, counting from 0.
            const int index = axis_ == 0 ? static_cast<int>(i) % columns : static_cast<int>(i) / columns;
            Put(children[i]->rect, start + index * (cell + gap), cell);
        }
    }

    // Sizes an element along this axis; stretched anchors stay.
    void SetSize(RectTransform& rect, float size) {
        Vector2 delta = rect.sizeDelta();
        // The part of the size that comes from the anchors. A rect 300 long with a size delta of
        // -20 has a span of 320, so a size of 200 needs a delta of -120.
        const float anchorSpan = rect.rect().size()[axis_] - delta[axis_];
        delta[axis_] = size - anchorSpan;
        rect.SetSizeDelta(delta);
    }

    // Puts a child `offset` in from its parent's leading edge (left, or top), `size` long (the child's
    // own size where it is negative). Its anchors along the axis move to that edge.
    void Put(RectTransform* child, float offset, float size) {
        Vector2 anchorMin = child->anchorMin(), anchorMax = child->anchorMax();
        // Vertical anchors run from 0 at the bottom to 1 at the top, so the top edge is 1.
        anchorMin[axis_] = anchorMax[axis_] = axis_ == 0 ? 0.0f : 1.0f;
        // Read before the anchors move, since bringing stretched anchors together changes the
        // rect's size.
        const float keep = child->rect().size()[axis_];
        child->SetAnchorMin(anchorMin);
        child->SetAnchorMax(anchorMax);
        Vector2 delta = child->sizeDelta();
        // With both anchors at one point, the size delta is the size itself.
        delta[axis_] = size >= 0 ? size : keep;
        child->SetSizeDelta(delta);
        Vector2 position = child->anchoredPosition();
        const float pivot = child->pivot()[axis_];
        // The position is that of the pivot. Offset 10, size 100 and pivot 0.25 give 10 + 25 = 35
        // across; down, the pivot counts from the bottom and y grows upward, giving -(10 + 75) =
        // -85.
        position[axis_] = axis_ == 0 ? offset + delta[axis_] * pivot : -(offset + delta[axis_] * (1 - pivot));
        child->SetAnchoredPosition(position);
    }

    int axis_;
};

}  // namespace

// RebuildUnder finds its work only through this list, so a new kind of component that moves layout
// has to join and leave it the same way, and be added to MovesLayout.
void LayoutGroup::OnAttached() { Track(this); }
void LayoutGroup::OnRemoved() { Untrack(this); }
void ContentSizeFitter::OnAttached() { Track(this); }
void ContentSizeFitter::OnRemoved() { Untrack(this); }

void LayoutRebuilder::RebuildUnder(const std::vector<SceneObject*>& rootCanvases) {
    if (rootCanvases.empty()) return;
    // A rebuild adds and removes no components, but the list is copied so that it could.
    const std::vector<Ref<Component>> components = LayoutComponents();
    std::vector<SceneObject*> rebuilt;
    for (const Ref<Component>& ref : components) {
        Component* component = ref.get();
        SceneObject* object = component ? component->sceneObject() : nullptr;
        if (!object || !object->activeInHierarchy() || !object->rectTransform()) continue;
        // A whole rebuild of the root reaches this element only through rect elements, and reaches it
        // from the topmost element above it holding a layout component, which is rebuilt instead.
        SceneObject* top = object;
        bool reached = true;
        // With a column inside another column, the inner one stops here at the outer, whose
        // rebuild covers both.
        for (SceneObject* above = object->parent(); above; above = above->parent()) {
            if (!above->rectTransform() || MovesLayout(*above)) {
                reached = false;
                break;
            }
            top = above;
        }
        // `top` is now the root of the tree, or the object itself if it has no parent; trees whose
        // root wasn't passed in are left alone.
        if (!reached || std::find(rootCanvases.begin(), rootCanvases.end(), top) == rootCanvases.end()) continue;
        // An object with both a group and a fitter is in the list twice but needs one rebuild.
        if (std::find(rebuilt.begin(), rebuilt.end(), object) != rebuilt.end()) continue;
        rebuilt.push_back(object);
        Rebuild(*object->rectTransform());
    }
}

void LayoutRebuilder::Rebuild(RectTransform& root) {
    Node tree;
    Gather(root, tree);
    // The order matters: measuring heights reads the widths placed in the first round. Each round
    // overwrites the nodes' sizes, so the tree is gathered only once.
    for (int axis = 0; axis < 2; ++axis) {
        Pass pass(axis);
        pass.Measure(tree);
        pass.Place(tree);
    }
}

}  // namespace engine
