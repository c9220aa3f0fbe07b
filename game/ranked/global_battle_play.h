#pragma once
// The ranked battle cycle of one battle scene. The ranked work builds it; the robot calls what is
// declared here.
#include "engine/core/behaviour.h"

class GlobalBattlePlay : public engine::Behaviour {
    KORVANE_COMPONENT(GlobalBattlePlay, engine::Behaviour)

public:
    // Adds delta to the ranked score while it is above 0.
    virtual void SetGlobalBattleScore(int delta) { (void)delta; }
};
