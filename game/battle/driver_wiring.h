#pragma once
// What the battle driver calls in a real battle: its hooks wired to the robot and the battle interface
// (touch area, stick, heads-up display, event container, menu, revive popup, end fade, result panel). The driver wires itself
// before its first frame; a hook that is already set (a test's double) is kept, and a hook whose screen
// or character is not built yet stays unset, which the driver treats as "skip" or "none".

namespace Managers {

class PlayManager;

// Takes the scene's touch area, stick and heads-up display where the driver has none, then
// sets every hook of the driver that is still unset and has a real part to call.
void WireDriver(PlayManager& driver);

}  // namespace Managers
