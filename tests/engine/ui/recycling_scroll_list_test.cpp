// The recycling grid: a pool of cells for the rows in view, one fill call per cell that comes to show another
// entry, cells past the end hidden, refills that keep or reset the position, and moves to a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/recycling_scroll_list.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

// A 5 x 7 grid of 100 px cells (no spacing) over a 700 px view: 8 rows of cells in the pool.
class RecyclingScrollListTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        cellTemplate = SceneObject::CreateDormant("Cell", TransformKind::Rect);
        list = SceneObject::Create("Grid", TransformKind::Rect)->AddComponent<RecyclingScrollList>();
        list->cellTemplate = cellTemplate.get();
        list->columns = 5;
        list->viewHeight = 700;
        list->fillCell = [this](SceneObject& cell, int index) {
            fills.push_back(index);
            shownBy[&cell] = index;
        };
    }
    // The entries the shown cells show, sorted.
    std::vector<int> Shown() const {
        std::vector<int> indexes;
        for (const Ref<SceneObject>& cell : list->cells())
            if (cell && cell->activeSelf()) indexes.push_back(list->CellIndexOf(cell.get()));
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i < to; ++i) out.push_back(i);
        return out;
    }

    std::unique_ptr<SceneObject> cellTemplate;
    RecyclingScrollList* list = nullptr;
    std::vector<int> fills;
    std::map<SceneObject*, int> shownBy;
};

TEST_F(RecyclingScrollListTest, ShowsTheRowsInViewAndHidesCellsPastTheEnd) {
    list->totalCount = 100;
    list->RefillCells();
    EXPECT_EQ(list->cells().size(), 40u);
    EXPECT_EQ(Shown(), Range(0, 40));
    EXPECT_EQ(fills.size(), 40u);

    list->totalCount = 12;
    list->RefillCells();
    EXPECT_EQ(Shown(), Range(0, 12));
    EXPECT_EQ(list->maxScrollPosition(), 0);
}

TEST_F(RecyclingScrollListTest, AScrollByOneRowFillsOnlyTheRowThatCameIn) {
    list->totalCount = 2000;
    list->RefillCells();
    fills.clear();
    list->SetScrollPosition(100);
    EXPECT_EQ(fills, Range(40, 45));
    EXPECT_EQ(Shown(), Range(5, 45));
    fills.clear();
    list->SetScrollPosition(150);  // still the same first row
    EXPECT_TRUE(fills.empty());
}

TEST_F(RecyclingScrollListTest, RefillKeepsThePositionOnlyWhenAsked) {
    list->totalCount = 200;
    list->RefillCells();
    list->SetScrollPosition(1000);
    list->RefillCells(0, true);
    EXPECT_EQ(list->scrollPosition(), 1000);
    EXPECT_EQ(Shown(), Range(50, 90));
    // A shorter list keeps what position still fits.
    list->totalCount = 60;
    list->RefillCells(0, true);
    EXPECT_EQ(list->scrollPosition(), list->maxScrollPosition());
    EXPECT_EQ(list->scrollPosition(), 12 * 100 - 700);
    list->RefillCells(0, false);
    EXPECT_EQ(list->scrollPosition(), 0);
}

TEST_F(RecyclingScrollListTest, MovesToACellAtItsSpeed) {
    list->totalCount = 500;
    list->RefillCells();
    list->ScrollToCell(52, 1200);  // row 10, 1000 px down
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 300);
    EXPECT_TRUE(list->isMoving());
    Frames(2, 0.25f);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 900);
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(list->scrollPosition(), 1000);
    EXPECT_FALSE(list->isMoving());
    EXPECT_EQ(Shown().front(), 50);

    list->ScrollToCell(-1, 10000);  // outside the list: the nearest end
    Frames(1, 0.25f);
    EXPECT_EQ(list->scrollPosition(), 0);
}

TEST_F(RecyclingScrollListTest, ADragUpShowsEntriesFurtherDown) {
    list->totalCount = 500;
    list->RefillCells();
    PointerEvent drag;
    drag.delta = {0, 250};
    list->OnBeginDrag(drag);
    list->OnDrag(drag);
    EXPECT_EQ(list->scrollPosition(), 250);
    drag.delta = {0, -1000};
    list->OnDrag(drag);
    EXPECT_EQ(list->scrollPosition(), 0);
}

}  // namespace
