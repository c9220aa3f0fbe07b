/*
 * Turns a frame's input into calls on the interface's handlers. RunStage fits and lays out the
 * canvases first, so the raycasts that follow test the rects of this frame, then feeds typing to
 * the focused fields, then hands touches or the mouse to the pointer methods. Those share one
 * PointerState per pointer id, with the mouse at -1: a press records who may be clicked or
 * dragged, moves read it to hover and drag, and a release uses it and clears it. The pointer
 * methods act only on the id they are given, so the order press, move, release has to come from
 * the caller.
 */
#include "engine/ui/interface_system.h"

#include "engine/core/rect_transform.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/handler_lookup.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_input.h"
#include "engine/ui/ui_raycast.h"

namespace engine {
namespace {

// A null object sends nothing, so callers pass FindHandler's result on unchecked.
template <class H, class Call>
void Send(SceneObject* object, Call call) {
    SendToHandlers<H>(object, call);
}

// A copy of the focused fields: ending an edit takes a field off the list.
std::vector<Ref<TextInput>> FocusedFields() {
    // Refs rather than raw pointers, because a field may be gone by the time the loop reaches it;
    // users test each one for null.
    const std::vector<TextInput*>& focused = TextInput::Focused();
    return {focused.begin(), focused.end()};
}

SceneObject* TopHit(Vector2 position) {
    auto hits = RaycastInterface(position);
    return hits.empty() ? nullptr : hits.front();
}

}  // namespace

InterfaceSystem& InterfaceSystem::Install() {
    // The lambda runs on the first call only, so the system is registered once however often
    // Install is called.
    static InterfaceSystem* system = [] {
        static InterfaceSystem instance;
        Engine::Get().AddSystem(instance, {FrameStage::Interface});
        return &instance;
    }();
    return *system;
}

void InterfaceSystem::RunStage(FrameStage stage) {
    if (stage != FrameStage::Interface) return;
    // Only a scene's root canvases fill the screen and lay out their trees.
    std::vector<SceneObject*> rootCanvases;
    for (Scene* scene : Engine::Get().loadedScenes())
        for (SceneObject* root : scene->GetRootObjects()) {
            if (!root->activeInHierarchy()) continue;
            Canvas* canvas = root->GetComponent<Canvas>();
            if (!canvas) continue;
            // Fitting comes before the rebuild, since the layouts divide up the size the canvas
            // gets here.
            canvas->FitToScreen(UiScreen::size());
            if (root->rectTransform()) rootCanvases.push_back(root);
        }
    LayoutRebuilder::RebuildUnder(rootCanvases);

    // The focused text fields take the frame's typing (a field that ends its edit leaves the list).
    for (const Ref<TextInput>& field : FocusedFields()) {
        // Tested again because typing into an earlier field of the copy may have ended this one's
        // edit.
        if (!field || !field->isFocused()) continue;
        std::string typed;
        // Backspace goes first and Return last: with "ab" typed in the same frame the field gets
        // "\bab\n".
        if (Input::GetKeyDown(KeyCode::Backspace)) typed += '\b';
        typed += Input::inputString();
        if (Input::GetKeyDown(KeyCode::Return)) typed += '\n';
        if (!typed.empty()) field->Type(typed);
    }

    // While any finger is down the mouse is ignored.
    if (Input::touchCount() > 0) {
        for (const Touch& t : Input::touches()) {
            switch (t.phase) {
                case TouchPhase::Began: PointerPressed(t.fingerId, t.position); break;
                case TouchPhase::Moved: PointerMoved(t.fingerId, t.position); break;
                case TouchPhase::Stationary: break;
                case TouchPhase::Ended: PointerReleased(t.fingerId, t.position, false); break;
                case TouchPhase::Canceled: PointerReleased(t.fingerId, t.position, true); break;
            }
        }
    } else if (Input::mousePresent()) {
        const Vector2 position = Input::mousePosition();
        if (Input::GetMouseButtonDown(0)) PointerPressed(-1, position);
        // Runs every frame, even for a still mouse, so hovering follows objects that move under
        // it. It comes after the press, which has already set the position, and it creates the -1
        // entry the scroll below reads.
        PointerMoved(-1, position);
        if (Input::GetMouseButtonUp(0)) PointerReleased(-1, position, false);
        if (!(Input::mouseScrollDelta() == Vector2::zero())) {
            // A copy, so the scroll amount doesn't linger in the stored event.
            PointerEvent scroll = pointers_[-1].event;
            scroll.scrollDelta = Input::mouseScrollDelta();
            Send<ScrollHandler>(FindHandler<ScrollHandler>(TopHit(position)), [&](auto& h) { h.OnScroll(scroll); });
        }
    }
}

// Exit and enter each go to the nearest handler up the tree, so moving between two children of one
// handler sends it an exit and then an enter. The new object is stored before either call, so both
// handlers see it in the event.
void InterfaceSystem::Hover(PointerState& state, SceneObject* top) {
    if (state.event.entered == top) return;
    SceneObject* left = state.event.entered.get();
    state.event.entered = top;
    Send<PointerExitHandler>(FindHandler<PointerExitHandler>(left), [&](auto& h) { h.OnPointerExit(state.event); });
    Send<PointerEnterHandler>(FindHandler<PointerEnterHandler>(top), [&](auto& h) { h.OnPointerEnter(state.event); });
}

void InterfaceSystem::PointerPressed(int id, Vector2 position) {
    // Adds the entry for a new finger. A map keeps this reference valid when other pointers are
    // added during the calls below.
    PointerState& state = pointers_[id];
    PointerEvent& e = state.event;
    e.pointerId = id;
    e.delta = Vector2::zero();
    e.position = e.pressPosition = position;
    e.dragging = false;
    SceneObject* top = TopHit(position);
    // Before the down event, so a finger enters an object before pressing it.
    Hover(state, top);
    state.down = true;
    SceneObject* pressed = FindHandler<PointerDownHandler>(top);
    state.clickTarget = FindHandler<PointerClickHandler>(top);
    // With no down handler the click handler counts as pressed.
    e.pressed = pressed ? pressed : state.clickTarget.get();
    state.dragTarget = FindHandler<DragHandler>(top);
    e.dragged = nullptr;
    Send<PointerDownHandler>(pressed, [&](auto& h) { h.OnPointerDown(e); });
    // A press anywhere else ends the edit of a focused text field.
    for (const Ref<TextInput>& field : FocusedFields())
        if (field && field->sceneObject() != state.clickTarget.get()) field->EndEdit();
}

void InterfaceSystem::PointerMoved(int id, Vector2 position) {
    auto found = pointers_.find(id);
    if (found == pointers_.end()) {
        if (id >= 0) return;
        found = pointers_.emplace(id, PointerState{}).first;  // the mouse hovers without a press
        // Starting at the current position makes the first delta zero.
        found->second.event.pointerId = id;
        found->second.event.position = position;
    }
    PointerState& state = found->second;
    PointerEvent& e = state.event;
    e.delta = position - e.position;
    e.position = position;
    // A held pointer that hasn't moved skips the raycast.
    if (!(e.delta == Vector2::zero()) || !state.down) Hover(state, TopHit(position));
    if (!state.down || !state.dragTarget) return;
    if (!e.dragging) {
        // Measured from the press, not the last move: at a threshold of 10, an offset of (6, 8) is
        // exactly 10 long and starts the drag.
        if (Vector2::Distance(position, e.pressPosition) < dragThreshold) return;
        e.dragging = true;
        e.dragged = state.dragTarget;
        // When the press and the drag share an object the press stays, so the release still sends
        // it an up.
        if (e.pressed && e.pressed != state.dragTarget) {
            // The drag took the pointer: the press ends without a click.
            Send<PointerUpHandler>(e.pressed.get(), [&](auto& h) { h.OnPointerUp(e); });
            e.pressed = nullptr;
            state.clickTarget = nullptr;
        }
        Send<BeginDragHandler>(state.dragTarget.get(), [&](auto& h) { h.OnBeginDrag(e); });
    }
    // The move that begins a drag also sends its first OnDrag.
    Send<DragHandler>(state.dragTarget.get(), [&](auto& h) { h.OnDrag(e); });
}

void InterfaceSystem::PointerReleased(int id, Vector2 position, bool canceled) {
    auto found = pointers_.find(id);
    if (found == pointers_.end()) return;
    PointerState& state = found->second;
    PointerEvent& e = state.event;
    // A release somewhere new counts as a move first, so a drag gets its last step before it ends.
    if (!(position == e.position)) PointerMoved(id, position);
    SceneObject* top = TopHit(position);
    Send<PointerUpHandler>(e.pressed.get(), [&](auto& h) { h.OnPointerUp(e); });
    // A canceled pointer still sends up and end drag, but no click.
    if (!canceled && state.clickTarget && FindHandler<PointerClickHandler>(top) == state.clickTarget.get())
        Send<PointerClickHandler>(state.clickTarget.get(), [&](auto& h) { h.OnPointerClick(e); });
    if (e.dragging) Send<EndDragHandler>(state.dragTarget.get(), [&](auto& h) { h.OnEndDrag(e); });
    // Cleared after the calls, so the handlers still see the drag and the press in the event. The
    // mouse's entry lives on for hovering and must not carry them over.
    e.dragging = false;
    e.pressed = nullptr;
    e.dragged = nullptr;
    state.down = false;
    state.clickTarget = nullptr;
    state.dragTarget = nullptr;
    if (id >= 0) {
        // Must come before the erase, which destroys the state that Hover uses.
        Hover(state, nullptr);  // a lifted finger leaves what it was over
        pointers_.erase(found);
    }
}

}  // namespace engine
