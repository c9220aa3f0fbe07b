/*
 * Maps a scroll position in pixels onto a pool of cells that is reused as entries pass through the
 * view. EnsurePool builds the pool, and Layout gives each slot its entry, place and fill. Drags,
 * animated scrolls and direct calls change the position through SetScrollPosition, which clamps it
 * and refills only slots whose entry changed. Layout does nothing while the pool is empty, so
 * RefillCells or RefreshCells has to run before cells appear.
 */
#include "engine/ui/recycling_scroll_list.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

namespace engine {

RectTransform* RecyclingScrollList::Content() const {
    if (RectTransform* parent = content.get()) return parent;
    return sceneObject()->rectTransform();
}

// The floor of one pixel keeps the divisions by row height in EnsurePool and Layout finite when
// cell size and spacing add up to zero or less.
float RecyclingScrollList::RowHeight() const { return std::max(1.0f, cellSize.y + spacing.y); }

float RecyclingScrollList::ShownHeight() const {
    if (viewHeight > 0) return viewHeight;
    const RectTransform* view = sceneObject()->rectTransform();
    return view ? view->rect().height : 0;
}

// Rounds up so a part-filled last row counts: 10 entries in 3 columns give (10 + 2) / 3 = 4 rows.
int RecyclingScrollList::RowCount() const {
    const int perRow = std::max(1, columns);
    return totalCount <= 0 ? 0 : (totalCount + perRow - 1) / perRow;
}

// The last row has no gap below it, so one spacing comes off: 10 rows of 100 + 10 in a view of 300
// give 1100 - 10 - 300 = 790. A list shorter than the view gives 0.
float RecyclingScrollList::maxScrollPosition() const {
    return std::max(0.0f, RowCount() * RowHeight() - spacing.y - ShownHeight());
}

int RecyclingScrollList::CellIndexOf(const SceneObject* cell) const {
    for (size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].get() == cell) return shown_[i];
    return -1;
}

void RecyclingScrollList::EnsurePool() {
    // One row more than fits, so a row half out at the top and one half in at the bottom both show.
    const int rows = static_cast<int>(std::ceil(ShownHeight() / RowHeight())) + 1;
    // With a height of 250, rows of 100 and 2 columns, this is (3 + 1) * 2 = 8 cells.
    const size_t wanted = static_cast<size_t>(std::max(1, columns) * std::max(1, rows));
    std::erase_if(cells_, [](const Ref<SceneObject>& cell) { return !cell; });
    // Erasing destroyed cells moves later ones to lower slots, so the old indices no longer match;
    // -1 makes the next Layout fill every slot.
    shown_.assign(cells_.size(), -1);
    // The pool grows but does not shrink: surplus cells stay and simply take further entries.
    if (cells_.size() >= wanted) return;
    const SceneObject* original = cellTemplate.get();
    if (!original) {
        Debug::LogError("RecyclingScrollList " + name() + " has no cell template");
        return;
    }
    while (cells_.size() < wanted) {
        SceneObject* cell = Instantiate(original, Content());
        cell->SetActive(false);
        cells_.emplace_back(cell);
        shown_.push_back(-1);
    }
}

