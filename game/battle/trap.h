#pragma once
// The base of the stage traps. A layout entry of type Trap hands its whole position list to the trap it
// places; the trap work builds the traps on this base and fills StartTrap in.
#include <vector>

#include "engine/math/vector3.h"
#include "game/combat/unit.h"

class Trap : public Unit {
    KORVANE_COMPONENT(Trap, Unit)

public:
    // Starts the trap over the layout entry's positions (the first is where it stands).
    virtual void StartTrap(const std::vector<engine::Vector3>& pos) { (void)pos; }
};
