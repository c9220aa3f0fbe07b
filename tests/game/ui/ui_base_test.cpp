// Placing screens under the interface roots, lending the lobby header, closing once, and the roots
// found again after a scene change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/ui/ui_base.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_fixture.h"

namespace {

using namespace engine;

// Checks where a screen ends up in the hierarchy, what happens to a borrowed header, and how
// closing and root lookup behave over time. Screen makes a deliberately misplaced UIBase, one of
// the placement methods moves it, and ExpectFills or direct checks compare the result with the
// fixture's roots. The later tests destroy roots, change the scene or unload the bundle, so the
// order of steps inside them matters. After a scene change the fixture's root pointers are stale
// until MakeRoots runs again.
class UiBaseTest : public korvane_test::UiTest {
protected:
    // A screen with a size of its own, somewhere else, so placement shows.
    UIBase* Screen(const std::string& name = "Screen") {
        // With no parent the screen starts as a scene root, so any parent seen later was set by
        // the placement call under test.
        RectTransform* rect = Rect(name, nullptr);
        rect->SetAnchorMin({0.5f, 0.5f});
        rect->SetAnchorMax({0.5f, 0.5f});
        rect->SetSizeDelta({300, 200});
        rect->SetLocalPosition({50, 60, 0});
        rect->SetLocalScale({2, 2, 2});
        return rect->sceneObject()->AddComponent<UIBase>();
    }
    // Anchors at the parent's two corners with zero offsets make the edges coincide whatever the
    // parent's size. Scale is checked as well, since Screen starts it at 2.
    static void ExpectFills(const UIBase* screen) {
        const RectTransform* rect = screen->sceneObject()->rectTransform();
        EXPECT_EQ(rect->anchorMin(), Vector2(0, 0));
        EXPECT_EQ(rect->anchorMax(), Vector2(1, 1));
        EXPECT_EQ(rect->offsetMin(), Vector2(0, 0));
        EXPECT_EQ(rect->offsetMax(), Vector2(0, 0));
        EXPECT_EQ(rect->localScale(), Vector3::one());
    }
};

TEST_F(UiBaseTest, SetUpStretchFillsTheParentsUIParentOrOverlapChildOrTheParentItself) {
    RectTransform* plainParent = Rect("Popups", canvas);  // no special children
    RectTransform* withChildren = Rect("Lobby", canvas);
    RectTransform* lobbyParent = Rect("UIParent", withChildren);
    // Each row names the parent passed in and the one expected. With no parent the search starts
    // from the safe area. In the fourth row the parent has a UIParent but overlap is asked for, so
    // the screen goes under the parent itself and not under UIParent.
    const struct {
        const char* what;
        Transform* parent;
        bool overlap;
        Transform* under;
    } cases[] = {
        {"none", nullptr, false, uiParent},
        {"none, overlap", nullptr, true, overlapParent},
        {"a parent with UIParent", withChildren, false, lobbyParent},
        {"a parent without UIOverlapParent", withChildren, true, withChildren},
        {"a parent without either", plainParent, false, plainParent},
        {"a parent without either, overlap", plainParent, true, plainParent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UIBase* screen = Screen();
        screen->SetUpStretch(c.parent, c.overlap);
        EXPECT_EQ(screen->transform()->parent(), c.under);
        ExpectFills(screen);
    }
    // Without "UIParent" the safe area itself takes the screen.
    DestroyImmediate(uiParent->sceneObject());
    UIBase* screen = Screen();
    // The fixture's uiParent pointer is dangling from here on; the expected parent is the safe
    // area.
    screen->SetUpStretch(nullptr, false);
    EXPECT_EQ(screen->transform()->parent(), safeArea);
}

TEST_F(UiBaseTest, SetUpBasicKeepsTheSizeAndTheCanvasPlacementSkipsTheSafeArea) {
    UIBase* element = Screen();
    element->SetUpBasic(nullptr);
    const RectTransform* rect = element->sceneObject()->rectTransform();
    EXPECT_EQ(element->transform()->parent(), safeArea) << "no child lookup";
    EXPECT_EQ(rect->sizeDelta(), Vector2(300, 200));
    EXPECT_EQ(rect->anchorMin(), Vector2(0.5f, 0.5f));
    // The local position goes from (50, 60) to zero and the scale from 2 to 1, while size and
    // anchors keep the values Screen gave them.
    EXPECT_EQ(rect->localPosition(), Vector3::zero());
    EXPECT_EQ(rect->localScale(), Vector3::one());

    UIBase* nickname = Screen();
    nickname->SetUpStretch_ParentCanvas();
    EXPECT_EQ(nickname->transform()->parent(), canvas);
    ExpectFills(nickname);
}

TEST_F(UiBaseTest, TheHeaderIsBackBeforeTheCloseActionAndEachBorrowerReturnsItToItsOwnParent) {
    RectTransform* lobby = Rect("LobbyTop", canvas);
    RectTransform* header = Rect("Header", lobby);
    UIBase* first = Screen("First");
    UIBase* second = Screen("Second");
    RectTransform* firstAnchor = Rect("HeaderAnchor", first->transform());
    RectTransform* secondAnchor = Rect("HeaderAnchor", second->transform());

    // A page that never borrowed the header leaves it where it is.
    UIBase* bystander = Screen("Bystander");
    bystander->Close();
    EXPECT_EQ(header->parent(), lobby);

    // Hidden first, so the active state after borrowing shows that SetUpHeader with true switched
    // it on.
    header->sceneObject()->SetActive(false);
    first->SetUpHeader(header, firstAnchor, true);
    EXPECT_EQ(header->parent(), firstAnchor);
    EXPECT_TRUE(header->sceneObject()->activeSelf());
    second->SetUpHeader(header, secondAnchor, true);  // borrowed in turn: its home is the first page
    // Moved off zero so that the position check at the end proves the return resets it.
    header->SetLocalPosition({5, 5, 0});

    std::vector<std::string> seen;
    // Notes the header's parent at the moment the action runs. "first" can be recorded only if the
    // header went back before the action was called.
    second->baseCloseAction = [&] { seen.push_back(header->parent() == firstAnchor ? "first" : "elsewhere"); };
    // The pages close in reverse order of borrowing: the second hands the header to firstAnchor,
    // and the first then hands it to the lobby.
    second->Close();
    first->baseCloseAction = [&] { seen.push_back(header->parent() == lobby ? "lobby" : "elsewhere"); };
    first->Close();
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "lobby"}));
    EXPECT_EQ(header->localPosition(), Vector3::zero());
    EXPECT_EQ(header->localScale(), Vector3::one());
    EXPECT_TRUE(header->sceneObject()->activeSelf());
}

