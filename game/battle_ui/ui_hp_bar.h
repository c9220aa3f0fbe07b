#pragma once
// A hit-point bar: the floating bar of the robot and of each monster, or the boss bar of the battle
// scene (the slider form). The battle interface fills in the drawing; these are the calls the fighters
// make.
#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"
#include "engine/ui/slider.h"
#include "game/data/data_enums.h"

class UIHpBar : public engine::Behaviour {
    KORVANE_COMPONENT(UIHpBar, engine::Behaviour)

public:
    engine::Ref<engine::Slider> slider;      // the boss form's front slider
    engine::Ref<engine::Slider> fadeSlider;  // the boss form's trailing slider; none on a floating bar

    // A new floating monster bar showing current / full; none until the battle interface makes them.
    static UIHpBar* CreateMonsterHpBar(float current, float full) {
        (void)current;
        (void)full;
        return nullptr;
    }
    // The same with the icon of the monster's element.
    static UIHpBar* CreateMonsterHpBar(float current, float full, Infos::ElementType element) {
        (void)element;
        return CreateMonsterHpBar(current, full);
    }
    virtual void Hit_HpBar(float current, float full) {
        (void)current;
        (void)full;
    }
    // A boss bar switches to the monster of that serial number before its hit is shown.
    virtual void Set_HitSlider(float current, float full, int serialNumber) {
        (void)current;
        (void)full;
        (void)serialNumber;
    }
    // A floating bar follows the world point on screen.
    virtual void UpdatePosition(const engine::Vector3& worldPoint) { (void)worldPoint; }
};
