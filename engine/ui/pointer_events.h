#pragma once
// Pointer events of the interface and the handlers components implement to receive them. The interface
// sends each event to the top-most raycast target under the pointer, and from there up the tree to the
// first object with a component that handles it.
#include "engine/core/object.h"
#include "engine/math/vector2.h"

namespace engine {

class SceneObject;

struct PointerEvent {
    int pointerId = -1;   // the finger; -1 for the mouse
    Vector2 position;     // screen pixels, Y up
    Vector2 delta;        // since the last event of this pointer
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool dragging = false;
    Ref<SceneObject> pressed;   // the object that took the pointer down
    Ref<SceneObject> dragged;   // the object that took the drag
    Ref<SceneObject> entered;   // the object under the pointer
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(PointerEvent& event) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(PointerEvent& event) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(PointerEvent& event) = 0;
};
class PointerEnterHandler {
public:
    virtual ~PointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEvent& event) = 0;
};
class PointerExitHandler {
public:
    virtual ~PointerExitHandler() = default;
    virtual void OnPointerExit(PointerEvent& event) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEvent& event) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(PointerEvent& event) = 0;
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(PointerEvent& event) = 0;
};
class ScrollHandler {
public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(PointerEvent& event) = 0;
};

}  // namespace engine
