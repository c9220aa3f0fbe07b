// The widgets: the paged swipe view on seven pages, the list inside a page deciding each drag once,
// tabs, scroll arrows, the sprite switcher, the pilot slot and the guided choice overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/scroll_view.h"
#include "game/framework/sound_manager.h"
#include "game/ui/qelt_button.h"
#include "game/ui/ui_element.h"
#include "game/ui/widgets.h"
#include "game/ui/ui_fixture.h"

namespace {

using namespace engine;

// Assembles widgets by hand from bare objects instead of templates, wires their fields and drives
// them with direct calls and pointer events. MakePager builds the pager used by four of the tests
// and Swipe or a local drag helper plays the part of the scroll view. Objects are kept inactive
// while fields are set, then switched on, because some components read their setup when they wake.
// Page turns are collected in moved, which a test clears before the step it wants to judge.
class WidgetsTest : public korvane_test::UiTest {
protected:
    // Both anchors sit on one point, so the size is fixed and equals the size delta. The anchored
    // position is set last, when anchors, pivot and size are final; zero then puts the pivot
    // exactly on the anchor.
    static RectTransform* Box(const std::string& name, Transform* parent, Vector2 size, Vector2 anchor = {0.5f, 0.5f},
                              Vector2 pivot = {0.5f, 0.5f}) {
        RectTransform* rect = Rect(name, parent);
        rect->SetAnchorMin(anchor);
        rect->SetAnchorMax(anchor);
        rect->SetPivot(pivot);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition({0, 0});
        return rect;
    }

    // A pager of seven 1080-wide pages laid out side by side, made inactive and switched on so that its
    // components see a finished tree when they are created.
    void MakePager(int pages = 7) {
        RectTransform* view = Box("Pager", uiParent, {1080, 1200});
        view->sceneObject()->SetActive(false);
        view->sceneObject()->AddComponent<Image>();
        // Anchor and pivot are at the left middle, so the content's x is the place of its left
        // edge, and moving it 1080 to the left brings up the next page.
        content = Box("Pages", view, {1080.0f * pages, 1200}, {0, 0.5f}, {0, 0.5f});
        for (int i = 0; i < pages; ++i) {
            RectTransform* page = Box("Page" + std::to_string(i), content, {1080, 1200}, {0, 0.5f}, {0, 0.5f});
            page->SetAnchoredPosition({1080.0f * i, 0});
        }
        arrowL = SceneObject::Create("Arrow_L");
        arrowR = SceneObject::Create("Arrow_R");
        pager = view->sceneObject()->AddComponent<UISwipeScrollRect>();
        pagerView = view->sceneObject()->AddComponent<ScrollView>();
        pagerView->content = content;
        pagerView->vertical = false;
        // Without inertia the view does not drift after a drag, so later movement of the content
        // is the pager's glide.
        pagerView->inertia = false;
        // The links are set before the view is switched on, since the pager measures its pages
        // from the content when it starts.
        pager->scrollRect = pagerView;
        pager->arrow_L = arrowL;
        pager->arrow_R = arrowR;
        // Logs the page number of each turn, so a test can tell a turn that ran the action from
        // one that did not.
        pager->movePageAction = [this](int page) { moved.push_back(page); };
        view->sceneObject()->SetActive(true);
        // Gives the new components a frame to start before positions or arrows are read.
        Frames(1);
    }
    // A drag that moves the pager's content by dx, as the scroll view would.
    void Swipe(float dx) {
        PointerEvent event;
        event.pressPosition = event.position = {540, 960};
        pager->OnBeginDrag(event);
        // The scroll view gets no events in this helper, so the content is moved by hand. The
        // pager then finds both the pointer and the content displaced by dx when the drag ends.
        content->SetAnchoredPosition(content->anchoredPosition() + Vector2(dx, 0));
        event.position = {540 + dx, 960};
        pager->OnEndDrag(event);
        // One second, enough for the glide to settle before the exact position is checked.
        Frames(60);
    }
    // The content's local x when the given page is shown. An index outside the pages throws
    // instead of reading past the end.
    float PageX(int page) const { return pager->positions.at(static_cast<size_t>(page)).x; }

