// The interface on a canvas, driven by scripted touches through the frame loop: layouts on two screens,
// hit testing, and the widgets' pointer handling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/rect_transform.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/interface_system.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_raycast.h"
#include "support/engine_fixture.h"

namespace {

using namespace engine;

bool Near(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 0.05f && std::abs(a.y - b.y) < 0.05f && std::abs(a.width - b.width) < 0.05f &&
           std::abs(a.height - b.height) < 0.05f;
}
std::string Show(const Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class InterfaceTest : public korvane_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InputSystem::Install();
        InterfaceSystem::Install();
        UiScreen::SetSize({1080, 1920});
        canvas = SceneObject::Create("Canvas", TransformKind::Rect)->rectTransform();
        canvas->sceneObject()->AddComponent<Canvas>();
        canvas->sceneObject()->AddComponent<CanvasScaler>();
    }
    void TearDown() override {
        UiScreen::SetSize({1080, 1920});
        EngineTest::TearDown();
    }

    static RectTransform* Element(const std::string& name, RectTransform* parent, Vector2 anchorMin,
                                  Vector2 anchorMax, Vector2 pivot, Vector2 position, Vector2 size) {
        RectTransform* rect = SceneObject::Create(name, TransformKind::Rect)->rectTransform();
        rect->SetParent(parent, false);
        rect->SetAnchorMin(anchorMin);
        rect->SetAnchorMax(anchorMax);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        return rect;
    }
    // A centred element with an image, so the pointer can hit it.
    RectTransform* Panel(const std::string& name, RectTransform* parent, Vector2 size, Vector2 position = {}) {
        RectTransform* rect = Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
        rect->sceneObject()->AddComponent<Image>();
        return rect;
    }
    static void Play(const std::string& text, int frames, float seconds = 0.05f) {
        std::string error;
        auto script = InputScript::Parse(text, error);
        ASSERT_TRUE(script) << error;
        InputSystem::Install().PlayScript(std::move(*script));
        Frames(frames, seconds);
    }

    RectTransform* canvas = nullptr;
};

TEST_F(InterfaceTest, AnchoredLayoutsFollowTheScreen) {
    RectTransform* topBar = Element("TopBar", canvas, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 200});
    RectTransform* corner = Element("Button_Menu", canvas, {1, 0}, {1, 0}, {1, 0}, {-40, 40}, {200, 100});
    RectTransform* centre = Element("Popup", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {600, 400});
    const struct {
        Vector2 screen;
        Rect topBar, corner, centre;
    } cases[] = {
        // The reference phone: one interface pixel is one screen pixel.
        {{1080, 1920}, {0, 1720, 1080, 200}, {840, 40, 200, 100}, {240, 860, 600, 400}},
        // A smaller phone of the same shape: everything scales by two thirds.
        {{720, 1280}, {0, 1280 - 400.0f / 3, 720, 400.0f / 3}, {560, 80.0f / 3, 400.0f / 3, 200.0f / 3},
         {160, 640 + 200.0f / 3 - 400.0f / 3, 400, 800.0f / 3}},
        // A taller phone, matched by width: the top bar stays on top, the corner in its corner.
        {{1080, 2400}, {0, 2200, 1080, 200}, {840, 40, 200, 100}, {240, 1100, 600, 400}},
    };
    for (const auto& c : cases) {
        UiScreen::SetSize(c.screen);
        Frames(1);
        EXPECT_TRUE(Near(ScreenRect(*topBar), c.topBar)) << c.screen.y << ": " << Show(ScreenRect(*topBar));
        EXPECT_TRUE(Near(ScreenRect(*corner), c.corner)) << c.screen.y << ": " << Show(ScreenRect(*corner));
        EXPECT_TRUE(Near(ScreenRect(*centre), c.centre)) << c.screen.y << ": " << Show(ScreenRect(*centre));
    }
}

TEST_F(InterfaceTest, AClickThroughAnOverlappingBlockerGoesToTheBlocker) {
    RectTransform* skill = Panel("Button_Level_2", canvas, {300, 300});
    RectTransform* blocker = Panel("BlockPanel", canvas, {1080, 1920});  // later sibling: drawn on top
    std::vector<std::string> clicks;
    skill->sceneObject()->AddComponent<Button>()->onClick.AddListener([&] { clicks.push_back("skill"); });
    blocker->sceneObject()->AddComponent<Button>()->onClick.AddListener([&] { clicks.push_back("blocker"); });
    Frames(1);
    std::vector<std::string> names;
    for (SceneObject* hit : RaycastInterface({540, 960})) names.push_back(hit->name());
    EXPECT_EQ(names, (std::vector<std::string>{"BlockPanel", "Button_Level_2"}));

    Play("0 tap 540 960", 4);
    EXPECT_EQ(clicks, std::vector<std::string>{"blocker"});
    // With its raycast-target flag off the blocker lets touches through.
    blocker->sceneObject()->GetComponent<Image>()->raycastTarget = false;
    Play("0 tap 540 960", 4);
    EXPECT_EQ(clicks, (std::vector<std::string>{"blocker", "skill"}));
    // So does a canvas group that does not block, and a release away from the button is no click.
    blocker->sceneObject()->GetComponent<Image>()->raycastTarget = true;
    blocker->sceneObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    Play("0 tap 540 960\n0.2 down 0 540 960\n0.3 up 0 100 100", 10);
    EXPECT_EQ(clicks, (std::vector<std::string>{"blocker", "skill", "skill"}));
}

