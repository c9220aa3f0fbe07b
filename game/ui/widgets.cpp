/*
 * Moves a scroll view page by page, shares drags between nested views, and switches tabs, arrows
 * and sprites. UISwipeScrollRect records the content position of each page, and its commands pick
 * a page whose position OnLateUpdate then jumps or glides to. UIScrollRect, a list inside such a
 * page, starts each drag on the pager and, from the first clear movement, sends the rest either to
 * the pager or to its own list. The pages must be measured before they can be moved to, and again
 * through SetUpPage when their number changes.
 */
#include "game/ui/widgets.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/layout.h"

namespace {

void Show(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (engine::SceneObject* o = object.get()) o->SetActive(shown);
}

// Does nothing for null or for a transform that is not a RectTransform, since the cast then gives
// null.
void RebuildLayout(engine::Transform* transform) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(transform)) engine::LayoutRebuilder::Rebuild(*rect);
}

}  // namespace

// ---- paged swipe view ----------------------------------------------------------------------------------

void UISwipeScrollRect::DeclareFields(engine::FieldTable<UISwipeScrollRect>& f) {
    f.Add("parentScrollRect", &UISwipeScrollRect::parentScrollRect)
        .Add("scrollRect", &UISwipeScrollRect::scrollRect)
        .Add("drag", &UISwipeScrollRect::drag)
        .Add("arrow_L", &UISwipeScrollRect::arrow_L)
        .Add("arrow_R", &UISwipeScrollRect::arrow_R)
        .Add("currentScreen", &UISwipeScrollRect::currentScreen);
}

// A scroll view set in the template wins; otherwise the one on this object is used. With no pages
// yet nothing is measured, and whoever adds them later has to call SetUpPage.
void UISwipeScrollRect::OnCreated() {
    if (!scrollRect) scrollRect = sceneObject()->GetComponent<engine::ScrollView>();
    if (engine::ScrollView* view = scrollRect.get()) pageContainer = view->content.get();
    if (engine::Transform* pages = pageContainer.get(); pages && pages->childCount() > 0) {
        MeasurePages();
        Refresh(currentScreen);
    }
}

engine::Vector3 UISwipeScrollRect::ContentPosition() const {
    engine::Transform* pages = pageContainer.get();
    return pages ? pages->localPosition() : engine::Vector3::zero();
}

void UISwipeScrollRect::SetContentPosition(engine::Vector3 position) {
    if (engine::Transform* pages = pageContainer.get()) pages->SetLocalPosition(position);
}

// Finds the positions by really scrolling to each page and reading where the content lands. Five
// pages are read at 0, 0.25, 0.5, 0.75 and 1. This leaves the content at the last page, so both
// callers follow with Refresh, which schedules the jump back to the current one.
void UISwipeScrollRect::MeasurePages() {
    // Cleared before the tests, so with no view or content the list is empty and GlideTo ignores
    // every page.
    positions.clear();
    engine::ScrollView* view = scrollRect.get();
    engine::Transform* pages = pageContainer.get();
    if (!view || !pages) return;
    const int n = pages->childCount();
    for (int i = 0; i < n; ++i) {
        // One page has nowhere to scroll: it sits at position 0.
        view->SetHorizontalNormalizedPosition(n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0);
        // The layout is brought up to date before the position is read; a stale layout would
        // record a wrong place for the page.
        RebuildLayout(pages);
        positions.push_back(pages->localPosition());
    }
}

void UISwipeScrollRect::SetUpPage() {
    MeasurePages();
    Refresh(currentScreen);
}

// A negative argument keeps the current page and only recounts. Only active children count as
// pages here, while MeasurePages records a position for every child.
void UISwipeScrollRect::Refresh(int refreshScene) {
    if (refreshScene >= 0) currentScreen = refreshScene;
    pageCount = 0;
    if (engine::Transform* pages = pageContainer.get())
        for (int i = 0; i < pages->childCount(); ++i)
            if (pages->GetChild(i)->sceneObject()->activeSelf()) ++pageCount;
    // With no active page the whole scroll view is hidden; it comes back at the next Refresh that
    // finds one.
    if (engine::ScrollView* view = scrollRect.get()) view->sceneObject()->SetActive(pageCount > 0);
    if (currentScreen < pageCount) {
        lerp = false;
        lerpDirect = true;
    }
    ArrowCommand();
}