    RectTransform* content = nullptr;
    SceneObject* arrowL = nullptr;
    SceneObject* arrowR = nullptr;
    UISwipeScrollRect* pager = nullptr;
    ScrollView* pagerView = nullptr;
    std::vector<int> moved;
};

TEST_F(WidgetsTest, SwipesTurnAPageOnlyPastAHundredUnitsAndOnlyWhereThereIsOne) {
    MakePager();
    ASSERT_EQ(pager->positions.size(), 7u);
    EXPECT_EQ(pager->pageCount, 7);
    // The view is 1080 wide with its pivot in the middle, so its left edge is at -540, and the
    // content's left edge must lie there for page 0.
    EXPECT_FLOAT_EQ(PageX(0), -540) << "the content's left edge on the view's";
    // Six pages of 1080 put the content 6480 further left. Positions fall as the page number
    // rises.
    EXPECT_FLOAT_EQ(PageX(6) - PageX(0), -6480);
    EXPECT_FALSE(arrowL->activeSelf());
    EXPECT_TRUE(arrowR->activeSelf());
    // Each row is the starting page, the drag distance, the page expected afterwards and the
    // actions expected. A drag to the left (negative) goes forward. From page 1, -80 stays and 150
    // goes back to 0; at either end the outward drag changes nothing and runs no action.
    const struct {
        int from;
        float dx;
        int page;
        std::vector<int> actions;
    } cases[] = {
        {0, -150, 1, {1}},
        {1, -80, 1, {}},  // not far enough: glides back
        {1, 150, 0, {0}},
        {6, -150, 6, {}},  // no page past the last
        {6, 150, 5, {5}},
        {0, 150, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " by " + std::to_string(c.dx));
        pager->SetCurrentScreenDirect(c.from);
        // The jump settles first, and moved is cleared next, so what is recorded belongs to the
        // swipe alone.
        Frames(1);
        moved.clear();
        Swipe(c.dx);
        EXPECT_EQ(pager->currentScreen, c.page);
        EXPECT_EQ(moved, c.actions);
        EXPECT_NEAR(content->localPosition().x, PageX(c.page), 1e-3f) << "settled on the page";
        // An arrow is shown when there is a page on its side, so the first page lacks the left one
        // and the last page the right one.
        EXPECT_EQ(arrowL->activeSelf(), c.page != 0);
        EXPECT_EQ(arrowR->activeSelf(), c.page != 6);
    }
}

TEST_F(WidgetsTest, PageIndicesOutsideThePagesAreRefusedAndOnePageSitsAtZero) {
    MakePager();
    pager->SetCurrentScreenDirect(3);
    // With seven pages the valid indices are 0 to 6: 7 is the first past the end, 9 lies further
    // out and -1 is below.
    for (const int bad : {9, 7, -1}) {
        pager->SetCurrentScreenDirect(bad);
        pager->SetCurrentScreen(bad);
        pager->SetCurrentScreenForce(bad);
        EXPECT_EQ(pager->currentScreen, 3) << bad;
    }
    // A refused call could still have started a glide; letting a frame pass shows that the content
    // stays on page 3.
    Frames(1);
    EXPECT_NEAR(content->localPosition().x, PageX(3), 1e-3f);
    EXPECT_TRUE(moved.empty()) << "direct moves run no action";

    // The old pager goes before MakePager overwrites the members. The old arrows stay in the
    // scene, but the pointers now refer to the new pair.
    DestroyImmediate(pager->sceneObject());
    MakePager(1);
    ASSERT_EQ(pager->positions.size(), 1u);
    EXPECT_FLOAT_EQ(PageX(0), -540) << "where the position 0 puts it";
    // A single page is both first and last, so both arrows are hidden.
    EXPECT_FALSE(arrowL->activeSelf());
    EXPECT_FALSE(arrowR->activeSelf());
}

TEST_F(WidgetsTest, AListInAPageDecidesEachDragOnceByItsFirstMove) {
    MakePager();
    // A tall list on the first page.
    RectTransform* list = Box("List", content->GetChild(0), {1080, 1200}, {0.5f, 0.5f});
    list->sceneObject()->SetActive(false);
    list->sceneObject()->AddComponent<Image>();
    // Anchored and pivoted at the top, so scrolling up raises y. The items are 2800 taller than
    // the list, which leaves ample room for a move of 150.
    RectTransform* items = Box("Items", list, {1080, 4000}, {0.5f, 1}, {0.5f, 1});
    auto* decider = list->sceneObject()->AddComponent<UIScrollRect>();
    auto* listView = list->sceneObject()->AddComponent<ScrollView>();
    listView->content = items;
    listView->horizontal = false;
    listView->inertia = false;
    // Connects the list to the pager, which is where sideways drags are passed on.
    decider->parentScrollRect = pager;
    list->sceneObject()->SetActive(true);
    Frames(1);
    ASSERT_EQ(decider->p.get(), pagerView);
    const float listTop = items->anchoredPosition().y;

    // As the interface sends a drag: it begins once the pointer has moved a fifth of the way.
    const auto drag = [&](Vector2 step) {
        PointerEvent event;
        event.pressPosition = {800, 960};
        // For the step (-150, 10) the drag begins at (770, 962) with the press still at (800,
        // 960). That first difference of (-30, 2) is all there is to decide the direction by.
        event.position = Vector2(800, 960) + step / 5.0f;
        decider->OnBeginDrag(event);
        // The remaining four fifths arrive as moves, ending at the full step, before the drag is
        // released. The choice made at the start has to hold for all of them.
        for (int i = 2; i <= 5; ++i) {
            event.position = Vector2(800, 960) + step * static_cast<float>(i) / 5.0f;
            decider->OnDrag(event);
        }
        decider->OnEndDrag(event);
        // Time for the pager to glide onto its page.
        Frames(60);
    };
    drag({-150, 10});  // mostly sideways: the page turns, the list stays
    EXPECT_EQ(pager->currentScreen, 1);
    EXPECT_EQ(moved, std::vector<int>{1});
    // Compared with the starting value: the 10 units of upward movement in the sideways drag must
    // not leak into the list.
    EXPECT_FLOAT_EQ(items->anchoredPosition().y, listTop);

    // Back to the first page and an empty log, so the second drag is judged on its own.
    pager->SetCurrentScreenDirect(0);
    Frames(1);
    moved.clear();
    drag({10, 150});  // mostly up: the list scrolls, the page never turns
    EXPECT_EQ(pager->currentScreen, 0);
    EXPECT_TRUE(moved.empty());
    EXPECT_NEAR(content->localPosition().x, PageX(0), 1e-3f);
    // The first 30 units were covered before OnBeginDrag. The list has to measure from the press
    // position, or it would end at 120.
    EXPECT_NEAR(items->anchoredPosition().y, listTop + 150, 1e-3f) << "the whole drag, from the press";
    // Whatever was switched while the drag was being routed, the list's view is ready for the next
    // drag.
    EXPECT_TRUE(listView->vertical);
    EXPECT_TRUE(listView->enabled());
}

TEST_F(WidgetsTest, APagerThatDoesNotDragHandsEveryDragToItsParent) {
    MakePager();
    // Tall enough that the 100 unit drag stays far from the ends of the 1920 high canvas.
    RectTransform* outerContent = Box("OuterContent", canvas, {1080, 5000});
    auto* outer = canvas->sceneObject()->AddComponent<ScrollView>();
    outer->content = outerContent;
    outer->horizontal = false;
    outer->inertia = false;
    pager->parentScrollRect = outer;
    // With dragging off the pager gives even its begin event away, so the outer view sees a
    // complete drag from start to end.
    pager->drag = false;
    const Vector2 before = outerContent->anchoredPosition();
    PointerEvent event;
    event.pressPosition = event.position = {540, 960};
    pager->OnBeginDrag(event);
    // Disabled for the length of the drag, so that it cannot move the pages at the same time, and
    // enabled again when the drag ends.
    EXPECT_FALSE(pagerView->enabled()) << "the pager's own view keeps out";
    event.position = {540, 1060};
    pager->OnDrag(event);
    pager->OnEndDrag(event);
    // The pointer went from y 960 to 1060, and the outer content follows by the same 100.
    EXPECT_NEAR(outerContent->anchoredPosition().y, before.y + 100, 1e-3f);
    EXPECT_TRUE(pagerView->enabled());
    EXPECT_EQ(pager->currentScreen, 0);
}

TEST_F(WidgetsTest, TabsArrowsAndSprites) {
    SceneObject* tabs = SceneObject::Create("Tabs");
    tabs->SetActive(false);
    auto* tab = tabs->AddComponent<UITab>();
    // Images, texts and backgrounds are parallel lists: index i in each belongs to tab i, so they
    // need the same length.
    for (int i = 0; i < 4; ++i) {
        tab->targetImages.push_back(SceneObject::Create("Tab")->AddComponent<Image>());
        tab->targetTexts.push_back(SceneObject::Create("Label")->AddComponent<Text>());
        tab->target_Bgs.push_back({SceneObject::Create("On"), SceneObject::Create("Off")});
    }
    tab->on_TextColor = Color(1, 0, 0, 1);
    tab->off_TextColor = Color(0, 0, 1, 1);
    // Makes the tab select index 0 when it wakes. The lists and colours must be filled before
    // SetActive below, because that is when it runs.
    tab->clickOnAwake = true;
    tabs->SetActive(true);
    EXPECT_TRUE(tab->target_Bgs[0].onBG->activeSelf()) << "tab 0 when created";
    tab->OnClick(2);
    // Choosing tab 2 must also switch tab 0 off, so all four tabs are checked and not just the new
    // one.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tab->target_Bgs[i].onBG->activeSelf(), i == 2) << i;
        EXPECT_EQ(tab->target_Bgs[i].offBG->activeSelf(), i != 2) << i;
        EXPECT_EQ(tab->targetTexts[i]->color, i == 2 ? tab->on_TextColor : tab->off_TextColor) << i;
    }

