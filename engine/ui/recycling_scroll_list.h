#pragma once
// A vertical grid that keeps only the cells in view: a pool of cell objects copied from a template, placed
// in rows of `columns` under the content and re-used for other entries as the grid scrolls. Each cell that
// comes to show another entry gets one fill call with the entry's index; cells past the last entry are
// hidden. Positions are pixels scrolled down from the top.
#include <functional>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/pointer_events.h"

namespace engine {

// A component of a cell that shows entry idx of its list.
class RecyclingCell {
public:
    virtual ~RecyclingCell() = default;
    virtual void ScrollCellIndex(int idx) = 0;
};

class RecyclingScrollList : public Behaviour, public BeginDragHandler, public DragHandler, public EndDragHandler {
    KORVANE_COMPONENT(RecyclingScrollList, Behaviour)

public:
    static void DeclareFields(FieldTable<RecyclingScrollList>& f) {
        f.Add("content", &RecyclingScrollList::content)
            .Add("cellTemplate", &RecyclingScrollList::cellTemplate)
            .Add("columns", &RecyclingScrollList::columns)
            .Add("cellSize", &RecyclingScrollList::cellSize)
            .Add("spacing", &RecyclingScrollList::spacing)
            .Add("viewHeight", &RecyclingScrollList::viewHeight);
    }

    Ref<RectTransform> content;    // the cells' parent; none: this object
    Ref<SceneObject> cellTemplate;  // copied for each cell of the pool
    int columns = 1;
    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    float viewHeight = 0;  // the height shown; 0: this object's own height
    int totalCount = 0;

    // What a cell does when it comes to show entry index; unset, every RecyclingCell component of the
    // cell is told ScrollCellIndex(index).
    std::function<void(SceneObject& cell, int index)> fillCell;

    // Fills every cell again; keepPosition false scrolls back to the row of startIndex first.
    void RefillCells(int startIndex = 0, bool keepPosition = false);
    // Fills the shown cells again at the same position.
    void RefreshCells();
    // Scrolls to the row of index at speed pixels a second of real time (0 or less: at once).
    void ScrollToCell(int index, float speed);
    void SetScrollPosition(float pixels);
    float scrollPosition() const { return position_; }
    float maxScrollPosition() const;
    bool isMoving() const { return moving_; }

    int RowCount() const;
    // The pool's cells in pool order, shown or not; the entry each shows (-1: none).
    const std::vector<Ref<SceneObject>>& cells() const { return cells_; }
    int CellIndexOf(const SceneObject* cell) const;

    void OnBeginDrag(PointerEvent& event) override;
    void OnDrag(PointerEvent& event) override;
    void OnEndDrag(PointerEvent& event) override;
    void OnUpdate() override;

private:
    float RowHeight() const;
    float ShownHeight() const;
    RectTransform* Content() const;
    void EnsurePool();
    // Gives each pool cell the entry it shows at the current position; forced fills unchanged ones too.
    void Layout(bool forced);

    std::vector<Ref<SceneObject>> cells_;
    std::vector<int> shown_;  // by pool slot
    float position_ = 0;
    float target_ = 0, speed_ = 0;
    bool moving_ = false;
};

}  // namespace engine