TEST_F(UiBaseTest, CloseWithADelayRunsTheActionAtOnceRemovesLaterAndOnlyOnce) {
    UIBase* screen = Screen();
    int closes = 0;
    screen->baseCloseAction = [&] { ++closes; };
    Ref<SceneObject> object(screen->sceneObject());
    screen->Close(2);
    EXPECT_EQ(closes, 1);
    screen->Close(2);
    // The close without a delay does not cut the pending one short: the object is still there
    // after 60 frames. It goes by frame 130, past the 120 frames that 2 s take.
    screen->Close();
    EXPECT_EQ(closes, 1) << "a screen closes once";
    Frames(60);
    EXPECT_TRUE(object) << "one second on";
    Frames(70);
    EXPECT_FALSE(object);
}

TEST_F(UiBaseTest, TheRootsAreFoundAgainOnceTheCachedOnesAreGone) {
    EXPECT_EQ(UIBase::GetCanvas(), canvas);
    EXPECT_EQ(UIBase::GetBaseUIParent(), safeArea);
    UIBase* popup = Screen();
    UIBase::battlePopup = popup;
    EXPECT_EQ(UIBase::battlePopup.get(), popup);

    // The scene changes: its objects go and the new scene has roots of its own.
    Engine::Get().RegisterScene("Next", [](Scene&) {});
    Engine::Get().LoadSceneAsync("Next");
    // The load is asynchronous and needs frames to finish. Afterwards canvas, safeArea and the
    // other fixture pointers refer to destroyed objects, so the next checks compare with nullptr
    // alone.
    Frames(2);
    EXPECT_EQ(UIBase::battlePopup.get(), nullptr) << "none once its popup is gone";
    {
        LogCapture log;
        EXPECT_EQ(UIBase::GetCanvas(), nullptr);
        EXPECT_EQ(UIBase::GetBaseUIParent(), nullptr);
        // One error for each of the two lookups. Counted before the factories run, since their own
        // lookups may log more.
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "캔버스 없음"));
        // Factories survive a scene without roots: nothing made, nothing left behind.
        const size_t before = static_cast<size_t>(Engine::Get().activeScene()->rootCount());
        EXPECT_EQ(UIPopUp::Create("t", "m", "", nullptr, nullptr), nullptr);
        EXPECT_EQ(UIPopUp::Create_Confrim("t", "m", nullptr), nullptr);
        // An unchanged root count shows that no half-made popup was left at the top of the scene,
        // where it would land without a parent.
        EXPECT_EQ(static_cast<size_t>(Engine::Get().activeScene()->rootCount()), before);
    }
    // Gives the fixture's members new roots. That the lookups find them shows that the earlier
    // failures were not remembered.
    MakeRoots();
    EXPECT_EQ(UIBase::GetCanvas(), canvas);
    EXPECT_EQ(UIBase::GetBaseUIParent(), safeArea);
}

TEST_F(UiBaseTest, AFactoryWithoutItsTemplateLogsAndMakesNothing) {
    RoboResources::UnLoadBundle("ui");
    LogCapture log;
    EXPECT_EQ(UIPopUp::Create("t", "m", "", nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No template \"UI/UIPopUp\""));
    EXPECT_EQ(uiParent->childCount(), 0);
    // A template that lacks the screen's component is not kept either.
    RoboResources::SetBundle("ui", korvane_test::ShippedBundle("ui"));
    // The toast template loads but carries no UIPopUp. No frame passes before the child count is
    // read, so the rejected copy has to leave uiParent immediately.
    EXPECT_EQ(UIBase::Instantiate<UIPopUp>("UI/UIToastMessage", uiParent), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "has no UIPopUp"));
    EXPECT_EQ(uiParent->childCount(), 0);
}

}  // namespace
