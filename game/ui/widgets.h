#pragma once
// Reusable interface widgets: a paged horizontal swipe view (UISwipeScrollRect) with the vertical list
// that may sit in one of its pages (UIScrollRect), tab headers (UITab), scroll hint arrows
// (ScrollArrows) and a sprite switcher (SelectSprtieArr).
//
// A UISwipeScrollRect or UIScrollRect is listed before the scroll view beside it, so that it sees each
// drag first and can keep the view out of drags it hands on.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/scroll_view.h"

class UISwipeScrollRect : public engine::Behaviour,
                          public engine::BeginDragHandler,
                          public engine::DragHandler,
                          public engine::EndDragHandler {
    KORVANE_COMPONENT(UISwipeScrollRect, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<UISwipeScrollRect>& f);
    // Content moved farther than this from where the drag began turns the page.
    static constexpr float kTurnDistance = 100;

    engine::Ref<engine::ScrollView> parentScrollRect;
    engine::Ref<engine::ScrollView> scrollRect;
    bool drag = true;
    engine::Ref<engine::SceneObject> arrow_L, arrow_R;
    std::function<void(int)> movePageAction;
    std::vector<engine::Vector3> positions;
    engine::Ref<engine::Transform> pageContainer;
    int currentScreen = 0;
    int pageCount = 0;
    engine::Vector3 lerp_target;
    engine::Vector2 startPos, start;
    bool lerp = false, lerpDirect = false;

    void SetUpPage();
    void Refresh(int refreshScene);
    void ArrowCommand();
    void SetCurrentScreenDirect(int idx);
    void SetCurrentScreen(int idx);
    void SetCurrentScreenForce(int idx);
    void NextScreenCommand();
    void PrevScreenCommand();
    void RefreshContainer();
    void RefreshForcedChilds(int count);

    void OnCreated() override;
    void OnLateUpdate() override;
    void OnBeginDrag(engine::PointerEvent& event) override;
    void OnDrag(engine::PointerEvent& event) override;
    void OnEndDrag(engine::PointerEvent& event) override;

private:
    void MeasurePages();
    void GlideTo(int page);
    engine::Vector3 ContentPosition() const;
    void SetContentPosition(engine::Vector3 position);
    bool passing_ = false;  // a drag handed on to parentScrollRect
};

// Decides once per drag, at the first move over 1 unit, whether the drag scrolls this list (more
// vertical) or turns the pager's page (more horizontal) to its end.
class UIScrollRect : public engine::Behaviour,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler {
    KORVANE_COMPONENT(UIScrollRect, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<UIScrollRect>& f) {
        f.Add("parentScrollRect", &UIScrollRect::parentScrollRect);
    }

    engine::Ref<UISwipeScrollRect> parentScrollRect;
    engine::Ref<engine::ScrollView> scrollRect;
    engine::Ref<engine::ScrollView> p;
    engine::Vector2 start;
    bool reDrag = false;
    bool main = false;

    void OnCreated() override;
    void OnBeginDrag(engine::PointerEvent& event) override;
    void OnDrag(engine::PointerEvent& event) override;
    void OnEndDrag(engine::PointerEvent& event) override;

private:
    void ToPager(const std::function<void(engine::ScrollView&, UISwipeScrollRect&)>& send);
    bool listScrolling_ = false;
};

class UITab : public engine::Behaviour {
    KORVANE_COMPONENT(UITab, engine::Behaviour)

public:
    struct targetImageBgs {
        engine::Ref<engine::SceneObject> onBG, offBG;
        static void DeclareFields(engine::FieldTable<targetImageBgs>& f) {
            f.Add("onBG", &targetImageBgs::onBG).Add("offBG", &targetImageBgs::offBG);
        }
    };
    static void DeclareFields(engine::FieldTable<UITab>& f);

    std::vector<engine::Ref<engine::Image>> targetImages;
    std::vector<engine::Ref<engine::Text>> targetTexts;
    std::vector<targetImageBgs> target_Bgs;
    engine::Color off_TextColor = engine::Color::white();
    engine::Color on_TextColor = engine::Color::white();
    bool clickOnAwake = false;

    void OnCreated() override;
    void OnClick(int idx);
};

class ScrollArrows : public engine::Behaviour {
    KORVANE_COMPONENT(ScrollArrows, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<ScrollArrows>& f) {
        f.Add("arrow_left", &ScrollArrows::arrow_left).Add("arrow_right", &ScrollArrows::arrow_right);
    }

    engine::Ref<engine::SceneObject> arrow_left, arrow_right;
    engine::Ref<engine::ScrollView> scrollRect;
    engine::Ref<engine::RectTransform> scrollRectTr, contentRectTr;

    void OnCreated() override;
    void RefreshArrow();
};

class SelectSprtieArr : public engine::Behaviour {
    KORVANE_COMPONENT(SelectSprtieArr, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<SelectSprtieArr>& f) {
        f.Add("sprites", &SelectSprtieArr::sprites).Add("target", &SelectSprtieArr::target);
    }
    std::vector<std::string> sprites;
    engine::Ref<engine::Image> target;

    // sprites[idx] on target; an index outside the list logs "인덱스 벗어남!" and keeps the image.
    void SelectSprtie(int idx);
};