    // A horizontal view narrower than its four children.
    RectTransform* view = Box("Scroll", uiParent, {400, 200});
    view->sceneObject()->SetActive(false);
    RectTransform* row = Box("Row", view, {1600, 200}, {0, 0.5f}, {0, 0.5f});
    auto* scroll = view->sceneObject()->AddComponent<ScrollView>();
    scroll->content = row;
    scroll->vertical = false;
    auto* arrows = view->sceneObject()->AddComponent<ScrollArrows>();
    arrows->arrow_left = SceneObject::Create("Left");
    arrows->arrow_right = SceneObject::Create("Right");
    view->sceneObject()->SetActive(true);
    // The row is already wider than the view here, so it is the lack of children that keeps both
    // arrows hidden.
    arrows->RefreshArrow();
    EXPECT_FALSE(arrows->arrow_left->activeSelf()) << "no children: nothing to point at";
    EXPECT_FALSE(arrows->arrow_right->activeSelf());
    // The cells share one spot in the middle of the row. The scroll range comes from the row
    // itself: 1600 less the view's 400 leaves 1200 units.
    for (int i = 0; i < 4; ++i) Box("Cell", row, {400, 200});
    // At the left end the arrow points right, at the right end it points left, and in the middle
    // neither is shown.
    const struct {
        float position;
        bool left, right;
    } cases[] = {{0, false, true}, {0.5f, false, false}, {1, true, false}};
    for (const auto& c : cases) {
        // The arrows follow value changes, and setting the value it already has would give none.
        // For position 0 the detour is 0.3, for the others 0.
        scroll->SetHorizontalNormalizedPosition(c.position == 0 ? 0.3f : 0);  // so the value changes
        scroll->SetHorizontalNormalizedPosition(c.position);
        EXPECT_EQ(arrows->arrow_left->activeSelf(), c.left) << c.position;
        EXPECT_EQ(arrows->arrow_right->activeSelf(), c.right) << c.position;
    }

