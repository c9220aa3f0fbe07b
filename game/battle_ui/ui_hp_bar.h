#pragma once
// A hit-point bar. The battle interface work builds it; the robot calls what is declared here.
#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"

class UIHpBar : public engine::Behaviour {
    KORVANE_COMPONENT(UIHpBar, engine::Behaviour)

public:
    // The floating bar of a fighter, showing current of full; none until the bar is built.
    static UIHpBar* CreatePlayerHpBar(float current, float full) {
        (void)current;
        (void)full;
        return nullptr;
    }
    virtual void Hit_HpBar(float current, float full) {
        (void)current;
        (void)full;
    }
    // Follows the world point on the screen.
    virtual void UpdatePosition(const engine::Vector3& worldPoint) { (void)worldPoint; }
};