// With three pages, page 0 shows only the right arrow, page 1 both and page 2 only the left. Both
// arrows must be set, or neither is touched.
void UISwipeScrollRect::ArrowCommand() {
    if (!arrow_L || !arrow_R) return;
    Show(arrow_L, currentScreen != 0);
    Show(arrow_R, currentScreen + 1 != pageCount);
}

// Changes the page without a glide and without calling movePageAction. The content itself moves at
// the next OnLateUpdate.
void UISwipeScrollRect::SetCurrentScreenDirect(int idx) {
    if (idx < 0 || idx >= pageCount) return;
    currentScreen = idx;
    lerp = false;
    lerpDirect = true;
    ArrowCommand();
}

// Only sets the target and the flag; OnLateUpdate does the moving. A page without a measured
// position is ignored, so an earlier glide, if there is one, goes on.
void UISwipeScrollRect::GlideTo(int page) {
    if (page < 0 || page >= static_cast<int>(positions.size())) return;
    lerp_target = positions[static_cast<size_t>(page)];
    lerp = true;
}

// Glides to the page but leaves the arrows as they are and does not call movePageAction, unlike
// the next and previous commands.
void UISwipeScrollRect::SetCurrentScreen(int idx) {
    if (idx < 0 || idx >= static_cast<int>(positions.size())) return;
    currentScreen = idx;
    GlideTo(idx);
}

// Moves the content within this call instead of waiting for OnLateUpdate, then rebuilds the
// layout.
void UISwipeScrollRect::SetCurrentScreenForce(int idx) {
    if (idx < 0 || idx >= pageCount) return;
    currentScreen = idx;
    ArrowCommand();
    if (idx < static_cast<int>(positions.size())) SetContentPosition(positions[static_cast<size_t>(idx)]);
    RefreshContainer();
}

// The page and the glide target are set before movePageAction runs, so the callback sees the new
// page. The arrows come last and also reflect a page change made by the callback.
void UISwipeScrollRect::NextScreenCommand() {
    if (currentScreen < pageCount - 1) {
        ++currentScreen;
        GlideTo(currentScreen);
        if (movePageAction) movePageAction(currentScreen);
    }
    ArrowCommand();
}

void UISwipeScrollRect::PrevScreenCommand() {
    if (currentScreen > 0) {
        --currentScreen;
        GlideTo(currentScreen);
        if (movePageAction) movePageAction(currentScreen);
    }
    ArrowCommand();
}

void UISwipeScrollRect::RefreshContainer() {
    RebuildLayout(pageContainer.get());
}

void UISwipeScrollRect::RefreshForcedChilds(int count) {
    engine::Transform* pages = pageContainer.get();
    if (!pages) return;
    for (int i = 0; i < count && i < pages->childCount(); ++i) RebuildLayout(pages->GetChild(i));
}

// Who owns the drag is decided once, here. OnDrag and OnEndDrag follow passing_, so a change of
// the drag field halfway does not split a gesture between two views.
void UISwipeScrollRect::OnBeginDrag(engine::PointerEvent& event) {
    passing_ = !drag;
    if (passing_) {
        // The view beside this one keeps out of the drag; the outer view gets all of it.
        if (engine::ScrollView* view = scrollRect.get()) view->SetEnabled(false);
        if (engine::ScrollView* outer = parentScrollRect.get()) outer->OnBeginDrag(event);
        return;
    }
    // OnEndDrag compares the content with this position to decide whether the page turns.
    startPos = engine::Vector2(ContentPosition().x, ContentPosition().y);
    start = event.position;
    // Stops a running glide, which would otherwise pull the content away from the finger.
    lerp = false;
}

void UISwipeScrollRect::OnDrag(engine::PointerEvent& event) {
    if (passing_)
        if (engine::ScrollView* outer = parentScrollRect.get()) outer->OnDrag(event);
}

