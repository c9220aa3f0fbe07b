#pragma once
// A hit-point bar. The floating form (fill images, made from a template under the driver's hit-point bar
// parent) follows its owner on screen; the boss form (two sliders) stands in the battle scene. The front
// widget jumps to the new ratio and the trailing one follows it over one second of game time, so a bar
// freezes while the battle is paused.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/vector3.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/data/data_enums.h"

class UIHpBar : public engine::Behaviour {
    KORVANE_COMPONENT(UIHpBar, engine::Behaviour)

public:
    static void DeclareFields(engine::FieldTable<UIHpBar>& f);
    static constexpr std::string_view playerPath = "UI/UIPlayerHpBar";
    static constexpr std::string_view monsterPath = "UI/UIMonsterHpBar";

    engine::Ref<engine::Image> fill, fadeFill;       // floating form
    engine::Ref<engine::Slider> slider, fadeSlider;  // boss form
    engine::Ref<engine::Text> hpText;                // optional
    std::vector<std::string> elementSprites;         // by element - 1
    engine::Ref<engine::Image> elementIcon;          // hidden on the template
    float fullhp = 0;
    float currentHp = 0;
    engine::RoutineHandle fadeFillRoutine;  // the trailing fade last started
    int bossSerialNumber = -1;

    // The robot's bar (with its number) and a monster's bar, under the driver's hit-point bar parent;
    // none, logged, without a parent or a template.
    static UIHpBar* CreatePlayerHpBar(float current, float full);
    static UIHpBar* CreateMonsterHpBar(float current, float full);
    // The same with the icon of the monster's element (None shows none).
    static UIHpBar* CreateMonsterHpBar(float current, float full, Infos::ElementType element);

    // A new value: the front widget jumps, the trailing one follows.
    void Hit_HpBar(float current, float full);
    // The boss bar takes the ratio of a boss other than the one it shows, at once.
    void Set_HitSlider(float current, float full, int serialNumber);
    // The floating form moves over a world point.
    void UpdatePosition(const engine::Vector3& worldPoint);
    // The boss form refills: both sliders move towards full.
    void Reset(float full);

    bool IsFloating() const { return !slider; }

private:
    static UIHpBar* Create(std::string_view path, float current, float full);
    engine::Routine TrailRoutine(float target);
    engine::Routine ResetRoutine(float target);
};

namespace battle_ui {
// current/full, 0 when full is not above 0 (logged), so a bad value never spreads NaN through a bar.
float HpRatio(float current, float full);
}  // namespace battle_ui