    auto* switcher = SceneObject::Create("Rank")->AddComponent<SelectSprtieArr>();
    switcher->target = switcher->sceneObject()->AddComponent<Image>();
    switcher->sprites = {"Rank_C", "Rank_B", "Rank_A"};
    switcher->SelectSprtie(2);
    EXPECT_EQ(switcher->target->sprite, "Rank_A");
    LogCapture log;
    // Both 9 and -1 are refused with an error, and the sprite chosen before stays. The capture is
    // opened after the valid call, so the count covers these two alone.
    switcher->SelectSprtie(9);
    switcher->SelectSprtie(-1);
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "인덱스 벗어남!"));
    EXPECT_EQ(switcher->target->sprite, "Rank_A");
}

TEST_F(WidgetsTest, TheGamesButtonClicksWithASoundAfterItsListeners) {
    AudioSource* ui = Managers::SoundManager::GetManager()->GetUIPlayer();
    auto* button = SceneObject::Create("Button_Ok")->AddComponent<Qelt_Button>();
    std::vector<int> heard;
    // Stores the number of sounds started at the moment the listener runs. The recorded 0 and the
    // later 1 prove the order within a single click.
    button->onClick.AddListener([&] { heard.push_back(ui->oneShotCount()); });
    PointerEvent click;
    button->OnPointerClick(click);
    EXPECT_EQ(heard, std::vector<int>{0}) << "the listener runs first";
    EXPECT_EQ(ui->oneShotCount(), 1);
    // One flag stops both the click and its sound, so a disabled button is silent.
    button->interactable = false;
    button->OnPointerClick(click);
    EXPECT_EQ(ui->oneShotCount(), 1) << "no click, no sound";

    auto* editor = button->sceneObject()->AddComponent<Qelt_Button_Editor>();
    editor->SetInteractable(true);  // without a block panel: nothing to do
    editor->blockPanel = SceneObject::Create("BlockPanel");
    editor->SetInteractable(false);
    EXPECT_FALSE(editor->blockPanel->activeSelf());
    editor->SetInteractable(true);
    EXPECT_TRUE(editor->blockPanel->activeSelf());
}