void UISwipeScrollRect::OnEndDrag(engine::PointerEvent& event) {
    engine::ScrollView* view = scrollRect.get();
    if (passing_) {
        passing_ = false;
        if (view) view->SetEnabled(true);
        if (engine::ScrollView* outer = parentScrollRect.get()) outer->OnEndDrag(event);
        return;
    }
    if (!view || !view->horizontal) {
        if (engine::ScrollView* outer = parentScrollRect.get()) outer->OnEndDrag(event);
        return;
    }
    // Content moving left lowers its x, so from -800 to -1000 d is 200 and points to the next
    // page; moving right makes d negative. The page bounds are tested here too, so a long drag
    // past the first or last page falls through to the glide back.
    const float d = startPos.x - ContentPosition().x;
    if (d > kTurnDistance && currentScreen < pageCount - 1) {
        NextScreenCommand();
    } else if (d < -kTurnDistance && currentScreen > 0) {
        PrevScreenCommand();
    } else {
        // Not far enough, or no page that way: back to the page it was on.
        GlideTo(currentScreen);
        ArrowCommand();
    }
}

// Runs late in the frame, after the ordinary updates. A pending jump goes first and uses up the
// frame; a glide requested as well starts in the next one.
void UISwipeScrollRect::OnLateUpdate() {
    if (lerpDirect) {
        lerpDirect = false;
        if (currentScreen >= 0 && currentScreen < static_cast<int>(positions.size()))
            SetContentPosition(positions[static_cast<size_t>(currentScreen)]);
        return;
    }
    if (!lerp) return;
    // The view's own inertia is stopped each frame, or it would work against the glide.
    if (engine::ScrollView* view = scrollRect.get()) view->StopMovement();
    // Each frame covers a share of what is left, so the glide slows towards its end. At 60 frames
    // a second the share is about a sixth: 600 units away, the first step is 100.
    const engine::Vector3 at =
        engine::Vector3::Lerp(ContentPosition(), lerp_target, engine::Time::deltaTime() * 10);
    // Steps that shrink with the distance would take long to arrive, so the last unit is snapped
    // and the glide ends.
    if (engine::Vector3::Distance(at, lerp_target) < 1) {
        SetContentPosition(lerp_target);
        if (engine::ScrollView* view = scrollRect.get()) view->StopMovement();
        lerp = false;
    } else {
        SetContentPosition(at);
    }
}

// ---- list inside a page --------------------------------------------------------------------------------

void UIScrollRect::OnCreated() {
    // p is read from the pager once, so the pager's scrollRect has to be set by then. While p is
    // empty, ToPager sends nothing.
    scrollRect = sceneObject()->GetComponent<engine::ScrollView>();
    if (UISwipeScrollRect* pager = parentScrollRect.get()) p = pager->scrollRect.get();
}

// Both the pager's view and the pager need each event: the view moves the content, and the pager
// measures that movement to turn the page.
void UIScrollRect::ToPager(const std::function<void(engine::ScrollView&, UISwipeScrollRect&)>& send) {
    engine::ScrollView* pagerView = p.get();
    UISwipeScrollRect* pager = parentScrollRect.get();
    if (pagerView && pager) send(*pagerView, *pager);
}

void UIScrollRect::OnBeginDrag(engine::PointerEvent& event) {
    start = event.position;
    reDrag = main = listScrolling_ = false;
    if (engine::ScrollView* list = scrollRect.get()) {
        list->vertical = false;
        // The list gets this drag from here, once it is known to be the list's.
        list->SetEnabled(false);
    }
    ToPager([&](engine::ScrollView& view, UISwipeScrollRect& pager) {
        view.OnBeginDrag(event);
        pager.OnBeginDrag(event);
    });
}

