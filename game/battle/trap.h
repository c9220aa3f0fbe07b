#pragma once
// The base of the stage traps. A layout entry of type Trap hands its whole position list to the trap it
// places; the trap work builds the traps on this base and fills StartTrap in.
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"

class Trap : public engine::Behaviour {
    KORVANE_COMPONENT(Trap, engine::Behaviour)

public:
    // Starts the trap over the layout entry's positions (the first is where it stands).
    virtual void StartTrap(const std::vector<engine::Vector3>& pos) { (void)pos; }
};
