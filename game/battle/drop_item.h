#pragma once
// A pick-up in the field. The drop work builds it; what the battle interface reads of it is here.
#include "engine/core/behaviour.h"

class DropItem : public engine::Behaviour {
    KORVANE_COMPONENT(DropItem, engine::Behaviour)

public:
    bool followPlayer = false;  // set when it starts flying to the robot
};
