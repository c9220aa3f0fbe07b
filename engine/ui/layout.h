#pragma once
// Automatic layout: layout groups place their children in a row, a column or a grid; a layout element
// states an element's own sizes; a content size fitter sizes an element to what its contents want. A
// rebuild measures and places one axis at a time, widths first, so wrapped text is measured at the
// width it was given.
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/text_layout.h"

namespace engine {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    static void DeclareFields(FieldTable<RectOffset>& f) {
        f.Add("left", &RectOffset::left).Add("right", &RectOffset::right).Add("top", &RectOffset::top)
            .Add("bottom", &RectOffset::bottom);
    }
};

// An element's own sizes for the layout it is in; -1 leaves a size to its contents.
class LayoutElement : public Component {
    KORVANE_COMPONENT(LayoutElement, Component)

public:
    static void DeclareFields(FieldTable<LayoutElement>& f) {
        f.Add("ignoreLayout", &LayoutElement::ignoreLayout)
            .Add("minWidth", &LayoutElement::minWidth)
            .Add("minHeight", &LayoutElement::minHeight)
            .Add("preferredWidth", &LayoutElement::preferredWidth)
            .Add("preferredHeight", &LayoutElement::preferredHeight)
            .Add("flexibleWidth", &LayoutElement::flexibleWidth)
            .Add("flexibleHeight", &LayoutElement::flexibleHeight);
    }
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1, preferredWidth = -1, preferredHeight = -1, flexibleWidth = -1,
          flexibleHeight = -1;
};

class LayoutGroup : public Component {
    KORVANE_COMPONENT(LayoutGroup, Component)

public:
    void OnAttached() override;
    void OnRemoved() override;
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
};

// A row (horizontal) or a column (vertical) of children.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
    KORVANE_COMPONENT(HorizontalOrVerticalLayoutGroup, LayoutGroup)

public:
    float spacing = 0;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    virtual bool vertical() const { return false; }

protected:
    template <class G>
    static void DeclareGroupFields(FieldTable<G>& f) {
        f.template Add<RectOffset>("padding", &G::padding)
            .template Add<TextAnchor>("childAlignment", &G::childAlignment)
            .template Add<float>("spacing", &G::spacing)
            .template Add<bool>("childControlWidth", &G::childControlWidth)
            .template Add<bool>("childControlHeight", &G::childControlHeight)
            .template Add<bool>("childForceExpandWidth", &G::childForceExpandWidth)
            .template Add<bool>("childForceExpandHeight", &G::childForceExpandHeight);
    }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    KORVANE_COMPONENT(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    static void DeclareFields(FieldTable<HorizontalLayoutGroup>& f) { DeclareGroupFields(f); }
    bool vertical() const override { return false; }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    KORVANE_COMPONENT(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    static void DeclareFields(FieldTable<VerticalLayoutGroup>& f) { DeclareGroupFields(f); }
    bool vertical() const override { return true; }
};

enum class GridConstraint { Flexible, FixedColumnCount, FixedRowCount };

// Cells of one size, filled row by row from the upper left.
class GridLayoutGroup : public LayoutGroup {
    KORVANE_COMPONENT(GridLayoutGroup, LayoutGroup)

public:
    static void DeclareFields(FieldTable<GridLayoutGroup>& f) {
        f.Add<RectOffset>("padding", &GridLayoutGroup::padding)
            .Add<TextAnchor>("childAlignment", &GridLayoutGroup::childAlignment)
            .Add("cellSize", &GridLayoutGroup::cellSize)
            .Add("spacing", &GridLayoutGroup::spacing)
            .Add("constraint", &GridLayoutGroup::constraint)
            .Add("constraintCount", &GridLayoutGroup::constraintCount);
    }
    Vector2 cellSize{100, 100};
    Vector2 spacing;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter : public Component {
    KORVANE_COMPONENT(ContentSizeFitter, Component)

public:
    static void DeclareFields(FieldTable<ContentSizeFitter>& f) {
        f.Add("horizontalFit", &ContentSizeFitter::horizontalFit).Add("verticalFit", &ContentSizeFitter::verticalFit);
    }
    void OnAttached() override;
    void OnRemoved() override;
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

class LayoutRebuilder {
public:
    // Measures and places everything under root now.
    static void Rebuild(RectTransform& root);
    // What the interface does each frame: lays out the trees under the given root canvases. Only a
    // layout group or a size fitter moves anything, so only the topmost elements holding one are rebuilt
    // (with everything under them), found from the list of those components in play; the rest of a tree,
    // such as a hundred floating bars, is not walked at all. The result is the same as rebuilding each
    // root whole.
    static void RebuildUnder(const std::vector<SceneObject*>& rootCanvases);
};

}  // namespace engine
