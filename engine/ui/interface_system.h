#pragma once
// The engine system of the interface, at the interface stage of each frame: fits every canvas to the
// screen, rebuilds the layouts, and sends the frame's pointer events (from Input's touches, or the mouse
// when no finger is down) to the top-most raycast target under each pointer, then up its tree to the
// first component that handles the event.
//
// A press goes to the first pointer-down handler (or else click handler) over the hit; a release over
// the same click handler clicks it. A drag starts once the pointer moved dragThreshold pixels from
// where it went down, at the first drag handler over the press; a drag taken by another object than
// the press lets the press go without a click.
#include <map>

#include "engine/core/engine.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class InterfaceSystem : public System {
public:
    static InterfaceSystem& Install();

    float dragThreshold = 10;

    std::string_view name() const override { return "Interface"; }
    void RunStage(FrameStage stage) override;
    void OnReset() override { pointers_.clear(); }

    // The pointer events one pointer gets in a frame; public for benchmarks and back ends that feed
    // pointers themselves.
    void PointerPressed(int id, Vector2 position);
    void PointerMoved(int id, Vector2 position);
    void PointerReleased(int id, Vector2 position, bool canceled);

private:
    InterfaceSystem() = default;
    struct PointerState {
        PointerEvent event;
        Ref<SceneObject> clickTarget;
        Ref<SceneObject> dragTarget;
        bool down = false;
    };
    void Hover(PointerState& state, SceneObject* top);
    std::map<int, PointerState> pointers_;
};

}  // namespace engine