void RecyclingScrollList::Layout(bool forced) {
    const int perRow = std::max(1, columns);
    const int pool = static_cast<int>(cells_.size());
    if (pool == 0) return;
    // A content of its own moves and sizes with the list; cells straight under the list move themselves.
    RectTransform* parent = content.get();
    // A content field that points at the list's own rectangle counts as no content, so the list
    // does not resize or move itself.
    const bool ownContent = parent && parent != sceneObject()->rectTransform();
    if (ownContent) {
        parent->SetSizeDelta({parent->sizeDelta().x, RowCount() * RowHeight()});
        parent->SetAnchoredPosition({parent->anchoredPosition().x, position_});
    }
    const float shift = ownContent ? 0 : position_;
    // Truncation picks the topmost row in view: position 250 with rows of 100 and 3 columns gives
    // row 2, so first is 6.
    const int first = static_cast<int>(position_ / RowHeight()) * perRow;
    // With a pool of 8 and first 6, slots 6 and 7 take entries 6 and 7, and slot 0 takes 6 + 2 =
    // 8. Adding the pool size before the second remainder is needed because C++ gives -6 % 8 as
    // -6.
    for (int slot = 0; slot < pool; ++slot) {
        SceneObject* cell = cells_[slot].get();
        if (!cell) continue;
        // Entry idx always sits in slot idx mod pool, so a scroll by one row refills one row of cells.
        const int index = first + ((slot - first) % pool + pool) % pool;
        const bool refill = forced || shown_[slot] != index;
        // A moving content carries unchanged cells along. Without one, each cell has to be placed
        // again at every scroll.
        if (!refill && ownContent) continue;
        shown_[slot] = index;
        // The index is already recorded, so a hidden cell stays hidden when totalCount grows,
        // until its index changes or a forced layout runs.
        if (index >= totalCount) {
            cell->SetActive(false);
            continue;
        }
        // Anchors and pivot at the top left make y offsets run down from the parent's top: entry 7
        // in 3 columns goes to row 2, column 1.
        if (RectTransform* rect = cell->rectTransform()) {
            rect->SetAnchorMin({0, 1});
            rect->SetAnchorMax({0, 1});
            rect->SetPivot({0, 1});
            rect->SetSizeDelta(cellSize);
            const int row = index / perRow, column = index % perRow;
            rect->SetAnchoredPosition({column * (cellSize.x + spacing.x), -row * RowHeight() + shift});
        }
        if (!refill) continue;
        cell->SetActive(true);
        if (fillCell) {
            fillCell(*cell, index);
        } else {
            for (Component* component : cell->GetComponents<Component>())
                if (auto* filled = dynamic_cast<RecyclingCell*>(component)) filled->ScrollCellIndex(index);
        }
    }
}

void RecyclingScrollList::RefillCells(int startIndex, bool keepPosition) {
    EnsurePool();
    moving_ = false;
    // Integer division finds the row before it is scaled to pixels: index 7 in 3 columns gives row
    // 2.
    if (!keepPosition) position_ = std::max(0, startIndex) / std::max(1, columns) * RowHeight();
    // Needed with keepPosition too, as the list may have become shorter since the last fill.
    position_ = std::clamp(position_, 0.0f, maxScrollPosition());
    Layout(true);
}

void RecyclingScrollList::RefreshCells() {
    // An existing pool keeps its size and the position is not clamped again; RefillCells does both
    // after a change of count or sizes.
    if (cells_.empty()) EnsurePool();
    Layout(true);
}

void RecyclingScrollList::SetScrollPosition(float pixels) {
    position_ = std::clamp(pixels, 0.0f, maxScrollPosition());
    Layout(false);
}

void RecyclingScrollList::ScrollToCell(int index, float speed) {
    const float row = static_cast<float>(std::clamp(index, 0, std::max(0, totalCount - 1)) / std::max(1, columns));
    // Entries near the end stop at the lowest scroll position, so their row may not reach the top
    // of the view.
    target_ = std::clamp(row * RowHeight(), 0.0f, maxScrollPosition());
    speed_ = speed;
    moving_ = true;
    if (speed <= 0) {
        moving_ = false;
        SetScrollPosition(target_);
    }
}

void RecyclingScrollList::OnUpdate() {
    if (!moving_) return;
    const float step = speed_ * Time::unscaledDeltaTime();
    const float left = target_ - position_;
    // Landing on the target once it is within one step avoids overshooting and swinging around it.
    // At 600 pixels a second, a frame of 1/60 second moves 10 pixels.
    if (std::abs(left) <= step) {
        moving_ = false;
        SetScrollPosition(target_);
    } else {
        SetScrollPosition(position_ + (left > 0 ? step : -step));
    }
}

// Ends an animated scroll so that it does not pull against the pointer.
void RecyclingScrollList::OnBeginDrag(PointerEvent&) { moving_ = false; }

// Pointer Y points up: dragging the content up shows entries further down.
void RecyclingScrollList::OnDrag(PointerEvent& event) { SetScrollPosition(position_ + event.delta.y); }

void RecyclingScrollList::OnEndDrag(PointerEvent&) {}

}  // namespace engine