TEST_F(WidgetsTest, PilotSlotMarksAndComparisons) {
    SceneObject* slot = SceneObject::Create("Slot");
    auto* element = slot->AddComponent<UIElement>();
    // Before Init_Pilot the slot holds no pilot, and a comparison simply fails.
    EXPECT_FALSE(element->IsComparePilot(""));
    EXPECT_FALSE(element->IsComparePilot("Katie"));
    element->disabledImage = SceneObject::Create("Disabled")->AddComponent<Image>();
    element->dispatchImage = SceneObject::Create("Dispatch")->AddComponent<Image>();
    // The dispatch mark comes with the cover: true shows both images and false hides both.
    // SetDisableImage touches the cover alone, so a slot can be covered without the mark.
    element->SetDispatchImage(true);
    EXPECT_TRUE(element->disabledImage->sceneObject()->activeSelf());
    EXPECT_TRUE(element->dispatchImage->sceneObject()->activeSelf());
    element->SetDispatchImage(false);
    EXPECT_FALSE(element->disabledImage->sceneObject()->activeSelf());
    EXPECT_FALSE(element->dispatchImage->sceneObject()->activeSelf()) << "the mark goes with the cover";
    element->SetDisableImage(true);
    EXPECT_TRUE(element->disabledImage->sceneObject()->activeSelf());
    EXPECT_FALSE(element->dispatchImage->sceneObject()->activeSelf());

    element->image_Rank = SceneObject::Create("Rank")->AddComponent<Image>();
    element->image_Rank->sprite = "Template";
    // Listed in rank order from C to SS, since the rank is used as the index: S_Rank is 3 and
    // picks "S".
    element->sprites_Rank = {"C", "B", "A", "S", "SS"};
    element->txt_Level = SceneObject::Create("Level")->AddComponent<Text>();
    element->Init_Pilot("Katie", 12, Infos::PilotRank::S_Rank);
    EXPECT_EQ(element->GetRankSprite(), "S");
    EXPECT_EQ(element->txt_Level->text, "Lv.12");
    EXPECT_TRUE(element->IsComparePilot("Katie"));
    // With two sprites left, SS_Rank's index 4 is out of range. The slot then keeps the "S" from
    // the previous call and logs one error.
    element->sprites_Rank.resize(2);
    LogCapture log;
    element->Init_Pilot("Katie", 3, Infos::PilotRank::SS_Rank);
    EXPECT_EQ(element->GetRankSprite(), "S") << "a short list keeps the picture";
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(WidgetsTest, CardAndResumeSlotsShowTheirFramesAndLabels) {
    Infos::PlayerInfo& player = Infos::PlayerInfo::Get();
    // A C card's rank-up costs 5 cards, and at SS, the top rank, the cost is 0. A rank without a
    // row also gives 0, but with an error, so the result alone does not tell the two apart.
    EXPECT_EQ(player.GetIDCardCost(Infos::PilotRank::C_Rank), 5);
    EXPECT_EQ(player.GetIDCardCost(Infos::PilotRank::SS_Rank), 0);
    {
        LogCapture log;
        EXPECT_EQ(player.GetIDCardCost(static_cast<Infos::PilotRank>(7)), 0);
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "no row";
    }

    SceneObject* slot = SceneObject::Create("Slot");
    auto* element = slot->AddComponent<UIElement>();
    const auto image = [](const char* name) { return SceneObject::Create(name)->AddComponent<Image>(); };
    element->image_Icon = image("Icon");
    element->image_IDCard_Rank = image("Frame");
    // A marker that no rank uses, so a frame that was left untouched can be recognised.
    element->image_IDCard_Rank->sprite = "Template";
    element->image_IDCard_Pilot = image("Pilot");
    element->idCardBack = image("Back");
    element->remuseBack = SceneObject::Create("ResumeBack");
    element->effect_IDCardParent = SceneObject::Create("Effects")->transform();
    // One effect per rank, found by its child index. They start hidden, so an active child 2 shows
    // that the A card switched it on.
    for (int i = 0; i < 5; ++i) {
        SceneObject* effect = SceneObject::Create("Effect");
        effect->transform()->SetParent(element->effect_IDCardParent.get(), false);
        effect->SetActive(false);
    }
    element->sprites_IDCard_Ranks = {"Frame_C", "Frame_B", "Frame_A", "Frame_S", "Frame_SS"};
    element->sprties_IDCard_Backs = {"Back_C", "Back_B", "Back_A", "Back_S", "Back_SS"};
    element->usableItemText = SceneObject::Create("Label")->AddComponent<Text>();
    element->txt_Count = SceneObject::Create("Count")->AddComponent<Text>();

    const auto make = [&](Infos::ItemID id, int count) {
        return std::dynamic_pointer_cast<Infos::UseItem>(player.CreateDropItem(id, count));
    };
    // The card ids run in rank order, so two past C is A: index 2 in the frame, background and
    // effect lists.
    const auto cardA = static_cast<Infos::ItemID>(static_cast<int>(Infos::ItemID::Itm_UP_N_Katie_IDCard_C) + 2);
    element->Init_UseItem(make(cardA, 6));
    EXPECT_EQ(element->myType, UIElement::ElementType::UseItem);
    EXPECT_EQ(element->image_IDCard_Rank->sprite, "Frame_A");
    EXPECT_EQ(element->idCardBack->sprite, "Back_A");
    EXPECT_FALSE(element->image_Icon->sceneObject()->activeSelf());
    EXPECT_FALSE(element->remuseBack->activeSelf());
    EXPECT_TRUE(element->effect_IDCardParent->GetChild(2)->sceneObject()->activeSelf());
    EXPECT_EQ(element->txt_Count->text, "6");
    // The label depends on the count against the cost: 6 covers 5 and shows it, while 4 does not
    // and hides it again on the same slot.
    EXPECT_TRUE(element->usableItemText->sceneObject()->activeSelf()) << "6 cards pay the rank-up's 5";
    element->Init_UseItem(make(cardA, 4));
    EXPECT_FALSE(element->usableItemText->sceneObject()->activeSelf());

    // A card whose frame list is short keeps the frame it shows, logged.
    element->sprites_IDCard_Ranks.resize(2);
    // The marker is put back because the slot still shows Frame_A from before. Index 2 is the
    // first one outside a list of two.
    element->image_IDCard_Rank->sprite = "Template";
    {
        LogCapture log;
        element->Init_UseItem(make(cardA, 1));
        EXPECT_EQ(element->image_IDCard_Rank->sprite, "Template");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "ID-card frame: index 2 outside its 2 sprites"));
    }

    // A résumé's label says whether the pilot is owned.
    std::string asked;
    // A static hook shared by all slots. The lambda refers to the local variable asked, so it has
    // to be removed before this test ends, which happens further down.
    UIElement::isHasPilots = [&](const std::string& name) {
        asked = name;
        return true;
    };
    element->Init_UseItem(make(Infos::ItemID::Itm_UP_N_Katie_Resume, 100));
    EXPECT_EQ(asked, "Katie");
    // The slot showed a card before, which had hidden the icon. Filling it again must undo that
    // and hide the card frame instead.
    EXPECT_TRUE(element->image_Icon->sceneObject()->activeSelf());
    EXPECT_FALSE(element->image_IDCard_Rank->sceneObject()->activeSelf());
    EXPECT_EQ(element->usableItemText->text, UITextTool::Get().GetUIText(Infos::UIText::GET_IDCARD));
    // With no hook set the pilot counts as not owned, and the label changes to the employment
    // text.
    UIElement::isHasPilots = nullptr;
    element->Init_UseItem(make(Infos::ItemID::Itm_UP_N_Katie_Resume, 100));
    EXPECT_EQ(element->usableItemText->text, UITextTool::Get().GetUIText(Infos::UIText::REMUSE_EMPLOYMENT));
    EXPECT_TRUE(element->IsCompareItem(*element->item));
}

