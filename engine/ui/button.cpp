/*
 * Sends pointer clicks and scripted presses through one guarded path.
 */
#include "engine/ui/button.h"

namespace engine {

void Button::Press() {
    if (interactable && isLive()) onClick.Invoke();
}

void Button::OnPointerClick(PointerEvent&) { Press(); }

}  // namespace engine