void UIScrollRect::OnDrag(engine::PointerEvent& event) {
    engine::ScrollView* list = scrollRect.get();
    // The direction is judged once per drag, after more than one unit of movement, because a
    // shorter one says little about where the finger is going.
    if (!reDrag && (event.position - start).magnitude() > 1) {
        reDrag = true;
        if (list) list->vertical = true;
        const engine::Vector2 back = (start - event.position).normalized();
        // A move of (3, 2) goes to the pager. An equal move such as (2, 2) counts as vertical and
        // goes to the list.
        main = std::fabs(back.x) > std::fabs(back.y);
        if (!main && list) {
            listScrolling_ = true;
            // The list missed the start of the drag while disabled, so it is given a begin here
            // before its first OnDrag.
            list->OnBeginDrag(event);
        }
    }
    if (main) {
        ToPager([&](engine::ScrollView& view, UISwipeScrollRect& pager) {
            view.OnDrag(event);
            pager.OnDrag(event);
        });
    } else if (listScrolling_ && list) {
        list->OnDrag(event);
    }
}

void UIScrollRect::OnEndDrag(engine::PointerEvent& event) {
    engine::ScrollView* list = scrollRect.get();
    if (main)
        ToPager([&](engine::ScrollView& view, UISwipeScrollRect& pager) {
            view.OnEndDrag(event);
            pager.OnEndDrag(event);
        });
    else if (listScrolling_ && list)
        list->OnEndDrag(event);
    // Undoes what OnBeginDrag switched off, whichever view had the drag, so the list works again
    // by itself.
    if (list) {
        list->vertical = true;
        list->SetEnabled(true);
    }
    listScrolling_ = false;
}

// ---- tabs, arrows, sprites -----------------------------------------------------------------------------

void UITab::DeclareFields(engine::FieldTable<UITab>& f) {
    f.Add("targetImages", &UITab::targetImages)
        .Add("targetTexts", &UITab::targetTexts)
        .Add("target_Bgs", &UITab::target_Bgs)
        .Add("off_TextColor", &UITab::off_TextColor)
        .Add("on_TextColor", &UITab::on_TextColor)
        .Add("clickOnAwake", &UITab::clickOnAwake);
}

void UITab::OnCreated() {
    if (clickOnAwake) OnClick(0);
}

// The number of targetImages sets how many tabs are handled; shorter background or text lists are
// allowed. An idx outside the range turns every tab off.
void UITab::OnClick(int idx) {
    for (size_t i = 0; i < targetImages.size(); ++i) {
        const bool on = static_cast<int>(i) == idx;
        if (i < target_Bgs.size()) {
            Show(target_Bgs[i].onBG, on);
            Show(target_Bgs[i].offBG, !on);
        }
        if (i < targetTexts.size())
            if (engine::Text* label = targetTexts[i].get()) label->color = on ? on_TextColor : off_TextColor;
    }
}

// The arrows are refreshed only when the view reports a change, so a caller that needs them right
// before the first scroll calls RefreshArrow itself.
void ScrollArrows::OnCreated() {
    scrollRect = sceneObject()->GetComponent<engine::ScrollView>();
    scrollRectTr = sceneObject()->rectTransform();
    if (engine::ScrollView* view = scrollRect.get()) {
        contentRectTr = view->content.get();
        view->onValueChanged.AddListener([this](engine::Vector2) { RefreshArrow(); });
    }
}

void ScrollArrows::RefreshArrow() {
    engine::ScrollView* view = scrollRect.get();
    engine::RectTransform* viewRect = scrollRectTr.get();
    engine::RectTransform* content = contentRectTr.get();
    if (!view || !view->horizontal || !viewRect || !content) return;
    const int n = content->childCount();
    // Content that fits needs no arrows. The test for no children also keeps the divisions by
    // count below from dividing by zero.
    if (viewRect->rect().width >= content->rect().width || n == 0) {
        Show(arrow_left, false);
        Show(arrow_right, false);
        return;
    }
    const float pos = view->horizontalNormalizedPosition();
    const float count = static_cast<float>(n);
    // With four children the left arrow shows above 0.75 and the right one below 0.25; between the
    // two, neither shows.
    Show(arrow_left, pos > (count - 1) / count);
    Show(arrow_right, pos < 1 / count);
}

// An index out of range is logged and the image keeps the sprite it had.
void SelectSprtieArr::SelectSprtie(int idx) {
    if (idx < 0 || idx >= static_cast<int>(sprites.size())) {
        engine::Debug::LogError("인덱스 벗어남!");
        return;
    }
    if (engine::Image* image = target.get()) image->sprite = sprites[static_cast<size_t>(idx)];
}