TEST_F(WidgetsTest, TheGuideStaysUntilATargetIsPressed) {
    RectTransform* slots = Box("PetSlots", uiParent, {1080, 400});
    // The group is centred on the screen, so the targets have their centres at x 240 and 840, both
    // at y 960. At 200 wide the right one covers x 740 to 940.
    RectTransform* left = Box("PetSlot_0", slots, {200, 200});
    left->SetAnchoredPosition({-300, 0});
    RectTransform* right = Box("PetSlot_1", slots, {200, 200});
    right->SetAnchoredPosition({300, 0});
    std::vector<std::string> chosen;
    UISelectGuidePopup* guide =
        UISelectGuidePopup::Create({left, right}, [&](const std::string& name) { chosen.push_back(name); });
    ASSERT_NE(guide, nullptr);
    Ref<SceneObject> object(guide->sceneObject());
    // The highlights are looked up after the guide has had a frame to lay itself out.
    Frames(1);
    // Highlights copy their target's name, and that name is what the action receives. Targets
    // therefore need distinct names for the choice to be clear.
    ASSERT_NE(guide->transform()->Find("PetSlot_1"), nullptr) << "a highlight named after each target";

    PointerEvent press;
    press.position = {540, 1700};  // off both targets
    guide->OnPointerDown(press);
    // Removal would take effect with the frame, so a living object after it shows that the miss
    // did not close the guide.
    Frames(1);
    EXPECT_TRUE(object);
    EXPECT_TRUE(chosen.empty());
    press.position = {840, 960};  // over the second target
    guide->OnPointerDown(press);
    // The guide still exists until the frame ends, so this second press reaches it. Just one name
    // may be recorded: a choice is made once.
    guide->OnPointerDown(press);
    EXPECT_EQ(chosen, std::vector<std::string>{"PetSlot_1"});
    Frames(1);
    EXPECT_FALSE(object);
}

}  // namespace