TEST_F(InterfaceTest, ASliderDraggedAlongItsTrackTakesTheValueUnderTheFinger) {
    RectTransform* track = Panel("Slider_Sound", canvas, {400, 40});  // x 340 to 740 on the screen
    auto* slider = track->sceneObject()->AddComponent<Slider>();
    slider->SetRange(0, 100);
    slider->SetWholeNumbers(true);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    Play("0 drag 0 440 960 640 965 0.2", 10);
    EXPECT_FLOAT_EQ(slider->value(), 75);
    EXPECT_FLOAT_EQ(values.front(), 25) << "the press alone already moves the handle";
}

TEST_F(InterfaceTest, ANestedScrollViewHandsACrossAxisDragToItsParent) {
    // A horizontal pager of three pages; its first page holds a vertical list.
    RectTransform* pager = Panel("Pager", canvas, {1080, 1000});
    RectTransform* pages = Element("Pages", pager, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {3240, 0});
    RectTransform* page = Element("Page0", pages, {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {1080, 0});
    RectTransform* list = Element("List", page, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    list->sceneObject()->AddComponent<Image>();
    RectTransform* items = Element("Items", list, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 3000});
    auto* pagerView = pager->sceneObject()->AddComponent<ScrollView>();
    pagerView->content = pages;
    pagerView->vertical = false;
    pagerView->inertia = false;
    auto* listView = list->sceneObject()->AddComponent<ScrollView>();
    listView->content = items;
    listView->horizontal = false;
    listView->inertia = false;
    Frames(1);
    EXPECT_FLOAT_EQ(listView->verticalNormalizedPosition(), 1) << "a list starts at its top";
    EXPECT_FLOAT_EQ(pagerView->horizontalNormalizedPosition(), 0);

    Play("0 drag 0 540 700 540 1100 0.2", 8);  // up: the list scrolls on
    EXPECT_NEAR(listView->verticalNormalizedPosition(), 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(pagerView->horizontalNormalizedPosition(), 0);

    Play("0 drag 0 800 960 400 980 0.2", 8);  // mostly sideways: the pager turns
    EXPECT_NEAR(pagerView->horizontalNormalizedPosition(), 400.0f / 2160, 1e-4f);
    EXPECT_NEAR(listView->verticalNormalizedPosition(), 0.8f, 1e-4f);
}

TEST_F(InterfaceTest, LayoutGroupsPlaceTheirChildren) {
    RectTransform* column = Element("Column", canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 0});
    auto* group = column->sceneObject()->AddComponent<VerticalLayoutGroup>();
    group->padding = {10, 10, 20, 20};
    group->spacing = 5;
    group->childForceExpandHeight = false;
    column->sceneObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    std::vector<RectTransform*> rows;
    for (float height : {100.0f, 50.0f}) {
        RectTransform* row = Element("Row", column, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
        row->sceneObject()->AddComponent<LayoutElement>()->preferredHeight = height;
        rows.push_back(row);
    }
    RectTransform* label = Element("Label", column, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
    auto* text = label->sceneObject()->AddComponent<Text>();
    text->text = "A long line of text that wraps inside the column";
    LayoutRebuilder::Rebuild(*canvas);
    const float textHeight = text->PreferredHeightAt(380);
    EXPECT_GT(textHeight, text->PreferredSize().y) << "the label wraps at the column's width";
    EXPECT_TRUE(Near(rows[0]->RectInParent(), {10, -120, 380, 100})) << Show(rows[0]->RectInParent());
    EXPECT_TRUE(Near(rows[1]->RectInParent(), {10, -175, 380, 50})) << Show(rows[1]->RectInParent());
    EXPECT_TRUE(Near(label->RectInParent(), {10, -180 - textHeight, 380, textHeight})) << Show(label->RectInParent());
    EXPECT_NEAR(column->rect().height, 20 + 100 + 5 + 50 + 5 + textHeight + 20, 0.01f) << "fitted to its contents";

    // Measured sizes are kept between passes, yet every change of what they depend on shows in the next one.
    struct Change {
        const char* what;
        void (*apply)(Text&);
    };
    const Change changes[] = {
        {"a longer text", [](Text& t) { t.text += " and goes on for a good while longer than it did before"; }},
        {"a larger font", [](Text& t) { t.fontSize = 48; }},
        {"more line spacing", [](Text& t) { t.lineSpacing = 2; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const float before = column->rect().height;
        change.apply(*text);
        LayoutRebuilder::Rebuild(*canvas);
        EXPECT_GT(column->rect().height, before + 1);
        EXPECT_NEAR(label->rect().height, text->PreferredHeightAt(380), 0.01f);
    }

    // A grid of two columns, cells filled row by row.
    RectTransform* grid = Element("Grid", canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {500, 500});
    auto* cells = grid->sceneObject()->AddComponent<GridLayoutGroup>();
    cells->cellSize = {100, 80};
    cells->spacing = {10, 20};
    cells->constraint = GridConstraint::FixedColumnCount;
    for (int i = 0; i < 3; ++i) Element("Cell", grid, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {1, 1});
    LayoutRebuilder::Rebuild(*canvas);
    EXPECT_TRUE(Near(dynamic_cast<RectTransform*>(grid->GetChild(1))->RectInParent(), {110, -80, 100, 80}));
    EXPECT_TRUE(Near(dynamic_cast<RectTransform*>(grid->GetChild(2))->RectInParent(), {0, -180, 100, 80}));
}

}  // namespace

// The frame's layout pass rebuilds only the parts of a tree holding a layout component, and lays out what a
// whole rebuild of the root would, no more: a group deep under plain elements, a group nested in a group,
// a group added or removed in play; not a group below an element that is not a rect, nor a hidden one.
TEST_F(InterfaceTest, TheFramesLayoutPassReachesWhatAWholeRebuildReaches) {
    auto column = [](const std::string& name, RectTransform* parent) {
        RectTransform* rect = Element(name, parent, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 300});
        auto* group = rect->sceneObject()->AddComponent<VerticalLayoutGroup>();
        group->childForceExpandHeight = false;
        group->spacing = 10;
        RectTransform* row = nullptr;
        for (int i = 0; i < 2; ++i) {
            row = Element(name + "_Row", rect, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
            row->sceneObject()->AddComponent<LayoutElement>()->preferredHeight = 50;
        }
        return row;  // the second row: 60 down from the top when laid out
    };
    RectTransform* panel = Element("Panel", canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {500, 500});
    RectTransform* deep = column("Deep", Element("Inner", panel, {0, 1}, {0, 1}, {0, 1}, {}, {400, 400}));
    RectTransform* outer = Element("Outer", canvas, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 600});
    outer->sceneObject()->AddComponent<VerticalLayoutGroup>()->childForceExpandHeight = false;
    RectTransform* nested = column("Nested", outer);
    nested->parent()->sceneObject()->AddComponent<LayoutElement>()->preferredHeight = 200;
    SceneObject* plain = SceneObject::Create("Plain");
    plain->transform()->SetParent(canvas, false);
    RectTransform* lost = column("Lost", Element("UnderPlain", canvas, {0, 1}, {0, 1}, {0, 1}, {}, {400, 400}));
    lost->parent()->parent()->SetParent(plain->transform(), false);
    RectTransform* hidden = column("Hidden", Element("Hidden", canvas, {0, 1}, {0, 1}, {0, 1}, {}, {400, 400}));
    hidden->parent()->parent()->sceneObject()->SetActive(false);
    const Rect lostBefore = lost->RectInParent(), hiddenBefore = hidden->RectInParent();

    Frames(1, 0.05f);
    EXPECT_TRUE(Near(deep->RectInParent(), {0, -110, 400, 50})) << Show(deep->RectInParent());
    EXPECT_TRUE(Near(nested->RectInParent(), {0, -110, 400, 50})) << Show(nested->RectInParent());
    EXPECT_NEAR(nested->parent()->sceneObject()->rectTransform()->rect().height, 200, 0.01f)
        << "the outer group sized the inner one";
    EXPECT_TRUE(Near(lost->RectInParent(), lostBefore)) << Show(lost->RectInParent());
    EXPECT_TRUE(Near(hidden->RectInParent(), hiddenBefore)) << Show(hidden->RectInParent());

    // A group added in play is laid out from the next frame; a removed one leaves its children be.
    RectTransform* late = Element("Late", panel, {0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 300});
    RectTransform* lateRow = Element("LateRow", late, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
    auto* lateGroup = late->sceneObject()->AddComponent<VerticalLayoutGroup>();
    Frames(1, 0.05f);
    EXPECT_TRUE(Near(lateRow->RectInParent(), {0, -300, 300, 300})) << Show(lateRow->RectInParent());
    DestroyImmediate(lateGroup);
    lateRow->SetSizeDelta({10, 10});
    Frames(1, 0.05f);
    EXPECT_NEAR(lateRow->rect().width, 10, 0.01f);
}
